#include "viewer/ui/clusterstableexport.h"

#include <QFileDialog>
#include <QFileInfo>

#include "app/feedback.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "viewer/clusterstable.h"
#include "viewer/viewerdataset.h"

QString exportViewerClustersTable(QWidget *parent, const TProjet &project, const TViewerDataSet &dataSet,
                                  UserMessages &messages, QString path)
{
    if (!dataSet.isOpen())
        return {};
    if (path.isEmpty()) {
        const QString proposed = clustersTablePath(project, QFileInfo(dataSet.dataSetFileName()).completeBaseName(),
                                                   ClustersTableFormat::Csv);
        QString filter;
        path = QFileDialog::getSaveFileName(parent, translateText(QStringLiteral("Exporter le tableau des clusters")), proposed,
                                            translateText(QStringLiteral("Tableau CSV (*.csv);;Classeur xlsx (*.xlsx);;Classeur ods (*.ods)")),
                                            &filter);
        if (path.isEmpty())
            return {};
        // A name typed without a known extension takes the chosen filter's.
        if (!clustersTableFormatOf(path))
            path += filter.contains(QLatin1String("xlsx")) ? QStringLiteral(".xlsx")
                    : filter.contains(QLatin1String("ods")) ? QStringLiteral(".ods")
                                                              : QStringLiteral(".csv");
    }
    const std::optional<ClustersTableFormat> format = clustersTableFormatOf(path);
    QStringList periods;
    for (const TViewerPeriod &period : dataSet.periods())
        periods << period.indexation;
    QString error;
    const auto rows = readClustersTable(project, periods, &error);
    if (!format || !rows || !writeClustersTable(*rows, path, *format, &error)) {
        messages.message(UserMessages::Kind::Error,
                         format ? error : translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s"), path));
        return {};
    }
    messages.message(UserMessages::Kind::Information, translateFormat(QStringLiteral("Tableau des clusters écrit : %s"), path));
    return path;
}
