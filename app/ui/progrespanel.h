// The progress panel of long operations: a progress bar over a keyed list of steps, each with
// a state icon (waiting, running, done) and a label. It is an engine ProgressSink, so a window
// lists its steps, hands the panel to the engine and sees the steps advance.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QWidget>

#include "app/feedback.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TProgres : public QWidget, public ProgressSink
{
    Q_OBJECT
public:
    enum State { Waiting = 0, Running = 1, Done = 2 };

    explicit TProgres(QWidget *parent = nullptr);

    // Removes every step, puts the bar back to 0 and clears the status line.
    void reset();
    void addStep(const QString &key, const QString &label, int state = Waiting);
    // A key that is not in the list is ignored.
    void setState(const QString &key, int state);
    void setStateAndLabel(const QString &key, const QString &label, int state);

    QStringList keys() const;
    // -1 for a key that is not in the list.
    int state(const QString &key) const;
    QString label(const QString &key) const;
    QString statusText() const;
    QProgressBar *bar() const { return m_bar; }
    // Shown only while an operation runs on a worker thread (see BackgroundRun).
    QPushButton *cancelButton() const { return m_cancel; }

    // The engine side. Without a maximum from the engine the bar counts the steps done; a
    // status line given while a step runs also becomes that step's label, so the label of a
    // finished step tells its result ("%d descripteurs").
    void setMaximum(qint64 maximum) override;
    void setPosition(qint64 position) override;
    void stepStarted(const QString &key) override;
    void stepDone(const QString &key) override;
    void status(const QString &text) override;

signals:
    void statusChanged(const QString &text);

private:
    QTreeWidgetItem *item(const QString &key) const;
    void showStepCount();
    // Lets the window repaint during an operation that runs on the interface thread.
    void repaintNow();

    QProgressBar *m_bar;
    QTreeWidget *m_steps;
    QLabel *m_status;
    QPushButton *m_cancel;
    QString m_running;          // the step the engine runs now
    bool m_engineMaximum = false;
    QElapsedTimer m_sinceRepaint;
};

// The progress window of a module's long operations: the panel in a small dialog without window
// buttons, centred on the screen and kept in front while the work runs. It steps aside while a
// message or a question of that work is on screen (see TMessagesOverProgress), so it never
// hides them, and it closes when the work ends.
class TProgressWindow : public QDialog
{
    Q_OBJECT
public:
    TProgressWindow(const QString &defaultTitle, QWidget *owner);

    TProgres *panel() const { return m_panel; }
    // Empties the panel, takes the title, shows the window and the wait cursor.
    void start(const QString &title);
    // Closes the window and puts the default title and the cursor back.
    void finish();
    bool isRunning() const { return m_running; }

private:
    TProgres *m_panel;
    QString m_defaultTitle;
    bool m_running = false;
};

// While alive, the progress window is off the screen (when it was on it), and back afterwards:
// what is shown meanwhile (a message box, a dialog) is not hidden behind it.
class TProgressAside
{
public:
    explicit TProgressAside(QWidget *progressWindow);
    ~TProgressAside();
    TProgressAside(const TProgressAside &) = delete;
    TProgressAside &operator=(const TProgressAside &) = delete;

private:
    QWidget *m_window;
    bool m_wasShown;
};

// Messages and questions passed on to `inner` with the progress window put aside meanwhile.
class TMessagesOverProgress : public UserMessages
{
public:
    TMessagesOverProgress(UserMessages &inner, QWidget *progressWindow) : m_inner(inner), m_window(progressWindow) {}
    void message(Kind kind, const QString &text) override
    {
        TProgressAside aside(m_window);
        m_inner.message(kind, text);
    }
    bool ask(const QString &question, bool defaultAnswer) override
    {
        TProgressAside aside(m_window);
        return m_inner.ask(question, defaultAnswer);
    }
    Answer askYesNoCancel(const QString &question, Answer defaultAnswer) override
    {
        TProgressAside aside(m_window);
        return m_inner.askYesNoCancel(question, defaultAnswer);
    }

private:
    UserMessages &m_inner;
    QWidget *m_window;
};
