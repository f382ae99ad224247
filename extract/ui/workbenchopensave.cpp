// The workbench page's lists coming and going: a workbench opened beforehand shown, the unsaved
// changes offered before the lists are left, the lists emptied, and the save.
#include "extract/ui/workbenchpage.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTableView>

#include "app/feedback.h"
#include "app/ui/translateform.h"
#include "app/vxglobal.h"
#include "extract/ui/bulkpanel.h"

// Takes over a workbench opened elsewhere and resets the page's view state: no report filtering,
// no bulk undo, empty search text, the first filter, and no sort indicator. One refresh then shows
// all of it.
void TWorkbenchPage::showWorkbench(TWorkbench &&opened, const QString &logFolder)
{
    m_logFolder = logFolder;
    m_bench = std::move(opened);
    m_open = true;
    m_reportFiltered = false;
    m_bulk->forgetUndo();
    m_searchBox->setEditText(QString());
    m_filter = TWorkFilter::Tous;
    m_filterBox->setCurrentIndex(0);
    m_workView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    refresh();
}

// True when the caller may leave the lists: nothing open, nothing modified, a successful save, or
// a No, which also closes the workbench. Cancel and a failed save give false.
bool TWorkbenchPage::offerToSave()
{
    if (!m_open || !m_bench.isModified())
        return true;
    const QString question = translateText(QStringLiteral("Les dictionnaires ont été modifiés. Voulez-vous les sauvegarder ?"));
    switch (m_messages.askYesNoCancel(question, UserMessages::Answer::Yes)) {
    case UserMessages::Answer::Yes:
        return save();
    case UserMessages::Answer::No:
        closeWorkbench();
        return true;
    case UserMessages::Answer::Cancel:
        break;
    }
    return false;
}

void TWorkbenchPage::closeWorkbench()
{
    if (!m_open)
        return;
    // An empty workbench replaces the lists, and the refresh then draws the emptied views.
    m_bench = TWorkbench();
    m_bulk->forgetUndo();
    m_open = false;
    m_reportFiltered = false;
    refresh();
}

bool TWorkbenchPage::save()
{
    if (!m_open)
        return false;
    // Hundreds of thousands of candidates take a moment to write.
    const LongWork write = [this](ProgressSink &, UserMessages &messages) { return m_bench.save(messages); };
    bool saved = false;
    // With a long-work runner the page is disabled while it writes, and the scope guard enables it
    // again even if the runner throws; without one the write runs here with silent progress.
    if (m_runLongWork) {
        setEnabled(false);
        const auto enableAgain = qScopeGuard([this] { setEnabled(true); });
        saved = m_runLongWork(translated(u"Sauvegarder les lexiques"), write);
    } else {
        saved = write(silentProgress(), m_messages);
    }
    // The bulk undo is dropped only after a successful write, so after a failed save it is still
    // there.
    if (saved)
        m_bulk->forgetUndo();
    refresh();
    return saved;
}
