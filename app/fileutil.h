// Small file helpers shared by the engines: every rewritten file goes through a temporary
// file and a rename, so a crash or a full disk never leaves half a file in place, and every
// failure keeps the system's reason ("No space left on device") for the message.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

// A file written through a temporary file beside it and renamed into place by commit().
// A bare QSaveFile commits a cut file when the disk fills up (a short write, or a buffered
// write that fails when the file is closed, goes unnoticed); this writer checks every write,
// syncs before the rename and keeps the first failure's reason. After a failure every call
// returns false and the previous file stays as it was.
class AtomicFileWriter
{
public:
    explicit AtomicFileWriter(const QString &fileName);
    ~AtomicFileWriter();   // without commit(), the temporary file is removed
    AtomicFileWriter(const AtomicFileWriter &) = delete;
    AtomicFileWriter &operator=(const AtomicFileWriter &) = delete;

    bool open();
    bool write(QByteArrayView bytes);
    // Puts everything written on the disk, so that commit() has nothing left to do but the
    // rename: a run that writes several files and a database can make sure all of them will go
    // through before it replaces any. commit() does it when not done.
    bool flushToDisk();
    bool commit();
    QString fileName() const { return m_fileName; }
    // The system's reason for the first failure; empty while all went well.
    QString errorString() const { return m_error; }

private:
    bool flushBuffer();
    bool fail(const QString &reason);

    QString m_fileName;
    QSaveFile m_file;
    QByteArray m_buffer;
    QString m_error;
    bool m_flushed = false;
};

// Writes `bytes` to `fileName` atomically; false (the old file intact and the system's reason
// in `error`) on failure.
bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, QString *error = nullptr);
// Copies `source` over `target` atomically; false when the source cannot be read or the
// target cannot be written.
bool copyFileReplacing(const QString &source, const QString &target, QString *error = nullptr);
// The whole content of a file, or an empty array when it cannot be read.
QByteArray readFileBytes(const QString &fileName);
// `path` with a final '/' added when missing (an empty path stays empty).
QString withTrailingSlash(const QString &path);

// A name from data (a field, a corpus, a cluster, a project) made fit to be one file name
// inside a folder: path separators and control characters become "_", and a name of dots
// only (".", "..") or an empty one becomes underscores, so that it can never lead a file out
// of its folder. Every other character stays, so the files of ordinary names keep their names.
QString safeFileNameComponent(const QString &name);

// A field of a comma-separated line: as it is, or between double quotes (inner quotes
// doubled) when it holds a comma, a quote or a line break. UTF-8.
QByteArray csvField(const QString &text);
