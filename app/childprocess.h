// Work that may crash run in a child process: a third-party parser fed a damaged file reads
// out of bounds or never ends, and the program must not end with it. The child's output comes
// back through a pipe; a crash, a long silence or too much output becomes an error message.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Writes all `size` bytes to the descriptor, retrying short writes; false on failure (errno set).
bool writeToDescriptor(int descriptor, const char *data, qint64 size);

struct ChildRun
{
    bool finished = false;   // the child ended by itself: exitCode and output are its own
    int exitCode = -1;
    QByteArray output;
    QString error;           // why it did not finish: a crash, a silence, too much output
};

// Forks; the child runs `work`, which writes its results to the descriptor it receives and
// returns the child's exit code, then ends at once (no exit handlers of the parent run there).
// The child is killed once it stays silent for `silenceSeconds` or writes more than
// `maxOutputBytes`.
ChildRun runInChildProcess(const std::function<int(int outputDescriptor)> &work, qint64 maxOutputBytes,
                           int silenceSeconds);
