// tavirene-batch commands of terminology extraction: "extract" runs it on a corpus field,
// "terms list" prints the groups of the project's lexicon table.

#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "cli/batchproject.h"
#include "cli/commandtable.h"
#include "extract/extraction.h"
#include "extract/groupstore.h"

namespace {

// The same text is printed by the usage error in extract and registered as the first line of the
// command's entry in addExtractCommands, so the two cannot drift apart.
const QString kExtractUsage = QStringLiteral(
    "extract PROJECT CORPUS.xml --field F [--unitermes] [--keep-stopwords] [--keep-digits] [--proper-nouns] "
    "[--verbs supprimer|infinitif|ignorer] [--thresholds T1,T2,T3,T4] [--threads N]");
const QString kListUsage = QStringLiteral("terms list PROJECT CORPUS.xml [--type C|V|U|M|S]");

// One line per step, with its label; the stage and per-document texts are for the progress window.
class StepProgress : public ProgressSink
{
public:
    // The key is only remembered here; it is printed with the first status text that follows, so
    // each step gives one line and later status texts of the same step are dropped.
    void stepStarted(const QString &key) override { m_pendingKey = key; }
    void status(const QString &text) override
    {
        // A status text arriving with no step pending, or after the step's line was already
        // printed, produces no output.
        if (m_pendingKey.isEmpty())
            return;
        cliErr() << "  " << m_pendingKey << ' ' << text << Qt::endl;
        m_pendingKey.clear();
    }

private:
    QString m_pendingKey;
};

// Fills the extraction settings from the options. Stop words and digits are removed unless the
// keep- flags are given, verbs default to "supprimer", and the thresholds keep the settings' own
// defaults when --thresholds is absent. Returns false on an unknown verb choice, on a threshold
// list that is not exactly four whole numbers, or on an empty --field.
bool parseSettings(const CliArgs &args, TExtractionSettings &settings)
{
    settings.field = args.value(QStringLiteral("field"));
    settings.unitermes = args.has(QStringLiteral("unitermes"));
    settings.stopWords = !args.has(QStringLiteral("keep-stopwords"));
    settings.removeDigits = !args.has(QStringLiteral("keep-digits"));
    settings.properNouns = args.has(QStringLiteral("proper-nouns"));
    const QString verbs = args.value(QStringLiteral("verbs"), QStringLiteral("supprimer"));
    if (verbs == u"supprimer")
        settings.verbs = TVerbChoice::supprimer;
    else if (verbs == u"infinitif")
        settings.verbs = TVerbChoice::infinitif;
    else if (verbs == u"ignorer")
        settings.verbs = TVerbChoice::ignorer;
    else
        return false;
    if (args.has(QStringLiteral("thresholds"))) {
        const QStringList values = args.values(QStringLiteral("thresholds"));
        // For example, "--thresholds 5,-2,3,1" gives 5, 0, 3, 1. Three or five values, or a value
        // such as "x", make the whole command print its usage.
        if (values.size() != 4)
            return false;
        for (int k = 0; k < 4; ++k) {
            bool ok = false;
            settings.thresholds[k] = std::max(0, values[k].toInt(&ok));   // below 0 counts as 0
            if (!ok)
                return false;
        }
    }
    // The field is checked last, so the settings may already be partly filled when this returns
    // false; extract then discards them and prints the usage.
    return !settings.field.isEmpty();
}

int extract(const QStringList &words)
{
    const CliArgs args(words, {QStringLiteral("unitermes"), QStringLiteral("keep-stopwords"),
                               QStringLiteral("keep-digits"), QStringLiteral("proper-nouns")});
    TExtractionSettings settings;
    bool threadsOk = true;
    // Defaults to 0, which is passed on to runExtractionCommand unchanged; the registered help
    // text says that means every core. "--threads -1" or "--threads x" print the usage.
    const int threads = args.value(QStringLiteral("threads"), QStringLiteral("0")).toInt(&threadsOk);
    // The checks short-circuit, so parseSettings only runs once the option syntax and the two
    // positional words are right.
    if (!args.error().isEmpty() || args.positional().size() != 2 || !parseSettings(args, settings) || !threadsOk
        || threads < 0)
        return cliFail(QStringLiteral("usage: ") + kExtractUsage);
    // Exit code 2 when the project cannot be opened, separate from usage errors and from a failed
    // extraction, which gives 1.
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    StepProgress progress;
    TerminalMessages messages;
    // Each warning goes to stderr and the answer is always false; what that answer means is
    // decided inside runExtractionCommand.
    const auto warn = [](const QString &warning) {
        cliErr() << warning << Qt::endl;
        return false;
    };
    TExtractionCounts counts;
    // The corpus argument is resolved by projectFilePath against the project's corpus XML folder.
    const int result = runExtractionCommand(*project, projectFilePath(project->folderCorpusXML, args.positional(1)), settings, progress,
                                            messages, warn, &counts, threads);
    // Any nonzero result becomes exit code 1, and nothing is printed on stdout.
    if (result != 0)
        return 1;
    QTextStream &out = cliOut();
    out << "documents\t" << counts.documents << '\n';
    // One line per term size, from 1 to 4, matching the four thresholds, e.g. "size 2<TAB>120".
    for (int k = 0; k < 4; ++k)
        out << "size " << k + 1 << '\t' << counts.kept[k] << '\n';
    out.flush();
    return 0;
}

// One tab-separated line per group: size, occurrences, then the group's text.
void printGroup(QTextStream &out, const TGroupe &group)
{
    out << group.taille << '\t' << group.occ << '\t' << groupText(group) << '\n';
}

// The type defaults to C and must be a single letter from C, V, U, M or S. M and S read the report
// lexicon, and the other types read the group table of that type.
int termsList(const QStringList &words)
{
    const CliArgs args(words, {});
    const QString type = args.value(QStringLiteral("type"), QStringLiteral("C"));
    if (!args.error().isEmpty() || args.positional().size() != 2 || type.size() != 1
        || !QStringView(u"CVUMS").contains(type))
        return cliFail(QStringLiteral("usage: ") + kListUsage);
    const auto project = projectNamed(args.positional(0));
    if (!project)
        return 2;
    try {
        QTextStream &out = cliOut();
        const QString folder = project->folderLexiques;
        if (type == u"M" || type == u"S") {
            for (const TEntreeReport &entry : loadReportLexicon(folder)) {
                if (type == u"M")
                    printGroup(out, entry.preferentiel);
                // For M the loop runs over an empty list, so only the preferred groups are
                // printed. For S only the synonyms are printed, never the preferred group.
                for (const TGroupe &synonym : type == u"S" ? entry.synonymes : QList<TGroupe>())
                    printGroup(out, synonym);
            }
        } else {
            // Only type C filters the groups by the key that corpusKeyOf derives from the corpus
            // argument. V and U pass no key, although the argument is still required.
            const std::optional<QString> corpus =
                type == u"C" ? std::optional<QString>(corpusKeyOf(args.positional(1))) : std::nullopt;
            for (const TGroupe &group : loadGroups(folder, type[0], corpus))
                printGroup(out, group);
        }
        out.flush();
    } catch (const SqliteError &error) {
        return cliFail(error.message(), 1);
    }
    return 0;
}

} // namespace

// The two-word key "terms list" is matched because the dispatcher in main tries the first two
// words joined by a space before the first word alone.
void addExtractCommands(CommandTable &table)
{
    table.insert(QStringLiteral("extract"),
                 {kExtractUsage + QStringLiteral("\n                          extract the candidate terms of a corpus field\n                          (on N threads; every core by default, the same results)"),
                  extract});
    table.insert(QStringLiteral("terms list"),
                 {kListUsage + QStringLiteral("\n                          the groups of a lexicon: size, occurrences, text"),
                  termsList});
}
