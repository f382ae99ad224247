// The dashboard's project archives: the export of the selected project into a ZIP file and the
// import of such a file as a new project, with their progress on the selection page's bar.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QProgressBar>
#include <QTabWidget>

#include "app/archive.h"
#include "app/feedback.h"
#include "app/ui/browsefolder.h"
#include "app/ui/formprojet.h"
#include "app/ui/translateform.h"
#include "app/vxglobal.h"

namespace {

// The progress of an archive export or import on the selection page's bar.
class BarProgress : public ProgressSink
{
public:
    // The bar starts at 0 of 0..100 and is shown; the destructor hides it again when the caller's
    // scope ends.
    explicit BarProgress(QProgressBar *bar) : m_bar(bar)
    {
        m_bar->setRange(0, 100);
        m_bar->setValue(0);
        m_bar->show();
    }
    ~BarProgress() override { m_bar->hide(); }
    // The clamp to at least 1 keeps the division in setPosition away from zero; if setMaximum is
    // never called, the default of 100 reads positions as percentages.
    void setMaximum(qint64 maximum) override { m_maximum = qMax<qint64>(1, maximum); }
    void setPosition(qint64 position) override
    {
        // Multiplication comes before division, in 64 bits: with maximum 2500, position 1000 gives
        // 1000 * 100 / 2500 = 40.
        m_bar->setValue(int(position * 100 / m_maximum));
        // Repaints the bar during the synchronous export or import without handling clicks or keys
        // that could start something else.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QProgressBar *m_bar;
    qint64 m_maximum = 100;
};

} // namespace

void TFormProjet::chooseExportArchive()
{
    const std::optional<TProjet> project = selectedProject();
    if (!project)
        return;
    // The dialog proposes the project's name in the user's home folder.
    QString proposed = project->nom + QStringLiteral(".zip");
    // Slashes become underscores so the name is not read as sub-folders: a project "a/b" proposes
    // "a_b.zip".
    proposed.replace(u'/', u'_').replace(u'\\', u'_');
    const QString name = QFileDialog::getSaveFileName(this, translateFormat(QStringLiteral("Exporter le projet \"%s\""), project->nom),
                                                      QDir::home().filePath(proposed), translated(u"Archive ZIP (*.zip)"));
    if (!name.isEmpty())
        exportSelectedProject(name);
}

void TFormProjet::chooseImportArchive()
{
    const QString archive = QFileDialog::getOpenFileName(this, translateText(QStringLiteral("Importer un projet Tavirene")),
                                                         QString(), translated(u"Archive ZIP (*.zip)"));
    if (archive.isEmpty())
        return;
    TBrowseFolder picker;
    picker.Title = translateText(QStringLiteral("Importer un projet Tavirene"));
    // The destination is picked after the archive; cancelling either dialog imports nothing.
    if (picker.Execute(this))
        importArchive(archive, picker.SelectedDirectory);
}

void TFormProjet::exportSelectedProject(const QString &archiveName)
{
    const std::optional<TProjet> project = selectedProject();
    if (!project)
        return;
    ArchiveExport result;
    {
        // The inner scope hides the bar and restores the cursor before the failure or success
        // message appears.
        BarProgress progress(m_archiveProgress);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        result = exportProject(*project, archiveName, progress);
        QApplication::restoreOverrideCursor();
    }
    if (!result.ok)
        fail(result.error);
    else
        inform(translateFormat(QStringLiteral("Le projet \"%s\" a été exporté dans le fichier %s"), project->nom,
                               QDir::toNativeSeparators(result.archivePath)));
}

void TFormProjet::importArchive(const QString &archivePath, const QString &destination)
{
    ArchiveImport result;
    {
        BarProgress progress(m_archiveProgress);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        result = importProject(archivePath, destination, progress, *m_messages);
        QApplication::restoreOverrideCursor();
    }
    if (!result.ok)
        fail(result.error);
    // The page switch and reload happen after a failed import too; only a successful one selects
    // the new project.
    m_pages->setCurrentWidget(m_selectionPage);
    reloadProjects();
    if (result.ok)
        selectProject(result.project.nom);
}
