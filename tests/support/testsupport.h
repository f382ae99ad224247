// Helpers for engine tests: a throw-away per-user folder and small file utilities.
#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>
#include <optional>

#include "app/feedback.h"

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

// Makes every file of this process stop growing at `bytes` (writes beyond it fail with "File
// too large"), as a full disk would, for the life of the object.
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(long long bytes);
    ~ScopedFileSizeLimit();

private:
    long long m_previousSoft;
    void (*m_previousHandler)(int);
};

// Records every message and question an engine sends; questions get `answer`.
class RecordedMessages : public UserMessages
{
public:
    explicit RecordedMessages(bool answer = true) : answer(answer) {}
    void message(Kind kind, const QString &text) override
    {
        texts << text;
        kinds << kind;
    }
    bool ask(const QString &question, bool) override
    {
        questions << question;
        return answer;
    }
    // Yes/No/Cancel questions get `choice`, or `answer` as Yes or No when no choice is set.
    Answer askYesNoCancel(const QString &question, Answer) override
    {
        questions << question;
        return choice.value_or(answer ? Answer::Yes : Answer::No);
    }

    QStringList texts;
    QList<Kind> kinds;
    QStringList questions;
    bool answer;
    std::optional<Answer> choice;
};

// The Cancel button pressed as soon as the engine reports its first position.
class StopAtFirstReport : public ProgressSink
{
public:
    void setPosition(qint64) override { m_reported = true; }
    bool cancelRequested() override { return m_reported; }

private:
    bool m_reported = false;
};
