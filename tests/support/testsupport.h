// Helpers for engine tests: a throw-away per-user folder and small file utilities.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary folder set as $TAVIRENE_USER_DIR for the life of the object.
class ScopedUserDir
{
public:
    ScopedUserDir();
    ~ScopedUserDir();
    QString path() const;   // ends with '/'

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

QByteArray readWholeFile(const QString &fileName);
void writeWholeFile(const QString &fileName, const QByteArray &bytes);
// The folder of committed test fixtures (tests/fixtures).
QString fixturesFolder();
