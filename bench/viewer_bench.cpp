// Viewer benchmark: on a data set built by viewer_dataset.sh, the wall time of opening it in the
// Viewer window (everything the window does before the user can work), of redrawing a period's
// strategic diagram and its internal-link map, and of sorting and filtering the trends page.
// Prints one "name value unit" line per figure (the best of REPEAT runs for the short ones).
//   viewer_bench PROJECT_NAME DATASET_FILE [REPEAT]
// TAVIRENE_USER_DIR must be the user folder where the project is registered.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/feedback.h"
#include "app/projet.h"
#include "viewer/ui/mainformviewer.h"
#include "viewer/ui/evolutionpage.h"
#include "viewer/ui/mapviews.h"
#include "viewer/ui/trendspage.h"
#include "viewer/ui/viewerchild.h"

namespace {

// The data set's messages go to the terminal.
class PrintedMessages : public UserMessages
{
public:
    void message(Kind, const QString &text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

double bestMilliseconds(int repeat, const std::function<void()> &work)
{
    double best = 1e300;
    for (int k = 0; k < repeat; ++k) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    return best;
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s %.2f %s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: viewer_bench PROJECT_NAME DATASET_FILE [REPEAT]\n");
        return 2;
    }
    const int repeat = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const std::optional<TProjet> project = findProject(QString::fromLocal8Bit(argv[1]));
    if (!project) {
        std::fprintf(stderr, "viewer_bench: no project %s\n", argv[1]);
        return 1;
    }
    PrintedMessages messages;
    TMainFormViewer viewer(nullptr, &messages);
    viewer.resize(1280, 900);
    viewer.show();

    QElapsedTimer clock;
    clock.start();
    viewer.openDataSet(*project, QString::fromLocal8Bit(argv[2]));
    QCoreApplication::processEvents();
    print("open", clock.nsecsElapsed() / 1e9, "s");
    if (viewer.periodWindows().isEmpty()) {
        std::fprintf(stderr, "viewer_bench: the data set did not open\n");
        return 1;
    }

    // The period with the most clusters, its window at a common size.
    TFormViewerChild *window = viewer.periodWindows().first();
    for (TFormViewerChild *candidate : viewer.periodWindows())
        if (candidate->period().clusterCount() > window->period().clusterCount())
            window = candidate;
    viewer.showPeriodWindow(window->periodNumber());
    window->resize(1000, 700);
    QCoreApplication::processEvents();
    print("clusters", window->period().clusterCount(), "in the period drawn");
    // A redraw draws the map into the view's picture, which paints show.
    print("map_redraw", bestMilliseconds(repeat, [&] {
              window->diagram()->redraw();
              window->diagram()->repaint();
          }),
          "ms");
    int cluster = 0;
    print("cluster_select", bestMilliseconds(repeat, [&] {
              cluster = cluster % window->period().clusterCount() + 1;
              window->selectCluster(cluster);
              window->upperMap()->grab();
          }),
          "ms");

    // The evolution page reads the clusters of every period when it is first shown.
    clock.restart();
    viewer.pages()->setCurrentWidget(viewer.evolutionPage());
    QCoreApplication::processEvents();
    print("evolution_show", clock.nsecsElapsed() / 1e9, "s");

    TrendsPage *trends = viewer.trendsPage();
    viewer.pages()->setCurrentWidget(trends);
    QCoreApplication::processEvents();
    auto *grid = trends->findChild<QTableView *>(QStringLiteral("trendList"));
    print("trend_descriptors", trends->listedCount(), "listed");
    print("trends_sort", bestMilliseconds(repeat, [&] {
              emit grid->horizontalHeader()->sectionClicked(1);
              QCoreApplication::processEvents();
          }),
          "ms");
    const char *filters[] = {"emergentTerms", "stableTerms", "decliningTerms", "fluctuatingTerms", "allTerms"};
    double worstFilter = 0;
    for (const char *filter : filters) {
        auto *button = trends->findChild<QToolButton *>(QLatin1String(filter));
        worstFilter = std::max(worstFilter, bestMilliseconds(repeat, [&] {
                                   button->click();
                                   QCoreApplication::processEvents();
                               }));
    }
    print("trends_filter", worstFilter, "ms");
    return 0;
}
