// The workbench page of the Extract window: the work list "Lexique extrait", the search list
// and the report tree "Lexique de report" side by side, the keyed actions on them, the search
// box, the group editor and note dialogs, and the save. Every change goes through the
// workbench model (TWorkbench); the page only shows it and passes the user's choices on.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "extract/termlists.h"
#include "extract/workbench.h"

class ProgressSink;
class QAbstractItemView;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class TBulkPanel;
class TFormAnnotateCombinaisons;
class TGroupListModel;
class UserMessages;

class TWorkbenchPage : public QWidget
{
    Q_OBJECT
public:
    // Where a keyed action comes from.
    enum class Source { Work, Search, Report };

    TWorkbenchPage(UserMessages &messages, QWidget *parent = nullptr);
    ~TWorkbenchPage() override;

    // Shows a workbench opened beforehand (TWorkbench::open, on a worker thread say) in place
    // of the lists on show, dropping their unsaved changes. `logFolder` receives the logbook of
    // a report list import.
    void showWorkbench(TWorkbench &&opened, const QString &logFolder);
    bool isOpen() const { return m_open; }
    // Before the lists are left (a reload, another corpus, the window closing): unsaved changes
    // are offered with Yes (saved), No (dropped: the workbench closes) and Cancel. False when
    // the user stays where he was: Cancel, or a save that failed.
    bool offerToSave();
    // Empties the lists without a question.
    void closeWorkbench();
    // Where the file dialogs start (the project's corpus folder).
    void setDialogFolder(const QString &folder) { m_dialogFolder = folder; }
    // The corpus whose candidates are on show (the combinations window works on it).
    void setCorpusPath(const QString &path) { m_corpusPath = path; }
    // Shows which field finds the documents of a group.
    void setRetrievalField(const QString &field);
    // Writes the key assignments and the list font to the settings file.
    void storeSettings();

    TWorkbench &bench() { return m_bench; }
    const TWorkbenchSettings &settings() const { return m_settings; }

    // What the action's key does, on the selection of the list or tree it comes from.
    void runAction(TWorkAction action, Source source);
    // The engine rows selected in the work or search list.
    QList<int> selectedRows(Source source) const;
    void selectRows(Source source, const QList<int> &engineRows);
    // The report entry or synonym selected in the tree (invalid when none).
    TReportNode selectedReportNode() const;
    void selectReportNode(TReportNode node);

    bool save();
    // How the page runs its long work, the lexicons' save: by default here and now. The window
    // gives a runner that runs it on a worker thread with its progress window and keeps its
    // other work waiting; the page takes no input meanwhile, its lists being read.
    using LongWork = std::function<bool(ProgressSink &, UserMessages &)>;
    using LongWorkRunner = std::function<bool(const QString &title, const LongWork &work)>;
    void setLongWorkRunner(LongWorkRunner runner) { m_runLongWork = std::move(runner); }
    void search(const QString &text);
    void setSearchMode(TSearchMode mode);
    void setFilter(TWorkFilter filter);
    void newPreferentialTerm(const QString &typed);
    void showWholeReport();
    // The list imports once the file and its encoding are chosen ("importe liste" and the report
    // list of the report toolbar); false when nothing was imported.
    bool importList(const QString &path, bool reportList, TListEncoding encoding);
    // The exports of the "lex. report" menu, to a file of the lexicon folder or to the clipboard.
    void exportLexicon(TLexiconExport kind, bool toClipboard);

    QTableView *workView() const { return m_workView; }
    QTableView *searchView() const { return m_searchView; }
    QTreeWidget *reportTree() const { return m_reportTree; }
    QComboBox *searchBox() const { return m_searchBox; }
    QPushButton *saveButton() const { return m_save; }
    // The bulk panel, shown and hidden by the "tri en masse" button.
    TBulkPanel *bulkPanel() const { return m_bulk; }
    // The combinations button: the combinations window on the corpus (nullptr when the corpus
    // is not annotated).
    TFormAnnotateCombinaisons *showCombinations();
    QString workTitle() const;
    QString filterLabel() const;
    QString searchLabel() const;
    QString reportLabel() const;
    QString retrievalLabel() const;

signals:
    // The back-to-documents key on a group.
    void documentsRequested(const TGroupe &group);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createToolbar();
    QWidget *createWorkPane();
    QWidget *createSearchPane();
    QWidget *createReportPane();
    QTableView *createListView(TGroupListModel *model);
    void showContextMenu(Source source, const QPoint &position);
    void editGroup(Source source);
    void annotateGroup(Source source);
    void askNewPreferentialTerm();
    void chooseListToImport(bool reportList);
    void chooseKeys();
    void chooseFont();
    void applyFont();
    void showStatus();
    // After every change: the lists, the tree and the captions again.
    void refresh();
    void fillReportTree();
    void applyReportSearch(const TReportSearch &shown);
    QTreeWidgetItem *reportItem(TReportNode node) const;
    void updateLegend();
    TWorkbench::List listOf(Source source) const;

    UserMessages &m_messages;
    LongWorkRunner m_runLongWork;
    TWorkbench m_bench;
    TWorkbenchSettings m_settings;
    bool m_open = false;
    QString m_logFolder;
    QString m_dialogFolder;
    QString m_corpusPath;
    TWorkFilter m_filter = TWorkFilter::Tous;
    bool m_reportFiltered = false;

    QLabel *m_legend = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_workTitle = nullptr;
    TGroupListModel *m_workModel = nullptr;
    QTableView *m_workView = nullptr;
    QComboBox *m_filterBox = nullptr;
    QLabel *m_filterLabel = nullptr;
    QComboBox *m_searchBox = nullptr;
    QButtonGroup *m_searchModes = nullptr;
    QLabel *m_searchLabel = nullptr;
    TGroupListModel *m_searchModel = nullptr;
    QTableView *m_searchView = nullptr;
    QLabel *m_reportLabel = nullptr;
    QTreeWidget *m_reportTree = nullptr;
    QPushButton *m_refreshReport = nullptr;
    QLabel *m_retrieval = nullptr;
    TBulkPanel *m_bulk = nullptr;
};
