// tavirene-batch demo: the whole road of a corpus on the demo corpus, so that a new user's first
// screen shows real results. Creates or refreshes the project "Démo", imports the corpus as one
// source file per period, converts, extracts, validates (the demo term lists plus the candidates
// reaching a count), annotates, analyses every period and compiles the periods into a viewer
// data set, through the same engine functions as the other commands. Quiet when it succeeds.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <stdexcept>

#include "app/dashboard.h"
#include "app/feedback.h"
#include "app/installation.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "cli/commandtable.h"
#include "corpus/textconvert.h"
#include "extract/annotation.h"
#include "extract/extraction.h"
#include "extract/lexicon.h"
#include "extract/lexiconedit.h"
#include "extract/normalise.h"
#include "extract/termlists.h"
#include "extract/bulkvalidation.h"
#include "extract/workbench.h"
#include "process/periods.h"
#include "process/processrun.h"

namespace {

const QString demoProjectName = QStringLiteral("Démo");
const QString analysedField = QStringLiteral("text");
const QString periodColumn = QStringLiteral("period");

// A stage that could not complete: what it was doing and, unless the engine already said it
// through the messages, why.
struct DemoFailure : std::runtime_error
{
    DemoFailure(const QString &stage, const QString &reason)
        : std::runtime_error(QString(reason.isEmpty() ? stage : stage + QStringLiteral(": ") + reason).toStdString())
    {
    }
};

// Keeps the engines' messages; the demo shows them only when a stage fails.
class KeptMessages : public UserMessages
{
public:
    void message(Kind kind, const QString &text) override
    {
        if (kind != Kind::Information)
            m_lines << text;
    }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }
    // Questions are answered yes when this is set, else by their default.
    bool ask(const QString &, bool defaultAnswer) override { return confirmed || defaultAnswer; }

    bool confirmed = false;

private:
    QStringList m_lines;
};

struct DemoSettings
{
    QString root;          // the project folder
    QString corpusFile;    // tab-delimited, with the columns "period" and "text"
    QString termsFile;     // plain term list
    QString synonymsFile;  // report list
    QString stopWordsFile; // words of no meaning in this corpus, added to the stop-word list 1
    int minOcc = 0;        // candidates of 2 and 3 words reaching this count are validated
    ProcessSettings process;
};

QString defaultDemoFolder()
{
    return userFolder() + demoProjectName + QLatin1Char('/');
}

// Creates the project or points the existing one at `root`; copies the language lexicons again.
TProjet prepareProject(const QString &root, KeptMessages &messages)
{
    TProjet project;
    project.nom = demoProjectName;
    project.langue = QStringLiteral("en");
    project.setFolderRoot(QDir(root).absolutePath());
    project.commentaire = QStringLiteral("Changelog of the Python language, 2015 to 2023, in four periods");
    const auto existing = findProject(demoProjectName);
    if (existing)
        project.idp = existing->idp;
    // The demo's own folder is the demo's to refresh; another folder holding a project is left alone.
    messages.confirmed = project.folderRoot == defaultDemoFolder();
    const std::optional<TProjet> created = saveProject(project, !existing, true, messages);
    messages.confirmed = false;
    if (!created)
        throw DemoFailure(QStringLiteral("creation of the project"), folderHoldsProjectMessage(project.folderRoot));
    const TProjet &saved = *created;
    setCurrentProject(saved);
    // A new user's first screen opens on the demo; someone who already works elsewhere stays there.
    if (lastProjectName() == QLatin1String("-"))
        rememberWorkingProject(saved);
    return saved;
}

// A refresh starts from the demo's own sources again: earlier corpora, lexicon groups and
// analysis results of the project would otherwise mix with the new ones.
void removeEarlierResults(const TProjet &project)
{
    const auto removeMatching = [](const QString &folder, const QStringList &patterns) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(patterns, QDir::Files))
            if (!QFile::remove(dir.filePath(name)))
                throw DemoFailure(QStringLiteral("refresh"), QStringLiteral("cannot remove ") + dir.filePath(name));
    };
    removeMatching(project.folderCorpusSource, {QStringLiteral("changelog-*.txt")});
    removeMatching(project.folderCorpusXML, {QStringLiteral("changelog-*")});
    removeMatching(project.folderLexiques, {QStringLiteral("lexiques.db"), QStringLiteral("changelog-*")});
    removeMatching(project.folderClustering, {QStringLiteral("clustering.db"), QStringLiteral("changelog-*"),
                                              QStringLiteral("VXV_*")});
}

// Imports the corpus as the dashboard imports sources, one file per period named after it
// ("changelog-2015-2016.txt", each with the header line), cut in a temporary folder first.
// Returns the imported files in period order.
QStringList importCorpusByPeriod(const QString &corpusFile, const TProjet &project)
{
    QFile source(corpusFile);
    if (!source.open(QIODevice::ReadOnly))
        throw DemoFailure(QStringLiteral("import"), QStringLiteral("cannot read ") + corpusFile);
    const QByteArray header = source.readLine();
    const int column = QString::fromUtf8(header).trimmed().split(QLatin1Char('\t')).indexOf(periodColumn);
    if (column < 0)
        throw DemoFailure(QStringLiteral("import"), corpusFile + QStringLiteral(" has no column \"period\""));
    QMap<QString, QByteArray> linesByPeriod;   // sorted by period name: "2015-2016" < "2017-2018"...
    while (!source.atEnd()) {
        const QByteArray line = source.readLine();
        // The period names a file: whatever is not a letter, a digit, "-" or "_" becomes "_",
        // so that no value of the column can lead the file out of the project.
        QString period = QString::fromUtf8(line.split('\t').value(column)).trimmed();
        for (QChar &ch : period)
            if (!ch.isLetterOrNumber() && ch != u'-' && ch != u'_')
                ch = u'_';
        if (!period.isEmpty())
            linesByPeriod[period] += line.endsWith('\n') ? line : line + '\n';
    }
    if (linesByPeriod.size() < 2)
        throw DemoFailure(QStringLiteral("import"), corpusFile + QStringLiteral(" holds fewer than two periods"));

    const QTemporaryDir cutFolder;
    QStringList cutFiles, imported;
    for (auto period = linesByPeriod.cbegin(); period != linesByPeriod.cend(); ++period) {
        const QString name = QStringLiteral("changelog-") + period.key() + QStringLiteral(".txt");
        QFile file(cutFolder.filePath(name));
        if (!cutFolder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(header) != header.size()
            || file.write(period.value()) != period.value().size())
            throw DemoFailure(QStringLiteral("import"), QStringLiteral("cannot write ") + file.fileName());
        cutFiles << file.fileName();
        imported << project.folderCorpusSource + name;
    }
    const QStringList failed = importSourceFiles(project, cutFiles);
    if (!failed.isEmpty())
        throw DemoFailure(QStringLiteral("import"), QStringLiteral("cannot copy ") + failed.join(QStringLiteral(", ")));
    return imported;
}

// Every period's source becomes CorpusXML/<source name>.xml with all its columns, as the
// Preformat window converts a tab-delimited UTF-8 text.
QStringList convertSources(const TProjet &project, const QStringList &sources, KeptMessages &messages)
{
    QStringList corpora;
    for (const QString &source : sources) {
        TextConversion conversion;
        conversion.sourcePath = source;
        conversion.options.structure = SourceStructure::Delimited;
        conversion.options.encoding = SourceEncoding::Utf8;
        conversion.options.separator = u'\t';
        conversion.options.quotedFields = false;
        const TextPreview preview = loadTextPreview(source, conversion.options);
        if (!preview.error.isEmpty() || !preview.convertible)
            throw DemoFailure(QStringLiteral("conversion of ") + source,
                              preview.error.isEmpty() ? QStringLiteral("fewer than 3 lines") : preview.error);
        conversion.fields = preview.fields;
        for (TextFieldEntry &entry : conversion.fields)
            entry.kept = true;
        conversion.outputPath = outputPathForAnswer(project, proposedOutputName(source));
        if (convertTextSource(project, conversion, silentProgress(), messages) < 0)
            throw DemoFailure(QStringLiteral("conversion of ") + source, QString());
        corpora << conversion.outputPath;
    }
    return corpora;
}

// Changelog entries open with "Fix", "Add", "Remove"... and every one is about Python: such
// words say nothing of the topic of an entry. The project's own stop-word list 1 gets them, as
// a terminologist would add them, so that extraction leaves them out of the candidates.
void addStopWords(const TProjet &project, const QString &stopWordsFile)
{
    QFile extra(stopWordsFile);
    TStopWordEditor list;
    if (!extra.open(QIODevice::ReadOnly) || !list.load(project.folderLexiques + QStringView(kStopWords1File)))
        throw DemoFailure(QStringLiteral("stop words"), QStringLiteral("cannot read ") + stopWordsFile + QStringLiteral(" or ")
                                                            + project.folderLexiques + QStringView(kStopWords1File));
    for (const QString &line : wordListLines(extra.readAll()))
        list.add(normalise(line.trimmed()));
    if (list.isChanged() && !list.save())
        throw DemoFailure(QStringLiteral("stop words"), QStringLiteral("cannot write ") + list.path());
}

void extractTerms(const TProjet &project, const QString &corpus, KeptMessages &messages)
{
    TExtractionSettings settings;
    settings.field = analysedField;
    // A changelog entry with an empty text is no reason to stop: one warning is enough.
    const auto warnEmptyField = [&messages](const QString &warning) {
        messages.message(UserMessages::Kind::Warning, warning);
        return true;
    };
    if (runExtractionCommand(project, corpus, settings, silentProgress(), messages, warnEmptyField) != 0)
        throw DemoFailure(QStringLiteral("extraction of ") + corpus, messages.text());
}

// The curated lists first (validated terms, then preferential terms with their synonyms), then
// in every period the 2- and 3-word candidates that reach the count, as the workbench's
// validate key and save would.
void validateTerminology(const TProjet &project, const DemoSettings &settings, const QStringList &corpora,
                         KeptMessages &messages)
{
    for (const auto &[file, reportList] : {std::pair{settings.termsFile, false}, std::pair{settings.synonymsFile, true}})
        if (!importTermListFile(project, file, reportList, TListEncoding::Utf8, messages))
            throw DemoFailure(QStringLiteral("import of ") + file, QString());
    for (const QString &corpus : corpora) {
        TWorkbench bench;
        bench.open(project.folderLexiques, corpusKeyOf(corpus), silentProgress(), messages);
        TBulkSelection candidates;
        candidates.sizes = {2, 3};
        candidates.minOcc = settings.minOcc;
        validateCandidates(bench, candidates);
        if (!bench.save(messages))
            throw DemoFailure(QStringLiteral("validation of ") + corpus, QString());
    }
}

void annotate(const TProjet &project, const QString &corpus, KeptMessages &messages)
{
    const auto chooseAnalysedField = [](const QStringList &fields) -> std::optional<TAnnotationFieldChoice> {
        const int position = int(fields.indexOf(analysedField));
        if (position < 0)
            return std::nullopt;
        return TAnnotationFieldChoice{position, QString()};
    };
    const TAnnotationOutcome outcome = runAnnotationCommand(project, corpus, chooseAnalysedField, silentProgress(), messages);
    if (outcome.result != annotationDone)
        throw DemoFailure(QStringLiteral("annotation of ") + corpus, messages.text());
}

// The co-word analysis of every period, then the periods compiled, in order, into the viewer
// data set.
void analyseAndCompile(const TProjet &project, const ProcessSettings &processSettings, const QStringList &corpora,
                       KeptMessages &messages)
{
    QStringList indexations;
    for (const QString &corpus : corpora) {
        ProcessRunRequest request;
        request.project = project;
        request.corpusPath = corpus;
        request.field = analysedField;
        request.settings = processSettings;
        if (runProcess(request, silentProgress(), messages) != 0)
            throw DemoFailure(QStringLiteral("co-word analysis of ") + corpus, QString());
        indexations << indexationName(corpus, analysedField);
    }
    if (!compilePeriods(project, indexations, silentProgress(), messages))
        throw DemoFailure(QStringLiteral("compilation of the periods"), QString());
}

void runDemo(const DemoSettings &settings, KeptMessages &messages)
{
    const TProjet project = prepareProject(settings.root, messages);
    removeEarlierResults(project);
    const QStringList sources = importCorpusByPeriod(settings.corpusFile, project);
    const QStringList corpora = convertSources(project, sources, messages);
    addStopWords(project, settings.stopWordsFile);
    for (const QString &corpus : corpora)
        extractTerms(project, corpus, messages);
    validateTerminology(project, settings, corpora, messages);
    for (const QString &corpus : corpora)
        annotate(project, corpus, messages);
    analyseAndCompile(project, settings.process, corpora, messages);
}

const QString demoUsage = QStringLiteral(
    "demo [DIR] [--corpus FILE] [--terms FILE] [--synonyms FILE] [--min-occ N] [--minoc N] [--mincooc N]"
    " [--if-missing] [--where]");

// The viewer data set a finished demo leaves, the sign that the project is complete.
QString demoDataSet(const TProjet &project)
{
    return project.folderClustering + QStringLiteral("VXV_") + analysedField + QStringLiteral(".tavviewer");
}

// Where to look once the demo has run: the project, its logbooks, its viewer data set and the
// maps drawn from it.
int printWhere()
{
    const auto project = findProject(demoProjectName);
    if (!project || !QFileInfo::exists(demoDataSet(*project)))
        return cliFail(QStringLiteral("the demo project has not been prepared (run: tavirene-batch demo)"));
    QTextStream &out = cliOut();
    out << "project\t" << project->folderRoot << '\n';
    for (const char *logbook : {"logbook-preformat.html", "logbook-extract.html", "logbook-indexation.html", "logbook-process.html"})
        if (QFileInfo::exists(project->folderLog + QString::fromLatin1(logbook)))
            out << "logbook\t" << project->folderLog << logbook << '\n';
    out << "viewer data set\t" << demoDataSet(*project) << '\n';
    for (const QString &map : QDir(project->folderClustering).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        out << "map\t" << project->folderClustering << map << '\n';
    out.flush();
    return 0;
}

// The thresholds suit a corpus of some thousands of short entries per period; a small sample
// needs lower ones (the acceptance test passes them). False when an option is not a count.
bool readDemoSettings(const CliArgs &args, DemoSettings &settings)
{
    const QString demoData = dataFolder() + QStringLiteral("demo/");
    settings.root = args.positional().isEmpty() ? defaultDemoFolder() : args.positional(0);
    settings.corpusFile = args.value(QStringLiteral("corpus"), demoData + QStringLiteral("changelog.txt"));
    settings.termsFile = args.value(QStringLiteral("terms"), demoData + QStringLiteral("terms.txt"));
    settings.synonymsFile = args.value(QStringLiteral("synonyms"), demoData + QStringLiteral("synonyms.txt"));
    settings.stopWordsFile = demoData + QStringLiteral("stopwords.txt");
    bool countsOk = true;
    const auto count = [&](const char *option, int fallback) {
        bool ok = false;
        const int value = args.value(QString::fromLatin1(option), QString::number(fallback)).toInt(&ok);
        countsOk = countsOk && ok && value >= 1 && value <= 100;
        return value;
    };
    settings.minOcc = count("min-occ", 8);
    settings.process.mode = ProcessMode::Expert;
    settings.process.minoc = count("minoc", 3);
    settings.process.mincooc = count("mincooc", 2);
    settings.process.mindesc = 3;
    settings.process.maxdesc = 10;
    return countsOk;
}

int demo(const QStringList &words)
{
    const CliArgs args(words, {QStringLiteral("if-missing"), QStringLiteral("where")});
    DemoSettings settings;
    if (!args.error().isEmpty() || args.positional().size() > 1)
        return cliFail(QStringLiteral("usage: ") + demoUsage);
    if (!readDemoSettings(args, settings))
        return cliFail(QStringLiteral("--min-occ, --minoc and --mincooc take 1 to 100"));
    KeptMessages messages;
    try {
        if (!userFolderExists()) {
            const InstallReport installed = installUserData(false);
            if (!installed.errors.isEmpty())
                return cliFail(installed.errors.join(QLatin1Char('\n')));
        }
        if (args.has(QStringLiteral("where")))
            return printWhere();
        if (args.has(QStringLiteral("if-missing"))) {
            const auto existing = findProject(demoProjectName);
            if (existing && QFileInfo::exists(demoDataSet(*existing)))
                return 0;
        }
        runDemo(settings, messages);
        return 0;
    } catch (const std::exception &error) {
        // SqliteError and the stage failures alike carry their text; the engines' own
        // warnings of the run come after it.
        QStringList lines{QStringLiteral("demo stopped at ") + QString::fromUtf8(error.what())};
        if (!messages.text().isEmpty())
            lines << messages.text();
        return cliFail(lines.join(QLatin1Char('\n')));
    }
}

} // namespace

void addDemoCommands(CommandTable &table)
{
    table.insert(QStringLiteral("demo"),
                 {demoUsage + QStringLiteral("\n      create or refresh the project \"Démo\" (default DIR: in the user folder) and run the whole"
                                             "\n      pipeline; --if-missing: only when not done yet; --where: its logbooks and data set"),
                  demo});
}
