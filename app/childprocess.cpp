/*
 * Runs a callback in a forked child and collects what it writes into a pipe, with
 * writeToDescriptor as the full-write loop that such callbacks can use. The parent reads until the
 * child closes its end, the poll times out, or the output would pass the limit. On the last two it
 * kills the child with SIGKILL. In every case after a successful fork it reaps the child with
 * waitpid. Only a normal exit sets finished and exitCode; a death by signal becomes an error
 * naming the signal.
 */
#include "app/childprocess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/vxglobal.h"

bool writeToDescriptor(int descriptor, const char *data, qint64 size)
{
    // write may store fewer bytes than asked, so the loop moves data forward and shrinks size
    // until nothing is left; a zero return counts as failure so the loop cannot spin forever.
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

ChildRun runInChildProcess(const std::function<int(int outputDescriptor)> &work, qint64 maxOutputBytes,
                           int silenceSeconds)
{
    ChildRun run;
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        run.error = QString::fromLocal8Bit(std::strerror(errno));
        return run;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        run.error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return run;
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::_exit(work(pipeEnds[1]));
    }
    ::close(pipeEnds[1]);

    char buffer[1 << 16];
    // read returns 0 only once every copy of the write end is closed, which is why the parent
    // dropped its own copy before this loop; the child's copy closes when it exits.
    for (;;) {
        pollfd waiting{pipeEnds[0], POLLIN, 0};
        // The timer restarts with each poll, so it limits the gap between chunks, not the whole
        // run: with 30 seconds, a child writing every 20 seconds is never stopped.
        const int ready = ::poll(&waiting, 1, silenceSeconds * 1000);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            run.error = translateFormat(QStringLiteral("aucune réponse depuis %s secondes"), QString::number(silenceSeconds));
            break;
        }
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;   // the child closed its end: it has ended
        // Checked before appending, so output never grows past the limit: with a limit of 100000,
        // 90000 bytes held and a 20000-byte chunk, the run stops and keeps only the 90000.
        if (run.output.size() + got > maxOutputBytes) {
            run.error = translateFormat(QStringLiteral("plus de %s octets lus"), QString::number(maxOutputBytes));
            break;
        }
        run.output.append(buffer, got);
    }
    ::close(pipeEnds[0]);
    if (!run.error.isEmpty())
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The earlier reason is returned as is, so the SIGKILL sent above is not reported as a crash.
    if (!run.error.isEmpty())
        return run;
    if (WIFEXITED(status)) {
        run.finished = true;
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        run.error = translateFormat(QStringLiteral("arrêt sur le signal %s (%s)"), QString::number(WTERMSIG(status)),
                                    QString::fromLocal8Bit(::strsignal(WTERMSIG(status))));
    }
    return run;
}
