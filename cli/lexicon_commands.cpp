// tavirene-batch commands of the lexicon window: "terms check" prints the integrity report of
// the language or the report lexicon, "terms table" exports a group table as the window does.

#include <QDateTime>

#include "cli/batchproject.h"
#include "cli/commandtable.h"
#include "extract/groupstore.h"
#include "extract/lexicon.h"
#include "extract/lexiconedit.h"

namespace {

// Exactly one of --language or --report must be given.
const QString kCheckUsage = QStringLiteral("terms check PROJECT --language|--report");
// --corpus is required with type C and refused with V or U.
const QString kTableUsage = QStringLiteral("terms table PROJECT --type V|U|C [--corpus KEY] [--format txt|ods|xls]");

int termsCheck(const QStringList &words)
{
    const CliArgs args(words, {QStringLiteral("language"), QStringLiteral("report")});
    const bool language = args.has(QStringLiteral("language"));
    // Giving both flags, or neither, makes the two sides of the equality match, which prints the
    // usage.
    if (!args.error().isEmpty() || args.positional().size() != 1 || language == args.has(QStringLiteral("report")))
        return cliFail(QStringLiteral("usage: ") + kCheckUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    // The lambda returns the command's exit code, which is passed back through runGuarded.
    return runGuarded([&] {
        QStringList report;
        if (language) {
            TLanguageLexiconEditor editor;
            TerminalMessages messages;
            // A language lexicon that fails to load gives exit code 2; the editor's messages go
            // through TerminalMessages.
            if (!editor.load(project->folderLexiques + QString::fromUtf16(kLanguageLexiconFile), messages))
                return 2;
            // The current date and time, in dd/MM/yyyy HH:mm:ss, is handed to the report.
            report = editor.integrityReport(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        } else {
            // The report lexicon is loaded from the project's lexicon folder and checked with no
            // progress display.
            report = reportIntegrityReport(loadReportLexicon(project->folderLexiques), silentProgress());
        }
        QTextStream &out = cliOut();
        for (const QString &line : std::as_const(report))
            out << line << Qt::endl;
        return 0;
    });
}

int termsTable(const QStringList &words)
{
    const CliArgs args(words, {});
    const QString type = args.value(QStringLiteral("type"));
    const QString corpus = args.value(QStringLiteral("corpus"));
    // The index 0, 1 or 2 is cast to TTableFormat below, so the order of this list must match that
    // enum. The value is lowercased first, so "ODS" is accepted, and an unknown format gives -1.
    const int format = QStringList{QStringLiteral("txt"), QStringLiteral("ods"), QStringLiteral("xls")}.indexOf(
        args.value(QStringLiteral("format"), QStringLiteral("txt")).toLower());
    // For example, "--type C" without --corpus, or "--type V --corpus K", both print the usage.
    if (!args.error().isEmpty() || args.positional().size() != 1 || format < 0 || type.size() != 1
        || !QStringView(u"VUC").contains(type) || (type == u"C") == corpus.isEmpty())
        return cliFail(QStringLiteral("usage: ") + kTableUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        const QList<TGroupe> groups = loadGroups(project->folderLexiques, type[0],
                                                 type == u"C" ? std::optional<QString>(corpus) : std::nullopt);
        QString error;
        // The export writes into the lexicon folder under the name that groupTableExportName
        // builds from the type and the corpus key.
        const QString path = exportGroupTable(groups, project->folderLexiques, groupTableExportName(type[0], corpus),
                                              TTableFormat(format), silentProgress(), &error);
        // An empty path means the export failed; the error text is printed and the exit code is 1.
        if (path.isEmpty())
            return cliFail(error, 1);
        cliOut() << path << Qt::endl;
        return 0;
    });
}

} // namespace

void addLexiconCommands(CommandTable &table)
{
    table.insert(QStringLiteral("terms check"),
                 {kCheckUsage + QStringLiteral("\n                          the integrity report of the language or the report lexicon"),
                  termsCheck});
    table.insert(QStringLiteral("terms table"),
                 {kTableUsage + QStringLiteral("\n                          a group lexicon as a table in the lexicon folder"),
                  termsTable});
}
