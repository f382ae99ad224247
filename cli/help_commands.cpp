// tavirene-batch "help": the chapters of the Help program's pages as plain text, for the
// users of the command line.
#include <QFileInfo>

#include "app/inifile.h"
#include "app/vxglobal.h"
#include "cli/commandtable.h"
#include "help/helpfiles.h"
#include "help/helppage.h"

namespace {

// The user's copy of the page, else the installation's.
QString helpPageFile(const QString &language)
{
    // The file that helpFileName names wins when it exists. Otherwise the path under dataFolder()
    // is returned without checking it, and readHelpPage finds no chapters if nothing is there.
    const QString installed = helpFileName(language, QStringLiteral("help.html"));
    if (QFileInfo(installed).isFile())
        return installed;
    return dataFolder() + QStringLiteral("help/") + language + QStringLiteral("-help.html");
}

// --lang, else the interface language of the settings file.
QString helpLanguage(const CliArgs &args)
{
    const QString setting = readSetting(QStringLiteral("langue"), QStringLiteral("langue"), QString());
    // A settings flag of 1 gives "en" and anything else gives "fr". --lang overrides both, and
    // help rejects values other than fr and en.
    return args.value(QStringLiteral("lang"), languageFlagFromSetting(setting) == 1 ? QStringLiteral("en") : QStringLiteral("fr"));
}

// Dereferences chapterToOpen for each number, so the numbers must come from this page; both
// callers take them from its chapters or from its search.
void listChapters(const THelpPage &page, const QList<int> &numbers)
{
    for (int number : numbers)
        cliOut() << number << '\t' << page.chapterToOpen(number)->title << '\n';
    cliOut().flush();
}

int help(const QStringList &words)
{
    const CliArgs args(words, {QStringLiteral("list")});
    const QString usage = QStringLiteral("usage: help TOPIC | help WORDS... | help --list [--lang fr|en]");
    const QString language = helpLanguage(args);
    // Exactly one of --list or topic words is required: the equality is true when both are given
    // or when neither is, and either case prints the usage.
    if (!args.error().isEmpty() || (language != QLatin1String("fr") && language != QLatin1String("en"))
        || args.has(QStringLiteral("list")) == !args.positional().isEmpty())
        return cliFail(usage);
    const QString file = helpPageFile(language);
    const THelpPage page = readHelpPage(file);
    // Without chapters there is nothing to list or open, so the command exits with code 1 and
    // suggests running init.
    if (page.chapters.isEmpty())
        return cliFail(QStringLiteral("no help chapters in %1 (run: tavirene-batch init)").arg(file), 1);

    if (args.has(QStringLiteral("list"))) {
        QList<int> numbers;
        for (const THelpChapter &chapter : page.chapters)
            numbers << chapter.number;
        listChapters(page, numbers);
        return 0;
    }
    bool isNumber = false;
    // A single word that parses as a whole number opens that chapter. "help 12" opens chapter 12,
    // while "help 12 maps" or "help maps" searches for the words.
    const int topic = args.positional().size() == 1 ? args.positional(0).toInt(&isNumber) : 0;
    if (!isNumber) {
        // Words: the chapters that hold them, as the Help window's search finds them.
        const QList<int> found = page.search(args.positional().join(u' '));
        if (found.isEmpty())
            return cliFail(QStringLiteral("no chapter holds \"%1\"").arg(args.positional().join(u' ')), 1);
        listChapters(page, found);
        return 0;
    }
    const THelpChapter *chapter = page.chapterToOpen(topic);
    // chapterToOpen gives another chapter when the number is unknown. The note goes to stderr, so
    // stdout holds only the chapter text.
    if (chapter->number != topic)
        cliErr() << "tavirene-batch: no chapter " << topic << ", the welcome chapter instead\n";
    cliErr().flush();
    cliOut() << htmlToReadableText(chapter->html) << '\n';
    cliOut().flush();
    return 0;
}

} // namespace

void addHelpCommands(CommandTable &table)
{
    table.insert(QStringLiteral("help"), {QStringLiteral("help TOPIC | help WORDS... | help --list [--lang fr|en]"), help});
}
