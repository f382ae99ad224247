/*
 * Measures how stable the clusters of one indexation are and shows the result as a table. The
 * constructor builds the controls and reads the indexation's run record: it shows the analysis
 * settings, and enables the start button only when that record exists. measure reads the record
 * again and disables the settings boxes. It then runs the measurement and the file write through a
 * BackgroundRun, which uses the stop button and this dialog as its progress sink. Afterwards it
 * reports any error and rebuilds the table. m_running blocks a second start and turns closing into
 * a stop.
 */
#include "process/ui/stabilitydialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/ui/backgroundrun.h"
#include "app/ui/helpclient.h"
#include "app/vxglobal.h"
#include "process/clusterresults.h"
#include "process/clusterstability.h"
#include "process/processrun.h"
#include "process/runrecord.h"

namespace {

// Rounds a share to whole percents: 0.754 gives 75.4, which is shown as "75 %".
QString percent(double share)
{
    return QString::number(qRound(share * 100)) + QStringLiteral(" %");
}

} // namespace

StabilityDialog::StabilityDialog(const TProjet &project, const QString &corpusPath, const QString &field,
                                 UserMessages *messages, QWidget *parent)
    : QDialog(parent), m_project(project), m_corpusPath(corpusPath), m_field(field), m_messages(messages)
{
    setHelpTopic(this, 412);   // how stable the clusters are
    setWindowTitle(translateText(QStringLiteral("Stabilité des clusters")) + QStringLiteral(" – ")
                   + indexationName(corpusPath, field));
    // The box keeps the number of draws between 10 and 10000, so measure never asks for fewer than
    // 10.
    m_replicates = new QSpinBox;
    m_replicates->setRange(10, 10000);
    m_replicates->setValue(100);
    m_seed = new QSpinBox;
    m_seed->setRange(1, 1000000);
    m_seed->setValue(1);
    for (QSpinBox *box : {m_replicates, m_seed})
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 40);
    m_settingsLabel = new QLabel;
    m_settingsLabel->setWordWrap(true);
    m_start = new QPushButton(translateText(QStringLiteral("Lancer")));
    m_stop = new QPushButton(translateText(QStringLiteral("Arrêter")));
    m_stop->hide();   // shown while the draws run
    m_progress = new QProgressBar;
    // The six columns match, in order, the six cells that showTable builds for each row.
    m_table = new QTableWidget(0, 6);
    m_table->setHorizontalHeaderLabels({ translateText(QStringLiteral("Cluster")), translateText(QStringLiteral("Nom")),
                                         translateText(QStringLiteral("Documents")), translateText(QStringLiteral("Reformé")),
                                         translateText(QStringLiteral("Jaccard moyen")),
                                         translateText(QStringLiteral("Même quadrant")) });
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Only the name column stretches; the numeric columns keep their default width.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    auto *form = new QFormLayout;
    form->addRow(translateText(QStringLiteral("Tirages :")), m_replicates);
    form->addRow(translateText(QStringLiteral("Graine :")), m_seed);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(m_start);
    buttons->addWidget(m_stop);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(translateText(QStringLiteral(
        "Les documents sont tirés à nouveau avec remise ; l'analyse est refaite sur chaque tirage avec les mêmes réglages. "
        "Un cluster est reformé quand un cluster du tirage partage au moins la moitié de ses termes (indice de Jaccard)."))));
    // Item 0 is the explanatory label added just above, and no pointer to it is kept, so it gets
    // word wrap through its property.
    layout->itemAt(0)->widget()->setProperty("wordWrap", true);
    layout->addLayout(form);
    layout->addWidget(m_settingsLabel);
    layout->addLayout(buttons);
    layout->addWidget(m_table, 1);
    layout->addWidget(close);
    resize(720, 520);

    // measure's bool result is dropped here; the signal only starts the draws.
    connect(m_start, &QPushButton::clicked, this, &StabilityDialog::measure);
    connect(close, &QDialogButtonBox::rejected, this, &StabilityDialog::reject);

    // No run record means the settings of the analysis are unknown, so the draws could not repeat
    // it with the same settings.
    const auto record = readRunRecord(runRecordFileName(project, indexationName(corpusPath, field)));
    m_settingsLabel->setText(record ? translateFormat(QStringLiteral("Réglages de l'analyse : mode %s, fréquence min %d, co-occurrence min %d, taille des clusters %d à %d"),
                                                      processModeName(record->settings.mode), record->settings.minoc,
                                                      record->settings.mincooc, record->settings.mindesc, record->settings.maxdesc)
                                    : translateText(QStringLiteral("Relancez l'analyse : ses réglages ne sont pas connus.")));
    // measure checks the record again, because the file can change between opening the dialog and
    // pressing start.
    m_start->setEnabled(record.has_value());
    // Shows a table kept by an earlier measurement, if its file exists.
    showTable();
}

void StabilityDialog::setMaximum(qint64 maximum)
{
    // Called through ProgressSink while the draws run; the bar takes the range as an int.
    m_progress->setMaximum(int(maximum));
}

void StabilityDialog::setPosition(qint64 position)
{
    m_progress->setValue(int(position));
}

void StabilityDialog::reject()
{
    // The draws work for this dialog: it is only left once they have stopped.
    if (m_running) {
        // The stop click asks the running draws to end; the dialog stays open until a later close
        // finds m_running false.
        m_stop->click();
        return;
    }
    QDialog::reject();
}

bool StabilityDialog::measure()
{
    const auto record = readRunRecord(runRecordFileName(m_project, indexationName(m_corpusPath, m_field)));
    // Returns at once when the record is gone or draws are already under way, so two runs never
    // overlap.
    if (!record || m_running)
        return false;
    setRunning(true);
    QString error;
    bool kept = false;
    {
        // The BackgroundRun lives only inside this block, so it is gone before the error is shown
        // and the controls are enabled again.
        BackgroundRun background(*this, *m_stop, *m_messages);
        // Both settings are read here, on the interface thread, before the worker starts; the
        // lambda only uses these copies.
        const int replicates = m_replicates->value();
        const quint64 seed = quint64(m_seed->value());
        // kept is true only when the measurement produced a table and that table was written; the
        // lambda fills error by reference on failure.
        kept = background.run([&](ProgressSink &progress, UserMessages &) {
            const auto table = measureIndexationStability(m_project, m_corpusPath, m_field, record->settings, replicates,
                                                          seed, progress, &error);
            // The && skips the write when no table was produced, so a failed measurement leaves
            // the earlier file in place.
            return table && writeStabilityFile(stabilityFileName(m_project, indexationName(m_corpusPath, m_field)),
                                               *table, &error);
        });
    }
    // A stop leaves error empty, so no message is shown; only a failure with a text reports it.
    if (!kept && !error.isEmpty())
        m_messages->message(UserMessages::Kind::Error, error);
    setRunning(false);
    if (!kept)
        m_progress->reset();
    // Runs in both cases: after a failure the table shows whatever stability file was already
    // kept.
    showTable();
    return kept;
}

void StabilityDialog::setRunning(bool running)
{
    // The settings of draws under way cannot change: the boxes wait for the next start.
    m_running = running;
    // The list is spelled out as QWidget pointers because the button and the spin boxes have
    // different types.
    for (QWidget *control : std::initializer_list<QWidget *>{m_start, m_replicates, m_seed})
        control->setEnabled(!running);
}

void StabilityDialog::showTable()
{
    const QString indexation = indexationName(m_corpusPath, m_field);
    const auto stability = readStabilityFile(stabilityFileName(m_project, indexation));
    const auto clusters = clusterSummaries(m_project, indexation);
    // The rows are cleared first, so a missing stability file or missing cluster summaries leave
    // an empty table.
    m_table->setRowCount(0);
    if (!stability || !clusters)
        return;
    for (const ClusterStability &row : stability->clusters) {
        // Cluster numbers start at 1. A row numbered outside 1 to the number of summaries is
        // skipped; for example, cluster 3 reads element 2.
        if (row.cluster < 1 || row.cluster > int(clusters->size()))
            continue;
        const ClusterSummary &cluster = (*clusters)[row.cluster - 1];
        const int r = m_table->rowCount();
        m_table->insertRow(r);
        // The name column shows only the cluster's first term; value(0) gives an empty string when
        // the cluster has no terms.
        const QStringList cells { QString::number(row.cluster), cluster.terms.value(0), QString::number(cluster.documents),
                                  percent(row.reformedShare), QString::number(row.meanJaccard, 'f', 2),
                                  percent(row.sameQuadrantShare) };
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Every column except the name is right-aligned.
            if (c != 1)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Every cell of a cluster reformed in fewer draws than kStableShare turns dark red, so
            // the whole row stands out.
            if (row.reformedShare < kStableShare)
                item->setForeground(Qt::darkRed);
            m_table->setItem(r, c, item);
        }
    }
}
