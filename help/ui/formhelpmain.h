// The Help window: the contents and the keyword index with its search box on the left, the
// help page on the right. The main program drives it through THelpServer's messages.
#pragma once

#include <QWidget>

#include "help/helpfiles.h"
#include "help/helpserver.h"

class QLabel;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class THelpView;

class TFormHelpMain : public QWidget
{
    Q_OBJECT
public:
    // `allowWebView` false keeps the plain view even where the web engine could start.
    explicit TFormHelpMain(bool allowWebView = true, QWidget *parent = nullptr);

    // Takes the Help window's socket; false when another Help already serves this user folder.
    bool listen();

    // The actions of the messages.
    void setLanguage(const QString &code);
    // A chapter opened from the keyword index is remembered as -chapter.
    void openChapter(int chapter, bool fromKeywords = false);
    int currentChapter() const { return m_currentChapter; }

    QTreeWidget *contentsTree() const { return m_contents; }
    QTreeWidget *keywordTree() const { return m_keywords; }
    QTabWidget *tabs() const { return m_tabs; }
    QLineEdit *searchText() const { return m_searchText; }
    QToolButton *searchButton() const { return m_searchButton; }
    THelpView *view() const { return m_view; }

signals:
    // The main program asked Help to end; the window has closed and saved its place.
    void quitRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void handleMessage(quint32 code, const QString &text);
    void bringToFront();
    void fillTree(QTreeWidget *tree, const QList<THelpEntry> &entries, bool keywords);
    void contentsClicked(QTreeWidgetItem *item);
    void keywordClicked(QTreeWidgetItem *item);
    void runSearch();
    void showInContents(int chapter);
    void followedToChapter(int chapter);
    // The web engine failed: the same page in the plain view.
    void usePlainView();
    void place();

    THelpServer m_server;
    QSplitter *m_splitter;
    QTabWidget *m_tabs;
    QTreeWidget *m_contents;
    QTreeWidget *m_keywords;
    QLineEdit *m_searchText;
    QToolButton *m_searchButton;
    QLabel *m_footer;
    THelpView *m_view;   // a child widget
    QString m_language = QStringLiteral("fr");
    int m_currentChapter = 0;
    bool m_placed = false;
};
