// tavirene-batch report: the report of a study (the whole project, or one viewer data set) as
// an HTML page and a PDF file with their pictures and term lists, in the project's language.
#include <QDir>
#include <QFileInfo>

#include "app/feedback.h"
#include "cli/batchproject.h"
#include "cli/commandtable.h"
#include "cli/viewerbatch.h"
#include "viewer/studyreport.h"

namespace {

// DATASET is optional; without it the report covers the whole project.
const QString kReportUsage = QStringLiteral("report PROJECT [DATASET.tavviewer] --out DIR");

int report(const QStringList &words)
{
    const CliArgs args(words, {});
    const QString folder = args.value(QStringLiteral("out"));
    // One or two positional words and a non-empty --out are required.
    if (!args.error().isEmpty() || args.positional().isEmpty() || args.positional().size() > 2 || folder.isEmpty())
        return cliFail(QStringLiteral("usage: ") + kReportUsage);
    return runGuarded([&] {
        // Here the project is opened inside runGuarded, unlike the other commands; a missing
        // project still gives exit code 2.
        const auto project = projectNamed(args.positional(0));
        if (!project)
            return 2;
        QString dataSet;
        if (args.positional().size() == 2) {
            // An empty path from viewerDataSetPath gives exit code 2; an empty dataSet passed
            // below stands for the whole project.
            dataSet = viewerDataSetPath(*project, args.positional(1));
            if (dataSet.isEmpty())
                return 2;
        }
        // The project's language is applied before the report is written, so its texts come out in
        // that language.
        useProjectLanguage(*project);
        QString error;
        // A relative DIR is made absolute against the current working directory.
        const auto files = writeStudyReport(*project, dataSet, QDir(folder).absolutePath(), silentProgress(), &error);
        if (!files)
            return cliFail(error, 1);
        // The HTML and the PDF come first, then each attached file, one path per line.
        cliOut() << files->html << '\n' << files->pdf << '\n';
        for (const QString &attachment : files->attachments)
            cliOut() << attachment << '\n';
        cliOut().flush();
        return 0;
    });
}

} // namespace

void addReportCommands(CommandTable &table)
{
    table.insert(QStringLiteral("report"),
                 {kReportUsage + QStringLiteral("\n      the report of the study (default: every corpus, analysis and data set of the project)"
                                                "\n      as study-report.html and study-report.pdf in DIR, with the maps, the evolution figure,"
                                                "\n      the clusters table and the full term lists beside them"),
                  report});
}
