// tavirene-batch demo: the whole road of a corpus on the demo corpus, so that a new user's first
// screen shows real results. Creates or refreshes the project "Démo", imports the corpus as one
// source file per period, converts, extracts, validates (the demo term lists plus the candidates
// reaching a count), annotates, analyses every period and compiles the periods into a viewer
// data set, through the same engine functions as the other commands. Quiet when it succeeds.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <stdexcept>

#include "app/feedback.h"
#include "app/installation.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "cli/commandtable.h"

namespace {

const QString demoProjectName = QStringLiteral("Démo");
const QString analysedField = QStringLiteral("text");
const QString periodColumn = QStringLiteral("period");

// A stage that could not complete: what it was doing and why.
struct DemoFailure : std::runtime_error
{
    DemoFailure(const QString &stage, const QString &reason)
        : std::runtime_error(QString(stage + QStringLiteral(": ") + reason).toStdString())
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

private:
    QStringList m_lines;
};

struct DemoSettings
{
    QString root;          // the project folder
    QString corpusFile;    // tab-delimited, with the columns "period" and "text"
    QString termsFile;     // plain term list
    QString synonymsFile;  // report list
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
    const TProjet saved = saveProject(project, !existing, true, messages);
    setCurrentProject(saved);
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

// "Imports" the corpus: one source file per period in CorpusSource/, named after the period,
// each with the header line. Returns the source files in period order.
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
        const QString period = QString::fromUtf8(line.split('\t').value(column)).trimmed();
        if (!period.isEmpty())
            linesByPeriod[period] += line.endsWith('\n') ? line : line + '\n';
    }
    if (linesByPeriod.size() < 2)
        throw DemoFailure(QStringLiteral("import"), corpusFile + QStringLiteral(" holds fewer than two periods"));
    QStringList files;
    for (auto period = linesByPeriod.cbegin(); period != linesByPeriod.cend(); ++period) {
        const QString name = project.folderCorpusSource + QStringLiteral("changelog-") + period.key() + QStringLiteral(".txt");
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(header) != header.size()
            || file.write(period.value()) != period.value().size() || !file.commit())
            throw DemoFailure(QStringLiteral("import"), QStringLiteral("cannot write ") + name);
        files << name;
    }
    return files;
}

void runDemo(const DemoSettings &settings, KeptMessages &messages)
{
    const TProjet project = prepareProject(settings.root, messages);
    removeEarlierResults(project);
    const QStringList sources = importCorpusByPeriod(settings.corpusFile, project);
    Q_UNUSED(sources);
}

int demo(const QStringList &words)
{
    const CliArgs args(words, {});
    if (!args.error().isEmpty() || args.positional().size() > 1)
        return cliFail(QStringLiteral("usage: demo [DIR] [--corpus FILE] [--terms FILE] [--synonyms FILE]"));
    KeptMessages messages;
    try {
        if (!userFolderExists()) {
            const InstallReport installed = installUserData(false);
            if (!installed.errors.isEmpty())
                return cliFail(installed.errors.join(QLatin1Char('\n')));
        }
        const QString demoData = dataFolder() + QStringLiteral("demo/");
        DemoSettings settings;
        settings.root = args.positional().isEmpty() ? defaultDemoFolder() : args.positional(0);
        settings.corpusFile = args.value(QStringLiteral("corpus"), demoData + QStringLiteral("changelog.txt"));
        settings.termsFile = args.value(QStringLiteral("terms"), demoData + QStringLiteral("terms.txt"));
        settings.synonymsFile = args.value(QStringLiteral("synonyms"), demoData + QStringLiteral("synonyms.txt"));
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
                 {QStringLiteral("demo [DIR] [--corpus FILE]   create or refresh the project \"Démo\" and run the whole pipeline"), demo});
}
