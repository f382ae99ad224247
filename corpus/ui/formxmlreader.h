// The corpus reader window: any corpus XML file of a project looked through document by
// document (one grid row per document and field, each document read when it shows), its
// metadata, a search of its fields that goes on from where the last hit was, and its export
// as a corpus, a tab-delimited text or a tagged text, whole or with chosen fields.
#pragma once

#include <QMainWindow>
#include <memory>

#include "app/iniposdim.h"
#include "corpus/corpusreader.h"
#include "corpus/xmldocvx.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTableView;
class CorpusRowsModel;
class UserMessages;

class TFormXMLReader : public QMainWindow
{
    Q_OBJECT
public:
    // Messages and questions go to `messages` (message boxes over the window when none is given).
    explicit TFormXMLReader(UserMessages *messages = nullptr, QWidget *parent = nullptr);
    ~TFormXMLReader() override;

    // Loads the corpus and shows the window (modal over the program). False, with the message
    // given, for a path that is not ".xml" or a file that is no corpus.
    bool openCorpus(const QString &path);
    // Releases the corpus: the grid empties and the menus are disabled.
    void closeCorpus();
    bool hasCorpus() const { return !m_path.isEmpty(); }
    QString corpusPath() const { return m_path; }
    int documentCount() const { return m_documentCount; }

    // The "Info" box's text, and the box.
    QString infoText() const;
    void showInfo();

    // Search panel: shown (position back to the start) or hidden.
    void showSearchPanel(bool visible);
    // Searches the text of the search box from the current position; the outcome's lines go
    // to the result list and a hit is selected in the grid.
    CorpusSearchStep searchNext();
    void setSearchText(const QString &text);
    void setMatchCase(bool matchCase);
    CorpusSearchPosition searchPosition() const { return m_position; }

    // The export dialog, then the target's save dialog, then exportTo.
    void exportWithDialogs();
    // Exports the checked fields (corpus order) into `target`: the corpus is released while it
    // is written, then loaded again. Returns the number of documents exported, or -1.
    int exportTo(const QStringList &fields, CorpusExportFormat format, const QString &target);

    // Controls that the tests and the program reach.
    QTableView *grid() const { return m_grid; }
    QListWidget *resultList() const { return m_results; }
    QPushButton *searchButton() const { return m_searchButton; }
    QWidget *searchPanel() const { return m_searchPanel; }
    QAction *exportAction() const { return m_exportAction; }
    QString statusPanel(int index) const;

signals:
    // An export wrote a corpus XML file (the dashboard lists its XML corpora again).
    void corpusWritten(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *createSearchPanel();
    bool load(const QString &path);
    void setMenusEnabled(bool enabled);
    void updateSearchButton();
    void fitVisibleRows();

    UserMessages *m_messages;
    std::unique_ptr<UserMessages> m_ownMessages;
    TIniPosDim m_windowState;
    bool m_placed = false;
    bool m_busy = false;

    TXMLdocvx m_doc;
    QString m_path;
    int m_documentCount = 0;
    CorpusSearchPosition m_position;
    bool m_stopSearch = false;

    CorpusRowsModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_infoAction = nullptr;
    QAction *m_searchAction = nullptr;
    QWidget *m_searchPanel = nullptr;
    QListWidget *m_results = nullptr;
    QLineEdit *m_searchText = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QPushButton *m_searchButton = nullptr;
    QPushButton *m_stopButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_statusPanels[4] = {};
};
