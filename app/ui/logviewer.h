// The log viewer window: shows a project's HTML logbooks, titled "Logbook <path>". The
// history logbooks fold their entries with a script; here a click on an entry's arrows folds
// or unfolds it, and the newest entry starts unfolded. Links stay in the program: a link to
// another page opens it here, a link to a folder lists the folder here, a text file is shown
// as it is, and any other link only shows where it leads.
#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

#include "app/iniposdim.h"

class QLabel;
class QTextBrowser;

// The page of a history logbook as the viewer shows it: the entries not in `unfolded` lose
// their body, and each entry's fold link becomes "#fold:<entry id>". Other pages come back as
// they are. `entries`, when given, receives the entry ids in page order.
QString foldedLogbookHtml(const QString &page, const QSet<QString> &unfolded, QStringList *entries = nullptr);

// The page that lists a folder's entries, each a link (sub-folders first, then files).
QString folderListingHtml(const QString &folder);

class TFormLogViewer : public QWidget
{
    Q_OBJECT
public:
    explicit TFormLogViewer(QWidget *parent = nullptr);
    ~TFormLogViewer() override;

    // Loads the logbook (newest entry unfolded), titles the window and brings it to the front.
    // False when the file cannot be read.
    bool showLogbook(const QString &path);
    // Lists the folder's entries in the window; false when it is not a folder.
    bool showFolder(const QString &folder);
    // Shows a plain text file (.txt, .csv, .tsv, .md up to 2 MB); false for any other file.
    bool showTextFile(const QString &path);
    QString logbookPath() const { return m_path; }
    QTextBrowser *browser() const { return m_browser; }
    // Where the last link that could not be shown here leads (hidden when none).
    QLabel *linkTarget() const { return m_linkTarget; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void render();
    void followLink(const QUrl &link);
    void showPage(const QString &path, const QString &title);
    void showLinkTarget(const QString &target);

    TIniPosDim m_windowState;
    QTextBrowser *m_browser;
    QLabel *m_linkTarget;
    QString m_path;
    QString m_page;
    QSet<QString> m_unfolded;
    bool m_placed = false;
};

// The program's one log viewer window, made on first use; every window shows its logbooks
// there. False, with nothing shown, when the logbook cannot be read.
TFormLogViewer *logViewerWindow();
bool showLogbookWindow(const QString &path);

