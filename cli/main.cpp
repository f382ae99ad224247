// tavirene-batch: the command-line front end to the engines, for scripts, tests and benchmarks.
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>

#include "cli/commandtable.h"

static int printUsage(const CommandTable &table)
{
    cliOut() << "usage: tavirene-batch COMMAND [ARGS...]\n\ncommands:\n";
    for (const BatchCommand &command : table)
        cliOut() << "  " << command.usage << '\n';
    cliOut().flush();
    return 0;
}

int main(int argc, char *argv[])
{
    // The words as typed: a GUI application takes options such as "--style" for itself.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    // Drawing a map needs the fonts of a GUI application; the offscreen platform needs no display.
    const bool drawsMaps = commandDrawsMaps(words);
    if (drawsMaps && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> application =
        drawsMaps ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavirene-batch"));

    CommandTable table;
    addAppCommands(table);
    addCorpusCommands(table);
    addArchiveCommands(table);
    addExtractCommands(table);
    addLexiconCommands(table);
    addTermsCommands(table);
    addProcessCommands(table);
    addDemoCommands(table);
    addViewerCommands(table);
    addHelpCommands(table);
    addExportCommands(table);
    addReportCommands(table);

    if (words.isEmpty() || words == QStringList{QStringLiteral("help")} || words.first() == QLatin1String("--help"))
        return printUsage(table);

    // A two-word command ("project create") wins over a one-word one ("project").
    if (words.size() >= 2) {
        const auto found = table.constFind(words[0] + QLatin1Char(' ') + words[1]);
        if (found != table.cend())
            return found->run(words.mid(2));
    }
    const auto found = table.constFind(words[0]);
    if (found == table.cend())
        return cliFail(QStringLiteral("unknown command \"%1\" (try: tavirene-batch help)").arg(words.join(QLatin1Char(' '))));
    return found->run(words.mid(1));
}
