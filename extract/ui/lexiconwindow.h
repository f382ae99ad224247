// The lexicon window: one lexicon of the project at a time, on the page of its kind. The
// validated, seen and period groups are shown read only with their table export; the report
// lexicon with its integrity report; the language lexicon and the stop-word lists can be
// searched, edited and saved. Opened modally from the workbench and the Extract window.
#pragma once

#include <QDialog>
#include <optional>

#include "extract/groupstore.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTreeWidget;
class TGroupTableModel;
class TLanguageLexiconPage;
class TStopWordPage;
class UserMessages;

// The lexicons the window can show.
enum class TShownLexicon { Validated, Seen, Report, Period, Language, StopWords1, StopWords2 };

class TFormAnnotateAfficheLexiques : public QDialog
{
    Q_OBJECT
public:
    enum Page { GroupPage, ReportPage, LanguagePage, StopWordPage };

    explicit TFormAnnotateAfficheLexiques(UserMessages &messages, QWidget *parent = nullptr);
    ~TFormAnnotateAfficheLexiques() override;

    // The groups of one type of the lexicon table (V, U, or C with the corpus key of a period);
    // false after a database error was shown.
    bool showGroups(const QString &lexiconFolder, TShownLexicon which, const QString &corpusKey = QString());
    // A copy of the report tree, with its integrity report run at once.
    void showReport(const TLexiqueReport &report);
    // False when the file was refused (its error box was shown).
    bool showLanguageLexicon(const QString &path);
    // `list` is 1 or 2.
    bool showStopWords(const QString &path, int list);

    Page currentPage() const;
    QString pageTitle() const;
    // The panels of the status line joined by " | ".
    QString statusText() const;

    // Group page
    QTableView *groupView() const { return m_groupView; }
    const QList<TGroupe> &groups() const;
    void sortGroups(int column);
    QComboBox *exportFormat() const { return m_exportFormat; }
    // The export button: the table to the lexicon folder in the chosen format; the path written,
    // or an empty text after an error.
    QString exportGroups();
    QString exportStatus() const;

    // Report page
    QTreeWidget *reportTree() const { return m_reportTree; }
    QString reportCheckText() const;

    TLanguageLexiconPage *languagePage() const { return m_languagePage; }
    TStopWordPage *stopWordPage() const { return m_stopWordPage; }

private:
    QWidget *createGroupPage();
    QWidget *createReportPage();
    void showPage(Page page, const QString &title);
    void setStatus(const QStringList &panels);

    UserMessages &m_messages;
    QLabel *m_title = nullptr;
    QStackedWidget *m_pages = nullptr;
    QList<QLabel *> m_statusPanels;
    QWidget *m_statusLine = nullptr;

    QString m_lexiconFolder;
    QString m_corpusKey;
    QString m_exportName;
    TGroupTableModel *m_groupModel = nullptr;
    QTableView *m_groupView = nullptr;
    QComboBox *m_exportFormat = nullptr;
    QLabel *m_exportStatus = nullptr;
    int m_sortColumn = -1;
    bool m_sortAscending = false;

    QTreeWidget *m_reportTree = nullptr;
    QPlainTextEdit *m_reportCheck = nullptr;

    TLanguageLexiconPage *m_languagePage = nullptr;
    TStopWordPage *m_stopWordPage = nullptr;
};

// The corpus of a period lexicon: a list of the corpus keys, none selected; nullopt on Cancel.
std::optional<QString> choosePeriodCorpus(const QStringList &corpusKeys, QWidget *parent);

// Opens the window modally on one lexicon of the project's lexicon folder and releases it when
// it closes; a period lexicon is chosen among the corpora of `corpusFolder` first. `report` is
// the workbench's report tree as held in memory (for TShownLexicon::Report).
void showLexiconWindow(TShownLexicon which, const QString &lexiconFolder, const QString &corpusFolder,
                       UserMessages &messages, QWidget *parent, const TLexiqueReport &report = {});
