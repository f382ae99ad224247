// The dashboard's study report: written in the project's language (English for the demo) while
// the interface speaks French, which it speaks again afterwards, also when the report fails.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/vxglobal.h"
#include "viewer/studyreport.h"
#include "viewer/ui/studyreportaction.h"
#include "viewer/ui/tests/demodataset.h"

TEST_F(DocumentsWindowsTest, StudyReportSpeaksTheProjectLanguageAndTheInterfaceKeepsItsOwn)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile blocker(folder.filePath(QStringLiteral("taken")));   // a file where the report folder should go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setLanguageFlag(0);
    loadTranslationTable();
    const QString dataSet = project.folderClustering + QStringLiteral("VXV_text.tavviewer");

    RecordedMessages messages;
    const QString page = writeStudyReportFromWindow(nullptr, project, dataSet, messages, folder.filePath(QStringLiteral("report")));
    ASSERT_FALSE(page.isEmpty()) << messages.texts.join(u'\n').toStdString();
    const QString html = QString::fromUtf8(readWholeFile(page));
    EXPECT_TRUE(html.contains(QStringLiteral("<h2>Methods</h2>")));
    EXPECT_TRUE(html.contains(QStringLiteral("The processing was done with Tavirene")));
    EXPECT_EQ(languageFlag(), 0);
    EXPECT_EQ(translationValue(QStringLiteral("Méthodes")), QStringLiteral("Méthodes"));

    const QString failed = writeStudyReportFromWindow(nullptr, project, dataSet, messages, blocker.fileName());
    EXPECT_TRUE(failed.isEmpty());
    ASSERT_FALSE(messages.kinds.isEmpty());
    EXPECT_EQ(messages.kinds.last(), UserMessages::Kind::Error);
    EXPECT_EQ(languageFlag(), 0);
    EXPECT_EQ(translationValue(QStringLiteral("Méthodes")), QStringLiteral("Méthodes"));
}
