// One demo project and its viewer data set, made by tavirene-batch on the sample of the demo
// corpus and shared by every test of the suite; and running tavirene-batch from a test.
#pragma once

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>

#include "app/feedback.h"
#include "app/projet.h"
#include "app/sqlitedb.h"
#include "tests/support/testsupport.h"
#include "viewer/viewerdataset.h"

inline QString batchProgram()
{
    const QString given = QString::fromLocal8Bit(qgetenv("TAVIRENE_BATCH"));
    if (!given.isEmpty())
        return given;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../../cli/tavirene-batch");
}

// The exit code of tavirene-batch, -1 when it crashed or hung.
inline int batchExitCode(const QStringList &arguments)
{
    QProcess batch;
    batch.start(batchProgram(), arguments);
    if (!batch.waitForFinished(600000) || batch.exitStatus() != QProcess::NormalExit)
        return -1;
    return batch.exitCode();
}

inline bool runBatch(const QStringList &arguments)
{
    return batchExitCode(arguments) == 0;
}


// One demo project and its data set for the whole suite.
class DocumentsWindowsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        userDir = std::make_unique<ScopedUserDir>();
        if (!QFileInfo(batchProgram()).isExecutable())
            return;
        const QString root = userDir->path() + QStringLiteral("Demo");
        if (!runBatch({QStringLiteral("init")})
            || !runBatch({QStringLiteral("demo"), root, QStringLiteral("--corpus"),
                          fixturesFolder() + QStringLiteral("demo/changelog-sample.txt"), QStringLiteral("--min-occ"),
                          QStringLiteral("3"), QStringLiteral("--minoc"), QStringLiteral("2"),
                          QStringLiteral("--mincooc"), QStringLiteral("2")}))
            return;
        const std::optional<TProjet> found = findProject(QStringLiteral("Démo"));
        if (!found)
            return;
        project = *found;
        dataSet = std::make_unique<TViewerDataSet>();
        RecordedMessages messages;
        if (!dataSet->open(project, QStringLiteral("VXV_text.tavviewer"), messages, silentProgress()))
            dataSet.reset();
    }

    static void TearDownTestSuite()
    {
        dataSet.reset();
        userDir.reset();
    }

    void SetUp() override
    {
        // ctest builds tavirene-batch first and names it: a missing data set is a failure.
        ASSERT_TRUE(dataSet) << "no demo data set: " << batchProgram().toStdString() << " missing or the demo failed";
    }

    // The period and cluster with the most documents, so that the window has several groups.
    static std::pair<int, int> richCluster()
    {
        SqliteDatabase database = openDatabase(dbClustering, project);
        SqliteStatement select = database.prepare(QStringLiteral(
            "SELECT indexation,-cluster FROM documents WHERE cluster<0 ORDER BY document DESC LIMIT 1;"));
        if (!select.step())
            return {0, 1};
        const QString indexation = select.columnText(0);
        for (int p = 0; p < dataSet->periodCount(); ++p)
            if (dataSet->periods()[p].indexation == indexation)
                return {p, select.columnInt(1)};
        return {0, 1};
    }

    inline static std::unique_ptr<ScopedUserDir> userDir;
    inline static TProjet project;
    inline static std::unique_ptr<TViewerDataSet> dataSet;
};


