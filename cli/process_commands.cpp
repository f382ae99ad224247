// tavirene-batch commands of the process subsystem: a co-word analysis run ("process"), the
// compilation of analysed corpora as periods ("compile") and the list of clusters ("results").
#include <QDir>
#include <algorithm>
#include <array>
#include <QFileInfo>

#include "app/inifile.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "cli/batchproject.h"
#include "cli/commandtable.h"
#include "process/clusterresults.h"
#include "process/clusterstability.h"
#include "process/periods.h"
#include "process/processrun.h"
#include "process/runrecord.h"
#include "viewer/viewerdataset.h"

namespace {

// A slider: the option when given, else the stored position raised to the slider's minimum.
bool sliderValue(const CliArgs &args, const IniFile &settings, const QString &key, int minimum, int maximum, int *value)
{
    *value = std::max(minimum, settings.readInteger(QStringLiteral("Process"), key, 0));
    // The stored value, read from the Process section, defaults to 0 and is raised to the minimum.
    // A stored mindesc of 0 gives 3, but a stored value above the maximum is not lowered.
    if (!args.has(key))
        return true;
    bool ok = false;
    *value = args.value(key).toInt(&ok);
    // Only a value given on the command line is checked against the bounds. "--mindesc 2" or
    // "--mindesc x" fails.
    return ok && *value >= minimum && *value <= maximum;
}

// The mode and the thresholds of a run: the options when given, else the stored sliders.
// False after saying what is wrong.
bool readProcessSettings(const CliArgs &args, ProcessSettings *settings)
{
    // The mode defaults to auto. An unknown name prints the message, and the comma operator then
    // makes the function return false.
    const auto mode = processModeNamed(args.value(QStringLiteral("mode"), QStringLiteral("auto")));
    if (!mode)
        return cliFail(QStringLiteral("--mode must be auto, semi or expert")), false;
    settings->mode = *mode;
    // The settings file is read once for all four sliders. The checks short-circuit, so the first
    // bad option stops the reading and one shared message is printed.
    const IniFile stored(iniFileName());
    if (!sliderValue(args, stored, QStringLiteral("minoc"), 1, 100, &settings->minoc)
        || !sliderValue(args, stored, QStringLiteral("mincooc"), 1, 100, &settings->mincooc)
        || !sliderValue(args, stored, QStringLiteral("mindesc"), 3, 15, &settings->mindesc)
        || !sliderValue(args, stored, QStringLiteral("maxdesc"), 3, 20, &settings->maxdesc))
        return cliFail(QStringLiteral("--minoc and --mincooc take 1 to 100, --mindesc 3 to 15, --maxdesc 3 to 20")), false;
    return true;
}

const QString kProcessUsage = QStringLiteral(
    "process PROJECT CORPUS.xml --field index_F [--mode auto|semi|expert] [--minoc N] [--mincooc N] [--mindesc N] [--maxdesc N] [--matrix]");

int process(const QStringList &words)
{
    // --matrix is passed as a flag; it is read later with has().
    const CliArgs args(words, { QStringLiteral("matrix") });
    if (!args.error().isEmpty() || args.positional().size() != 2 || !args.has(QStringLiteral("field")))
        return cliFail(QStringLiteral("usage: ") + kProcessUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;

    ProcessRunRequest request;
    request.project = *project;
    const QString corpus = args.positional(1);
    // An absolute path, or a relative one that exists from the working directory, is used as it
    // is. Otherwise the name is taken inside the project's corpus XML folder: "c.xml" not found
    // locally becomes folderCorpusXML + "c.xml".
    request.corpusPath = QFileInfo(corpus).isAbsolute() || QFileInfo::exists(corpus) ? QFileInfo(corpus).absoluteFilePath()
                                                                                   : project->folderCorpusXML + corpus;
    if (!QFileInfo::exists(request.corpusPath))
        return cliFail(QStringLiteral("no corpus file %1").arg(request.corpusPath));
    request.field = args.value(QStringLiteral("field"));
    // Drops the six-character "index_" prefix, so "--field index_title" and "--field title" give
    // the same field.
    if (request.field.startsWith(QStringLiteral("index_")))
        request.field = request.field.mid(6);

    // readProcessSettings has already printed the reason, so only the exit code is returned.
    if (!readProcessSettings(args, &request.settings))
        return 2;
    request.settings.matrix = args.has(QStringLiteral("matrix"));

    return runGuarded([&] {
        TerminalProgress progress;
        TerminalMessages messages;
        ProcessRunFigures figures;
        // A nonzero code from the run ends the command with exit code 1 and names that code.
        const int code = runProcess(request, progress, messages, &figures);
        if (code != 0)
            return cliFail(QStringLiteral("process stopped (code %1)").arg(code), 1);
        cliOut() << "indexation\t" << indexationName(request.corpusPath, request.field) << '\n'
                 << "documents\t" << figures.documents << '\n'
                 << "descriptors\t" << figures.descriptors << '\n'
                 << "pairs\t" << figures.pairs << '\n'
                 << "clusters\t" << figures.clusters << '\n'
                 << "noisy documents\t" << figures.noisyDocuments << '\n';
        for (const StageTime &stage : figures.stageTimes)
            cliOut() << "time\t" << stage.stage << '\t' << QString::number(stage.seconds, 'f', 3) << '\n';
        cliOut().flush();
        return 0;
    });
}

// Needs the project and at least one indexation name; the usage text lists two.
int compile(const QStringList &words)
{
    const CliArgs args(words, {});
    if (!args.error().isEmpty() || args.positional().size() < 2)
        return cliFail(QStringLiteral("usage: compile PROJECT INDEXATION1 INDEXATION2 ..."));
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        TerminalProgress progress;
        TerminalMessages messages;
        const QStringList names = args.positional().mid(1);
        // A failed compilation gives exit code 1; its reasons are expected through the messages
        // sink.
        if (!compilePeriods(*project, names, progress, messages))
            return 1;
        // The printed paths are the ones dataSetFiles builds from the clustering folder and the
        // same names, not paths returned by compilePeriods.
        const DataSetFiles files = dataSetFiles(project->folderClustering, names);
        cliOut() << "dynamics\t" << files.dynamicsFile << '\n' << "data set\t" << files.dataSetFile << Qt::endl;
        return 0;
    });
}

int results(const QStringList &words)
{
    const CliArgs args(words, {});
    if (!args.error().isEmpty() || args.positional().size() != 2)
        return cliFail(QStringLiteral("usage: results PROJECT INDEXATION"));
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    return runGuarded([&] {
        QString error;
        // An empty result carries its reason in the error text, which is printed with exit code 1.
        const auto summaries = clusterSummaries(*project, args.positional(1), &error);
        if (!summaries)
            return cliFail(error, 1);
        QTextStream &out = cliOut();
        for (const ClusterSummary &cluster : *summaries)
            out << cluster.number << '\t' << cluster.centrality << '\t' << cluster.density << '\t' << cluster.quadrant << '\t'
                << cluster.documents << '\t' << cluster.terms.join(QStringLiteral("; ")) << '\n';
        out.flush();
        return 0;
    });
}

// Giving any of these options replaces the settings stored in the run record.
constexpr std::array kSettingOptions { "mode", "minoc", "mincooc", "mindesc", "maxdesc" };

const QString kStabilityUsage = QStringLiteral(
    "stability PROJECT INDEXATION [--replicates B] [--seed S] [--mode auto|semi|expert] [--minoc N] [--mincooc N]"
    " [--mindesc N] [--maxdesc N]");

// How often each cluster of an analysis forms again when the documents are drawn again.
int stability(const QStringList &words)
{
    const CliArgs args(words, {});
    if (!args.error().isEmpty() || args.positional().size() != 2)
        return cliFail(QStringLiteral("usage: ") + kStabilityUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    QString corpusName, field;
    splitIndexation(args.positional(1), &corpusName, &field);
    // The corpus is always looked up in the project's corpus XML folder, with ".xml" appended to
    // the name taken from the indexation.
    const QString corpusPath = project->folderCorpusXML + corpusName + QStringLiteral(".xml");
    // The settings the clusters were built with, unless the command line gives others.
    ProcessSettings settings;
    // The run record is found through the same indexation name the process command printed for
    // this corpus and field.
    const auto record = readRunRecord(runRecordFileName(*project, indexationName(corpusPath, field)));
    const bool settingsGiven = std::any_of(kSettingOptions.begin(), kSettingOptions.end(),
                                           [&args](const char *option) { return args.has(QString::fromLatin1(option)); });
    // One setting option is enough to switch the whole source. With "--minoc 5" alone, the other
    // thresholds come from the settings file's sliders, not from the record.
    if (record && !settingsGiven)
        settings = record->settings;
    else if (!readProcessSettings(args, &settings))
        return 2;
    bool ok = true;
    // Defaults to 100 draws; fewer than 1 or more than 10000 is refused.
    const int replicates = args.value(QStringLiteral("replicates"), QStringLiteral("100")).toInt(&ok);
    if (!ok || replicates < 1 || replicates > 10000)
        return cliFail(QStringLiteral("--replicates takes 1 to 10000"));
    // Defaults to 1, so repeated runs draw the same documents unless another seed is given; ok is
    // reused from the replicates check.
    const quint64 seed = args.value(QStringLiteral("seed"), QStringLiteral("1")).toULongLong(&ok);
    if (!ok)
        return cliFail(QStringLiteral("--seed takes a whole number"));

    return runGuarded([&] {
        TerminalProgress progress;
        QString error;
        const auto table = measureIndexationStability(*project, corpusPath, field, settings, replicates, seed, progress, &error);
        if (!table)
            return cliFail(error, 1);
        const QString indexation = indexationName(corpusPath, field);
        // The table is saved before anything is printed, so a write failure leaves stdout empty
        // and exits with code 1.
        if (!writeStabilityFile(stabilityFileName(*project, indexation), *table, &error))
            return cliFail(error, 1);
        QTextStream &out = cliOut();
        out << "draws\t" << table->replicates << "\tseed\t" << table->seed << "\tdocuments\t" << table->documents << '\n'
            << "cluster\treformed\tmean jaccard\tsame quadrant\n";
        for (const ClusterStability &cluster : table->clusters)
            out << cluster.cluster << '\t' << QString::number(cluster.reformedShare, 'f', 2) << '\t'
                << QString::number(cluster.meanJaccard, 'f', 2) << '\t' << QString::number(cluster.sameQuadrantShare, 'f', 2)
                << '\n';
        out.flush();
        return 0;
    });
}

} // namespace

void addProcessCommands(CommandTable &table)
{
    table.insert(QStringLiteral("process"), { kProcessUsage, process });
    table.insert(QStringLiteral("compile"), { QStringLiteral("compile PROJECT INDEXATION1 INDEXATION2 ..."), compile });
    table.insert(QStringLiteral("results"),
                 { QStringLiteral("results PROJECT INDEXATION   (per cluster: number, centrality, density, quadrant, documents, terms)"),
                   results });
    // The help text states the Jaccard threshold of 0.5; that value is applied inside
    // measureIndexationStability, not here.
    table.insert(QStringLiteral("stability"),
                 { kStabilityUsage + QStringLiteral("\n      draws the documents again B times (default 100, seed 1; default settings: those of the analysis)"
                                                    "\n      and says per cluster how often it forms again (Jaccard >= 0.5), its mean Jaccard and"
                                                    "\n      how often it keeps its quadrant"),
                   stability });
}
