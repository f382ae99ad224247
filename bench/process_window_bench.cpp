// Process window responsiveness: the longest wait of the window's event loop (offscreen) while
// a real co-word run works, on each corpus given, with the settings bench/run gives the process
// command (expert mode, minoc 2, mincooc 2, mindesc 3, maxdesc 10). The wait is measured as the
// window tests measure it; showing the results once the run's steps are done is left out.
// Prints "run CORPUS gap_ms G run_s S ui_cpu_s C reopen_gap_ms R" per corpus (C: the CPU time
// the interface thread itself used during the run; R: the longest wait while the window opens
// the analysed corpus again and reads its results), then "idle_gap_ms M": what an idle event
// loop beside one busy thread waits on this machine now, the delay the system alone adds.
//   process_window_bench PROJECT_NAME FIELD CORPUS.xml...
// TAVIRENE_USER_DIR must be the user folder where the project is registered; the corpora are
// files of the project's CorpusXML folder.
#include <QApplication>
#include <QElapsedTimer>
#include <QSlider>
#include <cstdio>
#include <sys/resource.h>

#include "app/projet.h"
#include "app/ui/progrespanel.h"
#include "app/ui/tests/eventloopgap.h"
#include "bench/benchsupport.h"
#include "process/ui/mainformprocess.h"

namespace {

using S = TMainFormProcess::Slider;

// CPU seconds used so far by the calling thread: a long wait with little of it is the system
// giving the interface thread no processor rather than the window working.
double threadCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void applyBenchSettings(TMainFormProcess &window)
{
    window.setMode(ProcessMode::Expert);
    // The maximum first: the minimum never goes above it.
    window.slider(S::MaxTerms)->setValue(10);
    window.slider(S::MinTerms)->setValue(3);
    window.slider(S::MinOccurrences)->setValue(2);
    window.slider(S::MinCooccurrences)->setValue(2);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: process_window_bench PROJECT_NAME FIELD CORPUS.xml...\n");
        return 2;
    }
    const std::optional<TProjet> project = findProject(QString::fromLocal8Bit(argv[1]));
    if (!project) {
        std::fprintf(stderr, "process_window_bench: no project %s\n", argv[1]);
        return 1;
    }
    setCurrentProject(project);
    QuietMessages messages;
    TMainFormProcess window(&messages);
    window.show();
    for (int a = 3; a < argc; ++a) {
        const QString corpus = QString::fromLocal8Bit(argv[a]);
        if (!window.openCorpus(*project, project->folderCorpusXML + corpus)
            || !window.chooseField(QString::fromLocal8Bit(argv[2]))) {
            std::fprintf(stderr, "process_window_bench: cannot open %s on field %s\n", argv[a], argv[2]);
            return 1;
        }
        applyBenchSettings(window);
        int code = -1;
        QElapsedTimer clock;
        clock.start();
        const double cpuBefore = threadCpuSeconds();
        const qint64 gap = longestTickGap([&] { code = window.run(); }, [&] {
            return window.runProgress()->state(QStringLiteral("repo")) != TProgres::Done;
        });
        if (code != 0) {
            std::fprintf(stderr, "process_window_bench: the run of %s ended with code %d\n", argv[a], code);
            return 1;
        }
        const double runSeconds = clock.nsecsElapsed() / 1e9;
        const double uiCpuSeconds = threadCpuSeconds() - cpuBefore;
        // Opening the corpus again reads the results just written (descriptors and pairs).
        const qint64 reopenGap = longestTickGap([&] { window.openCorpus(*project, project->folderCorpusXML + corpus); });
        std::printf("run %s gap_ms %lld run_s %.2f ui_cpu_s %.2f reopen_gap_ms %lld\n", argv[a], gap, runSeconds,
                    uiCpuSeconds, reopenGap);
        std::fflush(stdout);
    }
    std::printf("idle_gap_ms %lld\n", idleLoopGapBesideBusyThread());
    return 0;
}
