// tavirene-batch commands of the terminology: validating candidates as the workbench would,
// importing and exporting term lists, and annotating a corpus.
#include <QFileInfo>

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "cli/batchproject.h"
#include "cli/commandtable.h"
#include "extract/annotation.h"
#include "extract/termlists.h"
#include "extract/workbench.h"

namespace {

// Step keys only: the per-document texts are for the progress window.
class StepProgress : public TerminalProgress
{
public:
    void status(const QString &) override {}
};

const QString kValidateUsage = QStringLiteral("terms validate PROJECT CORPUS.xml [--min-occ N] [--sizes 1,2,3,4]");
const QString kImportUsage = QStringLiteral("terms import PROJECT FILE [--report] [--encoding default|ANSI|ASCII|UTF-16|Unicode|UTF-7|UTF-8]");
const QString kExportUsage = QStringLiteral("terms export PROJECT --reference|--report FILE");
const QString kAnnotateUsage = QStringLiteral("annotate PROJECT CORPUS.xml --field F [--index-name NAME]");

int validate(const QStringList &words)
{
    const CliArgs args(words, {});
    bool ok = true;
    const int minOcc = args.value(QStringLiteral("min-occ"), QStringLiteral("1")).toInt(&ok);
    QSet<int> sizes;
    for (const QString &size : args.has(QStringLiteral("sizes")) ? args.values(QStringLiteral("sizes"))
                                                                  : QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}) {
        const int value = size.toInt();
        ok = ok && value >= 1 && value <= 4;
        sizes.insert(value);
    }
    if (!args.error().isEmpty() || args.positional().size() != 2 || !ok)
        return cliFail(QStringLiteral("usage: ") + kValidateUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        const QString corpusPath = projectFilePath(project->folderCorpusXML, args.positional(1));
        TerminalMessages messages;
        StepProgress progress;
        TWorkbench bench;
        bench.open(project->folderLexiques, QFileInfo(corpusPath).completeBaseName(), progress, messages);
        const int validated = validateCandidates(bench, minOcc, sizes);
        if (!bench.save(messages))
            return 1;
        cliOut() << validated << " candidates validated\n";
        cliOut().flush();
        return 0;
    });
}

int import(const QStringList &words)
{
    const CliArgs args(words, {QStringLiteral("report")});
    const auto encoding = parseListEncoding(args.value(QStringLiteral("encoding"), QStringLiteral("default")));
    if (!args.error().isEmpty() || args.positional().size() != 2 || !encoding)
        return cliFail(QStringLiteral("usage: ") + kImportUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        TerminalMessages messages;
        return importTermListFile(*project, args.positional(1), args.has(QStringLiteral("report")), *encoding, messages)
            ? 0 : 1;
    });
}

int exportList(const QStringList &words)
{
    const CliArgs args(words, {QStringLiteral("reference"), QStringLiteral("report")});
    const bool reference = args.has(QStringLiteral("reference"));
    if (!args.error().isEmpty() || args.positional().size() != 2 || reference == args.has(QStringLiteral("report")))
        return cliFail(QStringLiteral("usage: ") + kExportUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        TerminalMessages messages;
        const TLexiconExport kind = reference ? TLexiconExport::Reference : TLexiconExport::Report;
        return exportLexiconFile(*project, kind, args.positional(1), messages) ? 0 : 1;
    });
}

int annotate(const QStringList &words)
{
    const CliArgs args(words, {});
    const QString field = args.value(QStringLiteral("field"));
    const QString indexName = args.value(QStringLiteral("index-name"));
    if (!args.error().isEmpty() || args.positional().size() != 2 || field.isEmpty()
        || (args.has(QStringLiteral("index-name")) && !acceptableIndexName(indexName)))
        return cliFail(QStringLiteral("usage: ") + kAnnotateUsage + QStringLiteral(" (NAME: more than 3 characters)"));
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        const auto chooseField = [&](const QStringList &fields) -> std::optional<TAnnotationFieldChoice> {
            const int position = int(fields.indexOf(field));
            if (position < 0) {
                cliErr() << "no field \"" << field << "\" to annotate; fields: " << fields.join(QStringLiteral(", "))
                         << Qt::endl;
                return std::nullopt;
            }
            return TAnnotationFieldChoice{position, indexName.trimmed()};
        };
        TerminalMessages messages;
        StepProgress progress;
        const TAnnotationOutcome outcome =
            runAnnotationCommand(*project, projectFilePath(project->folderCorpusXML, args.positional(1)), chooseField, progress, messages);
        if (outcome.result == annotationDone) {
            cliOut() << outcome.documents << " documents annotated in " << outcome.indexField << '\n';
            cliOut().flush();
        }
        return outcome.result;
    });
}

} // namespace

void addTermsCommands(CommandTable &table)
{
    table.insert(QStringLiteral("terms validate"), {kValidateUsage, validate});
    table.insert(QStringLiteral("terms import"), {kImportUsage, import});
    table.insert(QStringLiteral("terms export"), {kExportUsage, exportList});
    table.insert(QStringLiteral("annotate"), {kAnnotateUsage, annotate});
}
