// The "graph" page of the Process window: the corpus, the field whose clusters are exported and
// the related field, the choice of one of the three exports (pairs, cluster-field relation,
// flat strategic diagram) with its filter dialog, and the list of the files written.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "app/projet.h"
#include "process/graphexport.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class UserMessages;

class GraphExportPage : public QWidget
{
    Q_OBJECT
public:
    enum Export { PairsExport, FieldsExport, DiagramExport, ExportCount };

    GraphExportPage(UserMessages &messages, QWidget *parent = nullptr);

    // Reads the corpus (its first documents in the grid) and fills the two field choices; false,
    // with the warning given, when the corpus cannot be read.
    bool showCorpus(const TProjet &project, const QString &corpusPath);
    // The export button: the checks, the chosen export with its dialog, the result text. True
    // when files were written.
    bool exportGraph();

    // The filter dialogs, replaceable by the tests: nothing when the user cancels.
    using PairChooser = std::function<std::optional<std::vector<GraphPair>>(const std::vector<GraphPair> &)>;
    using PieceChooser = std::function<std::optional<QSet<QString>>(const FieldRelation &)>;
    void setChoosers(PairChooser pairs, PieceChooser pieces);

    // Controls that the tests and the window reach.
    QComboBox *clusterFieldChoice() const { return m_clusterField; }
    QComboBox *relatedFieldChoice() const { return m_relatedField; }
    QRadioButton *exportButton(Export which) const { return m_exports[which]; }
    QRadioButton *externalLinksButton(ExternalLinks which) const { return m_external[int(which)]; }
    QPushButton *goButton() const { return m_go; }
    QTableView *corpusGrid() const { return m_grid; }
    QString resultText() const;
    QString corpusCaption() const;

signals:
    // Export files were written (the dashboard lists them again).
    void filesWritten();

private:
    void clusterFieldChanged();
    void exportChosen();
    std::optional<GraphFiles> runExport(Export which, const GraphIndexation &indexation, QString *title);
    // Calls `work` on a worker thread with the wait cursor and returns its result: on a large
    // analysis the files take seconds to read and write, and the window goes on repainting.
    template <typename Work>
    auto offThread(Work work) -> decltype(work());

    UserMessages &m_messages;
    TProjet m_project;
    QString m_corpusPath;
    QStringList m_indexFields;
    PairChooser m_choosePairs;
    PieceChooser m_choosePieces;

    QLabel *m_corpusCaption = nullptr;
    QTableView *m_grid = nullptr;
    QComboBox *m_clusterField = nullptr;
    QLabel *m_relatedCaption = nullptr;
    QComboBox *m_relatedField = nullptr;
    QRadioButton *m_exports[ExportCount] = {};
    QRadioButton *m_external[2] = {};
    QPushButton *m_go = nullptr;
    QPlainTextEdit *m_result = nullptr;
};
