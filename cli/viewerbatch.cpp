/*
 * Checks and settings shared by the commands that draw a viewer data set. positiveOption reads one
 * optional non-negative integer into a caller's default, useProjectLanguage sets the language of
 * the drawn texts, and viewerDataSetPath resolves the data set file. viewerDataSetPath reports
 * each refusal through cliFail before it returns an empty path, so callers only test for
 * emptiness.
 */
#include "cli/viewerbatch.h"

#include <QFileInfo>

#include "app/dashboard.h"
#include "app/vxglobal.h"
#include "cli/batchproject.h"

// 0 passes, so callers needing a minimum check it themselves. Text such as "12x" fails toInt, and
// any refusal leaves *value untouched.
bool positiveOption(const CliArgs &args, const QString &name, int *value)
{
    if (!args.has(name))
        return true;
    bool ok = false;
    const int given = args.value(name).toInt(&ok);
    if (!ok || given < 0)
        return false;
    *value = given;
    return true;
}

void useProjectLanguage(const TProjet &project)
{
    setLanguageFlag(languageFlagFromSetting(project.langue));
    // Any std::exception from loading the table resets the flag to 0 instead of leaving the
    // project's flag set without its table.
    try {
        loadTranslationTable();
    } catch (const std::exception &) {
        setLanguageFlag(0);
    }
}

QString viewerDataSetPath(const TProjet &project, const QString &given)
{
    QString dataSet = given;
    if (dataSet.isEmpty()) {
        const QList<FileEntry> dataSets = listViewerDataSets(project);
        if (dataSets.isEmpty()) {
            cliFail(QStringLiteral("no viewer data set in %1").arg(project.folderClustering));
            return {};
        }
        // Without a name, the first entry of listViewerDataSets is taken.
        dataSet = dataSets.first().name;
    }
    // A relative name is resolved in the project's clustering folder before the existence check.
    dataSet = projectFilePath(project.folderClustering, dataSet);
    if (!QFileInfo::exists(dataSet)) {
        cliFail(QStringLiteral("no viewer data set %1").arg(dataSet));
        return {};
    }
    // Opening the database would create an empty one and draw a map without names.
    const QString database = databaseFileName(dbClustering, project);
    if (!QFileInfo::exists(database)) {
        cliFail(QStringLiteral("no clustering database %1: run process first").arg(database));
        return {};
    }
    return dataSet;
}
