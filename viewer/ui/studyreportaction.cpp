#include "viewer/ui/studyreportaction.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QScopeGuard>

#include "app/feedback.h"
#include "app/projet.h"
#include "app/vxglobal.h"
#include "viewer/studyreport.h"

namespace {

// The translation table of a language; the French texts stay when it cannot be read.
void useLanguage(int flag)
{
    setLanguageFlag(flag);
    try {
        loadTranslationTable();
    } catch (const std::exception &) {
        setLanguageFlag(0);
    }
}

} // namespace

QString writeStudyReportFromWindow(QWidget *parent, const TProjet &project, const QString &dataSetPath,
                                   UserMessages &messages, QString folder)
{
    if (folder.isEmpty()) {
        folder = QFileDialog::getExistingDirectory(parent, translateText(QStringLiteral("Dossier du rapport d'étude")),
                                                   project.folderRoot);
        if (folder.isEmpty())
            return QString();
    }
    QString error;
    std::optional<StudyReportFiles> files;
    {
        // The report is a text of the project, written in its language whatever the interface speaks.
        const int interfaceLanguage = languageFlag();
        const auto restore = qScopeGuard([interfaceLanguage] { useLanguage(interfaceLanguage); });
        useLanguage(languageFlagFromSetting(project.langue));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        files = writeStudyReport(project, dataSetPath, folder, silentProgress(), &error);
        QApplication::restoreOverrideCursor();
    }
    if (!files) {
        messages.message(UserMessages::Kind::Error, error);
        return QString();
    }
    return files->html;
}
