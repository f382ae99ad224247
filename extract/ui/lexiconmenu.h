// The workbench's ways into the lexicon window: the "lexiques..." button of its tool bar with
// its menu, and the report lexicon check in a window of its own (the integrity button of the
// report tree).
#pragma once

#include <QDialog>
#include <functional>

#include "extract/groupstore.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TWorkbenchPage;
class UserMessages;

// The "lexiques..." button: the validated, seen, report and period lexicons of the workbench's
// lexicon folder, and "status" (`showStatus`). Nothing happens while the workbench is closed.
QPushButton *createLexiconMenuButton(TWorkbenchPage &page, UserMessages &messages, std::function<void()> showStatus,
                                     QWidget *parent);

// "Vérification de l’'intégrité du lexique de report": the check of the report tree as held in
// memory, with a progress bar over its comparisons.
class TReportIntegrityWindow : public QDialog
{
public:
    TReportIntegrityWindow(const TLexiqueReport &report, QWidget *parent = nullptr);
    // Runs the check into the text area.
    void run();
    QString text() const;
    QProgressBar *progressBar() const { return m_bar; }

private:
    const TLexiqueReport &m_report;
    QProgressBar *m_bar;
    QPlainTextEdit *m_text;
};

// Runs the check and shows the window modally.
void showReportIntegrity(const TLexiqueReport &report, QWidget *parent);
