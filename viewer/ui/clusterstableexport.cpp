/*
 * Exports the clusters table of the open data set. When no path is given, a save dialog proposes a
 * CSV name built from the project and the data set's file name, and choosing another type in the
 * dialog renames the typed file to that type's extension. The extension of the chosen path is then
 * mapped to a format, and the indexation of every period is passed to readClustersTable. The rows
 * are written, and either the path written or the reason for the failure goes to the given
 * UserMessages.
 */
#include "viewer/ui/clusterstableexport.h"

#include <QFileDialog>
#include <QFileInfo>

#include "app/feedback.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "viewer/clusterstable.h"
#include "viewer/viewerdataset.h"

namespace {

// The extension of the type chosen in the dialog's list.
QString suffixOfFilter(const QString &filter)
{
    // Any filter that names neither "*.xlsx" nor "*.ods" falls back to csv.
    if (filter.contains(QLatin1String("*.xlsx")))
        return QStringLiteral("xlsx");
    if (filter.contains(QLatin1String("*.ods")))
        return QStringLiteral("ods");
    return QStringLiteral("csv");
}

// The save dialog: choosing a type gives the name typed so far that type's extension, so the
// file written is of the type chosen. Empty when cancelled.
QString askClustersTablePath(QWidget *parent, const QString &proposed)
{
    QFileDialog dialog(parent, translateText(QStringLiteral("Exporter le tableau des clusters")), proposed,
                       translateText(QStringLiteral("Tableau CSV (*.csv);;Classeur xlsx (*.xlsx);;Classeur ods (*.ods)")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // Keeps the base name typed so far: "report.csv" becomes "report.ods" when the ods type is
    // picked. completeBaseName drops only the last extension, so "a.b.csv" keeps "a.b".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString &filter) {
        const QString suffix = suffixOfFilter(filter);
        dialog.setDefaultSuffix(suffix);
        const QString typed = dialog.selectedFiles().value(0);
        if (!typed.isEmpty())
            dialog.selectFile(QFileInfo(typed).completeBaseName() + u'.' + suffix);
    });
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

QString exportViewerClustersTable(QWidget *parent, const TProjet &project, const TViewerDataSet &dataSet,
                                  UserMessages &messages, QString path)
{
    if (!dataSet.isOpen())
        return {};
    if (path.isEmpty()) {
        path = askClustersTablePath(parent, clustersTablePath(project, QFileInfo(dataSet.dataSetFileName()).completeBaseName(),
                                                               ClustersTableFormat::Csv));
        if (path.isEmpty())
            return {};
    }
    // An unknown extension gives an empty optional.
    const std::optional<ClustersTableFormat> format = clustersTableFormatOf(path);
    QStringList periods;
    for (const TViewerPeriod &period : dataSet.periods())
        periods << period.indexation;
    QString error;
    const auto rows = readClustersTable(project, periods, &error);
    // Without a format, `error` may not have been filled, so the user is told the file cannot be
    // created. Otherwise the read or write error text is shown.
    if (!format || !rows || !writeClustersTable(*rows, path, *format, &error)) {
        messages.message(UserMessages::Kind::Error,
                         format ? error : translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s"), path));
        return {};
    }
    messages.message(UserMessages::Kind::Information, translateFormat(QStringLiteral("Tableau des clusters écrit : %s"), path));
    return path;
}
