// The progress panel of long operations: a progress bar over a keyed list of steps, each with
// a state icon (waiting, running, done) and a label. It is an engine ProgressSink, so a window
// lists its steps, hands the panel to the engine and sees the steps advance.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include "app/feedback.h"

class QLabel;
class QProgressBar;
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
    QString m_running;          // the step the engine runs now
    bool m_engineMaximum = false;
    QElapsedTimer m_sinceRepaint;
};
