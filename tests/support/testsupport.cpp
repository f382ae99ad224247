/*
 * Test helpers that change process-wide state for the life of an object and put it back in the
 * destructor. ScopedUserDir points TAVIRENE_USER_DIR at a fresh temporary folder, and
 * ScopedFileSizeLimit lowers the soft RLIMIT_FSIZE. The file helpers record failures with gtest's
 * ADD_FAILURE and let the test go on.
 */
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/resource.h>

ScopedUserDir::ScopedUserDir()
    : m_previous(qgetenv("TAVIRENE_USER_DIR")), m_hadPrevious(qEnvironmentVariableIsSet("TAVIRENE_USER_DIR"))
{
    qputenv("TAVIRENE_USER_DIR", path().toUtf8());
}

ScopedUserDir::~ScopedUserDir()
{
    if (m_hadPrevious)
        qputenv("TAVIRENE_USER_DIR", m_previous);
    else
        qunsetenv("TAVIRENE_USER_DIR");
}

QString ScopedUserDir::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QByteArray readWholeFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot read " << fileName.toStdString();
    return file.readAll();
}

void writeWholeFile(const QString &fileName, const QByteArray &bytes)
{
    // Missing parent folders are created first, so a test can write to a path whose folders do not
    // exist yet.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "cannot write " << fileName.toStdString();
}

QString fixturesFolder()
{
    return QStringLiteral(TAVIRENE_SOURCE_DIR "/tests/fixtures/");
}

ScopedFileSizeLimit::ScopedFileSizeLimit(long long bytes)
{
    // Without this the kernel kills the process at the first write past the limit.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is replaced and the hard limit is left as it was, so the destructor can
    // raise the soft limit back to the saved value.
    m_previousSoft = static_cast<long long>(limit.rlim_cur);
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_previousSoft);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}
