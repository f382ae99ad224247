// tavirene-batch commands of the terminology: validating candidates as the workbench would,
// importing and exporting term lists, annotating a corpus and looking for the combinations of its
// index terms.
#include <QFileInfo>

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "cli/batchproject.h"
#include "cli/commandtable.h"
#include "extract/annotation.h"
#include "extract/bulkvalidation.h"
#include "extract/combinations.h"
#include "extract/termlists.h"
#include "extract/workbench.h"

namespace {

// Step keys only: the per-document texts are for the progress window.
class StepProgress : public TerminalProgress
{
public:
    // The empty body drops every per-document text, while whatever else TerminalProgress prints is
    // inherited unchanged.
    void status(const QString &) override {}
};

// Each usage string serves twice: in the usage error of its command and as the help entry
// registered in addTermsCommands, so an edit shows in both.
const QString kValidateUsage = QStringLiteral("terms validate PROJECT CORPUS.xml [--min-occ N] [--sizes 1,2,3,4] [--contains TEXT]");
const QString kImportUsage = QStringLiteral("terms import PROJECT FILE [--report] [--encoding default|ANSI|ASCII|UTF-16|Unicode|UTF-7|UTF-8]");
const QString kExportUsage = QStringLiteral("terms export PROJECT --reference|--report FILE");
const QString kCombinationsUsage =
    QStringLiteral("terms combinations PROJECT CORPUS.xml --field index_F [--min-terms N] [--max-terms N] [--min-docs N] [--skip-empty]");
const QString kAnnotateUsage = QStringLiteral("annotate PROJECT CORPUS.xml --field F [--index-name NAME]");

// Every option is parsed and checked before the project is looked up. Exit codes are cliFail's for
// bad usage, 2 for an unknown project and 1 when the workbench cannot be saved.
int validate(const QStringList &words)
{
    const CliArgs args(words, {});
    bool ok = true;
    TBulkSelection candidates;
    // A non-numeric --min-occ clears ok. The sizes loop below only ANDs into ok, so an earlier
    // failure is never undone.
    candidates.minOcc = args.value(QStringLiteral("min-occ"), QStringLiteral("1")).toInt(&ok);
    candidates.text = args.value(QStringLiteral("contains"));
    if (args.has(QStringLiteral("sizes"))) {
        // The default sizes of TBulkSelection are replaced only when --sizes is given; without it
        // they stand.
        candidates.sizes.clear();
        for (const QString &size : args.values(QStringLiteral("sizes"))) {
            const int value = size.toInt();
            // A value outside 1..4, including a non-number that toInt turns into 0, clears ok. It
            // is still inserted, but the usage check below stops the command before the selection
            // is used.
            ok = ok && value >= 1 && value <= 4;
            candidates.sizes.insert(value);
        }
    }
    // All parse errors are checked together so that each of them gives the same usage message.
    if (!args.error().isEmpty() || args.positional().size() != 2 || !ok)
        return cliFail(QStringLiteral("usage: ") + kValidateUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        // The corpus argument is resolved against the project's XML corpus folder. The workbench
        // is named after its complete base name, which strips only the last suffix: "a.b.xml"
        // gives "a.b".
        const QString corpusPath = projectFilePath(project->folderCorpusXML, args.positional(1));
        TerminalMessages messages;
        StepProgress progress;
        TWorkbench bench;
        bench.open(project->folderLexiques, QFileInfo(corpusPath).completeBaseName(), progress, messages);
        const int validated = validateCandidates(bench, candidates);
        // The count is printed only after a successful save; a failed save prints nothing here and
        // exits with 1.
        if (!bench.save(messages))
            return 1;
        cliOut() << validated << " candidates validated\n";
        cliOut().flush();
        return 0;
    });
}

int import(const QStringList &words)
{
    // The second argument lists the options that take no value, here --report.
    const CliArgs args(words, {QStringLiteral("report")});
    // An absent --encoding means "default"; a name parseListEncoding does not know gives an empty
    // optional and the usage error.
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
    // The equality catches both wrong cases: both flags give true == true and neither gives false
    // == false, so exactly one of --reference and --report passes.
    if (!args.error().isEmpty() || args.positional().size() != 2 || reference == args.has(QStringLiteral("report")))
        return cliFail(QStringLiteral("usage: ") + kExportUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        TerminalMessages messages;
        // Exactly one flag was given, so "not reference" can only mean --report.
        const TLexiconExport kind = reference ? TLexiconExport::Reference : TLexiconExport::Report;
        return exportLexiconFile(*project, kind, args.positional(1), messages) ? 0 : 1;
    });
}

// The combinations window's analysis and save: the log and the appended result file in the
// project's corpus folder, and a summary on the terminal.
// --skip-empty answers yes to leaving out the documents without index terms.
int combinations(const QStringList &words)
{
    const CliArgs args(words, {QStringLiteral("skip-empty")});
    bool ok = true;
    // The option is read with its fallback and must lie in 2..5. A non-number reads as 0 and
    // fails. ok accumulates over both sizes.
    const auto sizeOption = [&](const QString &name, int fallback) {
        const int value = args.value(name, QString::number(fallback)).toInt();
        ok = ok && value >= 2 && value <= 5;
        return value;
    };
    TCombinationSettings settings;
    settings.indexField = args.value(QStringLiteral("field"));
    settings.minTerms = sizeOption(QStringLiteral("min-terms"), 2);
    // --max-terms defaults to the larger of 2 and --min-terms, so "--min-terms 4" alone gives 4 to
    // 4 instead of failing min <= max against a default of 2.
    settings.maxTerms = sizeOption(QStringLiteral("max-terms"), std::max(2, settings.minTerms));
    settings.minDocuments = minDocumentsFrom(args.value(QStringLiteral("min-docs"), QStringLiteral("2")));
    if (!args.error().isEmpty() || args.positional().size() != 2 || settings.indexField.isEmpty() || !ok
        || settings.minTerms > settings.maxTerms)
        return cliFail(QStringLiteral("usage: ") + kCombinationsUsage + QStringLiteral(" (sizes 2 to 5, min <= max)"));
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        const QString corpusPath = projectFilePath(project->folderCorpusXML, args.positional(1));
        // With no field list, the check is skipped and the analysis meets the corpus itself. With
        // an empty list, the translated "not yet annotated" text replaces the list in the message.
        const std::optional<QStringList> fields = indexFieldsOfCorpus(corpusPath);
        if (fields && !fields->contains(settings.indexField)) {
            cliErr() << "no index field \"" << settings.indexField << "\"; index fields: "
                     << (fields->isEmpty() ? translateText(QStringLiteral("Ce corpus n'a pas encore été annoté"))
                                           : fields->join(QStringLiteral(", ")))
                     << Qt::endl;
            return 1;
        }
        TerminalMessages messages(args.has(QStringLiteral("skip-empty")));
        StepProgress progress;
        TCombinationAnalysis analysis;
        if (!runCombinationAnalysis(corpusPath, project->folderCorpusXML, settings, analysis, progress, messages)) {
            // The analysis label is printed only when it is non-empty and nothing was found; any
            // other failure prints nothing here.
            if (!analysis.label().isEmpty() && analysis.count() == 0)
                cliErr() << analysis.label() << Qt::endl;
            return 1;
        }
        // The same settings go to the analysis and to the appended results, so the saved file
        // matches the printed summary.
        if (!appendCombinationResults(project->folderCorpusXML, settings, int(analysis.wordList().size()), analysis,
                                      analysis.indexesOf(), messages))
            return 1;
        // The term count is the word list's size minus one; a word list of 51 entries prints 50
        // terms.
        cliOut() << analysis.count() << " combinations of " << settings.minTerms << " to "
                 << settings.maxTerms << " terms in at least " << settings.minDocuments << " documents ("
                 << analysis.wordList().size() - 1 << " terms)\n";
        cliOut().flush();
        return 0;
    });
}

int annotate(const QStringList &words)
{
    const CliArgs args(words, {});
    const QString field = args.value(QStringLiteral("field"));
    const QString indexName = args.value(QStringLiteral("index-name"));
    // --index-name is checked only when given; an absent name never reaches acceptableIndexName.
    if (!args.error().isEmpty() || args.positional().size() != 2 || field.isEmpty()
        || (args.has(QStringLiteral("index-name")) && !acceptableIndexName(indexName)))
        return cliFail(QStringLiteral("usage: ") + kAnnotateUsage + QStringLiteral(" (NAME: more than 3 characters)"));
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        // runAnnotationCommand calls this with the corpus's fields. The position handed back is
        // the field's index in that list; an unknown field lists the fields and returns nothing.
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
        // The summary is printed only when the annotation is done, and outcome.result itself
        // becomes the exit code.
        if (outcome.result == annotationDone) {
            cliOut() << outcome.documents << " documents annotated in " << outcome.indexField << '\n';
            cliOut().flush();
        }
        return outcome.result;
    });
}

} // namespace

// The terms commands register under two-word keys, while annotate stands alone as one word.
void addTermsCommands(CommandTable &table)
{
    table.insert(QStringLiteral("terms validate"), {kValidateUsage, validate});
    table.insert(QStringLiteral("terms import"), {kImportUsage, import});
    table.insert(QStringLiteral("terms export"), {kExportUsage, exportList});
    table.insert(QStringLiteral("terms combinations"), {kCombinationsUsage, combinations});
    table.insert(QStringLiteral("annotate"), {kAnnotateUsage, annotate});
}
