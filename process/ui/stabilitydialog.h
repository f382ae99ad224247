// How stable the clusters of an analysis are: the documents drawn again many times, each
// cluster's share of draws where it forms again, with progress and a stop; the draws run on a
// worker thread while the dialog goes on repainting. The table is kept beside the results,
// where the Viewer shows it.
#pragma once

#include <QDialog>

#include "app/feedback.h"
#include "app/projet.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

class StabilityDialog : public QDialog, public ProgressSink
{
    Q_OBJECT

public:
    StabilityDialog(const TProjet &project, const QString &corpusPath, const QString &field, UserMessages *messages,
                    QWidget *parent = nullptr);

    // Draws, fills the table and keeps it; false when stopped or failed.
    bool measure();
    QTableWidget *table() const { return m_table; }
    QSpinBox *replicatesBox() const { return m_replicates; }
    QPushButton *stopButton() const { return m_stop; }

    // The draws' progress, on the interface thread (they run on a worker).
    void setMaximum(qint64 maximum) override;
    void setPosition(qint64 position) override;

protected:
    void reject() override;

private:
    void setRunning(bool running);
    void showTable();

    TProjet m_project;
    QString m_corpusPath;
    QString m_field;
    UserMessages *m_messages = nullptr;
    QSpinBox *m_replicates = nullptr;
    QSpinBox *m_seed = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_settingsLabel = nullptr;
    QTableWidget *m_table = nullptr;
    bool m_running = false;
};
