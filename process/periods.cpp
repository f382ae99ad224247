/*
 * Builds the data set that the viewer reads across periods. compileViewerDataSet reads the trends
 * of each named period from the clustering database, mergePeriods joins their descriptors
 * case-insensitively and computes one link between each pair of neighbouring periods, and two
 * single-byte text files are then written: the dynamics table (VXV_<field>.csv) and the data set
 * file listing the periods. refreshPeriods and compilePeriods are the two entry points: the first
 * takes its period names from the .dim files of the Clustering folder, the second checks the files
 * of names it is given and keeps a logbook of the run.
 */
#include "process/periods.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cmath>

#include "app/feedback.h"
#include "app/fileutil.h"
#include "app/htmllogbook.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "app/vxglobal.h"
#include "app/windows1252.h"
#include "process/occurrences.h"
#include "process/stagedfiles.h"

namespace {

// Every line of both written files ends with CR LF.
const QString kCrLf = QStringLiteral("\r\n");

// General notation with up to 15 significant digits and "." as decimal separator.
QString generalNumber(double value)
{
    return QString::number(value, 'g', 15);
}

// A power as a whole number per thousand, rounded half to even: 0.2346 gives 234.6, written as
// 235.
int64_t perMille(float value)
{
    return roundHalfEven(static_cast<long double>(value) * 1000.0L);
}

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    return writeFileAtomically(fileName, bytes);
}

// The text in lower case, as QString::toLower gives it; most descriptors are plain ASCII,
// which needs no look-up in the Unicode tables.
QString lowerCase(const QString &text)
{
    // Any character at or above 0x80 sends the whole text to QString::toLower; otherwise only A to
    // Z are shifted by 32.
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return text.toLower();
    QString lower(text.size(), Qt::Uninitialized);
    QChar *out = lower.data();
    for (const QChar c : text)
        *out++ = (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
    return lower;
}

} // namespace

// Entries are keyed by the lower-cased descriptor, so "Water;" and "water;" share one entry, which
// keeps the spelling met first. Each entry holds one quadrant and one power per period, empty and
// 0 where the period lacks it. If one period has two rows differing only in case, the later row
// overwrites the earlier one.
MergedPeriods mergePeriods(const std::vector<PeriodTrends> &periods)
{
    MergedPeriods merged;
    const std::size_t n = periods.size();
    QHash<QString, std::size_t> entryOf;
    for (std::size_t k = 0; k < n; ++k) {
        for (const PeriodTrends::Row &row : periods[k].rows) {
            const QString key = lowerCase(row.desc);
            auto found = entryOf.constFind(key);
            std::size_t index;
            if (found == entryOf.cend()) {
                index = merged.entries.size();
                entryOf.insert(key, index);
                merged.entries.push_back({ row.desc, std::vector<QString>(n), std::vector<float>(n, 0.0f) });
            } else {
                index = *found;
            }
            merged.entries[index].quads[k] = row.quad;
            merged.entries[index].pms[k] = row.pm;
        }
    }
    // There are n - 1 links, each the sum over all entries of the products of their powers in
    // periods k and k + 1, divided by the product of the two norms.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const float normProduct = periods[k].norm * periods[k + 1].norm;
        // A zero norm would divide by zero, so that link is 0 and zeroNorm is raised for the
        // caller to report.
        if (normProduct == 0.0f) {
            merged.zeroNorm = true;
            merged.links.push_back(0.0f);
            continue;
        }
        // The sum is taken in double even though powers and the stored link are float.
        double sum = 0;
        for (const MergedEntry &entry : merged.entries)
            sum += static_cast<double>(entry.pms[k]) * entry.pms[k + 1];
        merged.links.push_back(static_cast<float>(sum / normProduct));
    }
    for (std::size_t k = 0; k < n; ++k) {
        // Only entries present in period k count toward its minimum (a quadrant, or a non-zero
        // power); a period with no such entry keeps 1.0e10.
        float minimum = 1.0e10f;
        for (const MergedEntry &entry : merged.entries)
            if (!entry.quads[k].isEmpty() || entry.pms[k] != 0.0f)
                minimum = std::min(minimum, entry.pms[k]);
        merged.minimumPowers.push_back(minimum);
    }
    return merged;
}

QStringList periodNames(const QString &folderClustering)
{
    QStringList names;
    // The period names are the .dim files of the folder in name order, with the 4 characters of
    // ".dim" removed.
    const QStringList files = QDir(folderClustering).entryList({ QStringLiteral("*.dim") }, QDir::Files, QDir::Name);
    for (const QString &file : files)
        names << file.chopped(4);
    return names;
}

QString dataSetField(const QStringList &names)
{
    const QString last = names.isEmpty() ? QString() : names.last();
    // The field is what follows the first "×" of the last name, or the whole name when it holds
    // none; an empty list gives an empty field.
    const qsizetype cross = last.indexOf(QChar(0x00D7));
    return cross < 0 ? last : last.mid(cross + 1);
}

DataSetFiles dataSetFiles(const QString &folderClustering, const QStringList &names)
{
    const QString field = dataSetField(names);
    // Both file names pass through safeFileNameComponent, so the field text cannot bring
    // characters a file name refuses.
    return { folderClustering + safeFileNameComponent(QStringLiteral("VXV_") + field + QStringLiteral(".csv")),
             folderClustering + safeFileNameComponent(QStringLiteral("VXV_") + field + QStringLiteral(".tavviewer")) };
}

QByteArray dynamicsFileBytes(const QStringList &names, const MergedPeriods &merged, const QString &dateTime)
{
    const qsizetype n = names.size();
    // The header gives the date, then every period name followed by ", " (the last one too), then
    // four empty lines.
    QString text = QStringLiteral("VXV_") + dataSetField(names) + QStringLiteral(".csv (réduit) généré par Tavirene le ")
                   + dateTime + kCrLf;
    text += QStringLiteral("à partir des fichiers ");
    for (const QString &name : names)
        text += name + QStringLiteral(", ");
    text += kCrLf + kCrLf + kCrLf + kCrLf;
    text += QStringLiteral("PA min par pér.;;");
    // Each per-period figure is followed by ";;", which leaves an empty column after it.
    for (float minimum : merged.minimumPowers)
        text += QString::number(perMille(minimum)) + QStringLiteral(";;");
    text += kCrLf + QString::number(merged.entries.size()) + u';' + QString::number(n) + kCrLf;
    text += QStringLiteral("Liens globaux;;");
    for (float link : merged.links)
        text += generalNumber(link) + QStringLiteral(";;");
    // "Masques ESV" is followed by one ";" per period and no values.
    text += kCrLf + QStringLiteral("Masques ESV") + QString(n, u';') + kCrLf;
    text += QStringLiteral("Mot;Attribut;");
    // Two header columns per period: for 2 periods, "T1;P1;T2;P2;".
    for (qsizetype m = 1; m <= n; ++m)
        text += QStringLiteral("T%1;P%1;").arg(m);
    text += kCrLf;
    for (const MergedEntry &entry : merged.entries) {
        // Each row is the descriptor and an empty attribute column, then the quadrant and the
        // per-mille power of each period in turn.
        text += entry.desc + QStringLiteral(";;");
        for (qsizetype k = 0; k < n; ++k)
            text += entry.quads[k] + u';' + QString::number(perMille(entry.pms[k])) + u';';
        text += kCrLf;
    }
    return encodeSingleByteText(text);
}

QByteArray dataSetFileBytes(const QStringList &names)
{
    // The data set file names the dynamics file on its "visu=" line, then lists the periods
    // numbered from 1, in the order given.
    QString text = QStringLiteral("[Jeu Tavirene Viewer]") + kCrLf;
    text += QStringLiteral("visu=") + safeFileNameComponent(QStringLiteral("VXV_") + dataSetField(names) + QStringLiteral(".csv")) + kCrLf;
    for (qsizetype k = 0; k < names.size(); ++k)
        text += QString::number(k + 1) + u'=' + names[k] + kCrLf;
    return encodeSingleByteText(text);
}

bool compileViewerDataSet(SqliteDatabase &database, const QString &folderClustering, const QStringList &names,
                          ProgressSink &progress, UserMessages &messages, const LogbookWriter &logbook, StagedFiles *staged)
{
    // A link needs two periods; a single period reaches here as its name given twice.
    if (names.size() < 2) {
        messages.message(UserMessages::Kind::Information, translateText(QStringLiteral("Au moins 2 fichiers doivent être sélectionnés")));
        return false;
    }
    progress.status(translateText(QStringLiteral("Création des liens inter-périodes...")));
    logbook(QStringLiteral("<h2>") + QString::number(names.size()) + translateText(QStringLiteral(" fichiers")) + QStringLiteral("</h2><ul>"));
    progress.stepStarted(QStringLiteral("ph1"));
    std::vector<PeriodTrends> periods;
    for (qsizetype k = 0; k < names.size(); ++k) {
        progress.status(translateText(QStringLiteral("Traitement fichier ")) + QString::number(k + 1));
        logbook(QStringLiteral("<li>") + names[k] + QStringLiteral("</li>"));
        // A period compiled with itself (a project of one analysed corpus) is read once.
        PeriodTrends trends = k > 0 && names[k] == names[k - 1] ? periods.back() : ClusteringStore(database, names[k]).readTrends();
        periods.push_back(std::move(trends));
        // Nothing is written before every period is read: a cancel keeps the previous data set.
        if (progress.cancelRequested()) {
            logbook(QStringLiteral("</ul>"));
            messages.message(UserMessages::Kind::Information, translateText(QStringLiteral("Opération annulée")));
            return false;
        }
    }
    logbook(QStringLiteral("</ul>"));
    progress.status(translateText(QStringLiteral("Fichiers traités")));
    progress.stepDone(QStringLiteral("ph1"));
    progress.stepStarted(QStringLiteral("ph2"));

    // The merge only starts once every period is read, after the last cancel check has passed.
    const MergedPeriods merged = mergePeriods(periods);
    logbook(QStringLiteral("<h2>") + translateText(QStringLiteral("Liens inter-périodes")) + QStringLiteral("</h2><ul>"));
    for (std::size_t k = 0; k < merged.links.size(); ++k)
        logbook(QStringLiteral("<li>") + translateText(QStringLiteral("périodes ")) + QString::number(k + 1) + QStringLiteral(" - ")
                + QString::number(k + 2) + QStringLiteral(" = ") + fixedNumber(merged.links[k], 4) + QStringLiteral("</li>"));
    logbook(QStringLiteral("</ul>"));
    // A zero norm is reported, yet the files are still written with a link of 0 for that pair of
    // periods.
    if (merged.zeroNorm)
        messages.message(UserMessages::Kind::Error, translateText(QStringLiteral("Erreur (norme d'une période). Modifiez vos paramètres.")));

    const DataSetFiles files = dataSetFiles(folderClustering, names);
    // With staging, each file goes to the path that `staged` gives for it; without, straight to
    // its final path.
    auto target = [staged](const QString &path) { return staged ? staged->stage(path) : path; };
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // Without its dynamics file a data set would show the trends of another compilation: both
    // are kept as they were when it cannot be written.
    if (!writeFile(target(files.dynamicsFile), dynamicsFileBytes(names, merged, now))) {
        messages.message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Impossible d'écrire %s"), files.dynamicsFile));
        return false;
    }

    logbook(QStringLiteral("<h2>Data Tavirene Viewer</h2>"));
    // The data set file is written only after the dynamics file, and its failure does not undo the
    // dynamics file already written.
    const bool written = writeFile(target(files.dataSetFile), dataSetFileBytes(names));
    logbook(QStringLiteral("<p>") + translateText(QStringLiteral("Fichier de données ")) + QStringLiteral("VXV_") + dataSetField(names)
            + QStringLiteral(".csv</p><ul>"));
    for (qsizetype k = 0; k < names.size(); ++k)
        logbook(QStringLiteral("<li>") + translateText(QStringLiteral("corpus ")) + QString::number(k + 1) + u'=' + names[k]
                + QStringLiteral("</li>"));
    logbook(QStringLiteral("</ul>"));
    if (!written)
        messages.message(UserMessages::Kind::Error, translateFormat(QStringLiteral("Impossible d'écrire %s"), files.dataSetFile));
    progress.status(translateText(QStringLiteral("Tavirene Process est achevé correctement")));
    progress.status(QString());
    progress.status(translateText(QStringLiteral("Examinez le résultat avec Tavirene Viewer")));
    progress.stepDone(QStringLiteral("ph2"));
    // The result is whether the data set file was written; the dynamics file has already been
    // checked.
    return written;
}

QStringList refreshPeriods(SqliteDatabase &database, const QString &folderClustering, ProgressSink &progress,
                           UserMessages &messages, const LogbookWriter &logbook, const QString &runIndexation,
                           StagedFiles *staged)
{
    progress.status(translateText(QStringLiteral("Création des liens inter-périodes...")));
    QStringList names = periodNames(folderClustering);
    // The indexation of the current run joins the list when no .dim file of it exists yet.
    if (!runIndexation.isEmpty() && !names.contains(runIndexation))
        names << runIndexation;
    // Only a project with exactly one period is compiled here, with that period given twice; with
    // several the names are only returned.
    if (names.size() == 1) {
        names << names.first();
        compileViewerDataSet(database, folderClustering, names, progress, messages, logbook, staged);
    }
    // For a single period the returned list holds that name twice.
    return names;
}

bool compilePeriods(const TProjet &project, const QStringList &names, ProgressSink &progress, UserMessages &messages)
{
    const QString folder = project.folderClustering;
    // Every name needs both its .clusters and its .dim file; one missing file stops the run before
    // the logbook or the database is opened.
    for (const QString &name : names)
        if (!QFileInfo::exists(folder + safeFileNameComponent(name + QStringLiteral(".clusters"))) || !QFileInfo::exists(folder + safeFileNameComponent(name + QStringLiteral(".dim")))) {
            messages.message(UserMessages::Kind::Error,
                             translateFormat(QStringLiteral("Il manque un ou des fichiers nécessaires dans %s"), folder));
            return false;
        }
    THTMLLogbook logbook(project.folderLog + QStringLiteral("logbook-process.html"), QStringLiteral("Tavirene Process logbook"),
                         QStringLiteral("Process - ") + translateText(QStringLiteral("Compilation corpus pour tendances")),
                         userFolder() + QStringLiteral("jquery.min.js"), userFolder() + QStringLiteral("styles.css"),
                         logbookHistoryMax(), languageCode());
    SqliteDatabase database = openDatabase(dbClustering, project);
    // No staging target is passed, so both files are written to their final paths in the
    // Clustering folder.
    const bool compiled = compileViewerDataSet(database, folder, names, progress, messages,
                                               [&](const QString &html) { logbook.add(html); });
    logbook.close();
    return compiled;
}
