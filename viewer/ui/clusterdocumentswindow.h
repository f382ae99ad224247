// The cluster documents window: the documents the clustering attached to one cluster of a
// period, as icons grouped by how many of the cluster's constructor terms they hold, and the
// text of the clicked document. Also the sub-corpus command of the same popup.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include "viewer/clusterdocuments.h"

class QLabel;
class QScrollArea;
class QTextEdit;
class TViewerDataSet;
struct TViewerPeriod;
class DocumentIconPane;

class TFormDocumentsCluster : public QWidget
{
    Q_OBJECT
public:
    explicit TFormDocumentsCluster(QWidget *parent = nullptr);

    // Fills and shows the window for cluster `clusterNumber` of period `period` (0-based) of
    // an open data set.
    void showClusterDocuments(const TProjet &project, const TViewerDataSet &dataSet, int period,
                              int clusterNumber);
    // The same from plain parts; `periodNumber` is 1-based as the caption shows it.
    void showClusterDocuments(int periodNumber, const ClusterPeriodSource &source,
                              const QStringList &terms, const QString &clusterName, int clusterNumber);
    // Shows document `document` (1-based in the period corpus) in the text pane.
    void showDocument(int document);

    // "Ecrire sous-corpus": asks in message boxes, writes with a busy cursor, flashes "Achevé.".
    static SubCorpusResult writeSubCorpus(QWidget *parent, const TProjet &project,
                                          const TViewerPeriod &period, int clusterNumber);

    const ClusterDocumentList &documentList() const { return m_list; }
    int shownDocument() const { return m_shownDocument; }
    QTextEdit *textPane() const { return m_text; }

private:
    ClusterPeriodSource m_source;
    ClusterDocumentList m_list;
    CorpusDocumentReader m_corpus;
    int m_shownDocument = 0;

    QLabel *m_corpusLine = nullptr;
    QLabel *m_termsLabel = nullptr;
    DocumentIconPane *m_icons = nullptr;
    QScrollArea *m_iconScroll = nullptr;
    QTextEdit *m_text = nullptr;
};
