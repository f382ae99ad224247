// The documents page of the viewer: the list of every descriptor of the project ("Lexique
// complet", a ">>" after the words that belong to a cluster of some period) with its search
// box, the results of the query panel's search per period, the text of one result with the
// query words highlighted, and the basket where the user keeps documents.
#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/feedback.h"
#include "app/projet.h"
#include "viewer/documentquery.h"

class CorpusDocumentReader;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTextEdit;
class QueryPanel;
class TViewerDataSet;

// One period of the data set as the documents page needs it.
struct DocumentsPagePeriod
{
    QString indexation;        // corpus × field
    QString corpusName;
    QString fieldName;
    QString corpusFile;        // full path
    QStringList clusterWords;  // sorted words of the period's clusters (no ";")
};

class DocumentsPage : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentsPage(QWidget *parent = nullptr);
    ~DocumentsPage() override;

    // Fills the page from an opened data set (its periods and documentsPageDescriptors()).
    void loadDataSet(const TProjet &project, const TViewerDataSet &dataSet);
    // The same from plain parts: the project, the periods and the descriptor list items.
    void loadPeriods(const TProjet &project, const QList<DocumentsPagePeriod> &periods,
                     const QStringList &descriptorItems);
    // Empties the lists, the results and the text pane.
    void reset();

    // The query panel whose search this page runs and to which a double-click sends a word;
    // the page also gives it the period check boxes.
    void setQueryPanel(QueryPanel *panel);
    // Runs the query panel's query over the checked periods and shows the results.
    void runQuery();

    // Browsing: the period (0-based) whose results are shown, and result `position` of it.
    void choosePeriod(int period);
    void showResult(int position);
    // Basket: the file the store commands append to ("" for none).
    void setBasketFile(const QString &fileName);
    QString basketFile() const { return m_basketFile; }
    bool storeCurrentDocument();
    bool storeAllDocuments();

    // Where the page's warnings and information go; message boxes unless set (null: back to them).
    void setMessages(UserMessages *messages);

    // Each press: 11, 12, 13, 9, 10, 11... (from 10).
    void nextFontSize();
    int fontSize() const { return m_fontSize; }

    const QueryResults &results() const { return m_results; }
    QTextEdit *textPane() const { return m_text; }
    QListWidget *descriptorList() const { return m_descriptors; }

signals:
    // The main form shows the documents page (a search found documents).
    void documentsPageRequested();
    // The descriptor list's popup: show period `period` (0-based) with the cluster of `word`.
    void periodMapRequested(int period, const QString &word);

private:
    void buildDescriptorPanel(QWidget *panel);
    void buildDocumentPanel(QWidget *panel);
    void searchDescriptors(const QString &text);
    void showDescriptorMenu(const QPoint &position);
    void showTextMenu(const QPoint &position);
    void createBasket();
    void openBasket();
    void highlight(const QStringList &words);
    ResultDocument resultDocument(int period, int position) const;
    int checkedPeriod() const;
    void applyFont();
    void tell(UserMessages::Kind kind, const QString &french);
    // The corpus of a period, indexed at its first use.
    CorpusDocumentReader &corpusOf(int period);

    std::unique_ptr<UserMessages> m_boxMessages;
    UserMessages *m_messages = nullptr;
    TProjet m_project;
    QList<DocumentsPagePeriod> m_periods;
    std::vector<std::unique_ptr<CorpusDocumentReader>> m_corpora;   // one per period
    QueryPanel *m_queryPanel = nullptr;

    QLabel *m_lexiconLabel = nullptr;
    QListWidget *m_descriptors = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_searchCount = nullptr;

    QWidget *m_periodRows = nullptr;
    QList<QRadioButton *> m_periodRadios;
    QList<QLabel *> m_periodCounts;
    QLabel *m_resultLine = nullptr;
    QLabel *m_documentLine = nullptr;
    QTextEdit *m_text = nullptr;
    QScrollBar *m_browse = nullptr;
    QPushButton *m_fontButton = nullptr;
    QCheckBox *m_showQuery = nullptr;
    QLabel *m_basketLine = nullptr;

    QueryResults m_results;
    std::vector<QStringList> m_queryGroups;
    std::vector<QStringList> m_highlightGroups;
    int m_browsedPeriod = -1;
    QString m_basketFile;
    QFont m_documentFont;   // "Doc Font" of the settings; its size follows the size button
    int m_fontSize = 10;
};
