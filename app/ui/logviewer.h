// The log viewer window: shows a project's HTML logbooks, titled "Logbook <path>". The
// history logbooks fold their entries with a script; here a click on an entry's arrows folds
// or unfolds it, and the newest entry starts unfolded.
#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

#include "app/iniposdim.h"

class QTextBrowser;

// The page of a history logbook as the viewer shows it: the entries not in `unfolded` lose
// their body, and each entry's fold link becomes "#fold:<entry id>". Other pages come back as
// they are. `entries`, when given, receives the entry ids in page order.
QString foldedLogbookHtml(const QString &page, const QSet<QString> &unfolded, QStringList *entries = nullptr);

class TFormLogViewer : public QWidget
{
    Q_OBJECT
public:
    explicit TFormLogViewer(QWidget *parent = nullptr);
    ~TFormLogViewer() override;

    // Loads the logbook (newest entry unfolded), titles the window and brings it to the front.
    // False when the file cannot be read.
    bool showLogbook(const QString &path);
    QString logbookPath() const { return m_path; }
    QTextBrowser *browser() const { return m_browser; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void render();
    void followLink(const QUrl &link);

    TIniPosDim m_windowState;
    QTextBrowser *m_browser;
    QString m_path;
    QString m_page;
    QSet<QString> m_unfolded;
    bool m_placed = false;
};
