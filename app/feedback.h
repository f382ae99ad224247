// The ways an engine talks back while it works, without knowing who listens: the windows
// implement these with progress panels and message boxes, tavirene-batch with the terminal.
#pragma once

#include <QString>

// Progress of a long operation: a bar (position out of maximum) and a keyed list of steps.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void setMaximum(qint64 maximum) { Q_UNUSED(maximum); }
    virtual void setPosition(qint64 position) { Q_UNUSED(position); }
    // A step of the keyed list goes to "running", then to "done".
    virtual void stepStarted(const QString &key) { Q_UNUSED(key); }
    virtual void stepDone(const QString &key) { Q_UNUSED(key); }
    // A line of status text.
    virtual void status(const QString &text) { Q_UNUSED(text); }
    // Asked between units of work; true stops the operation where it can stop.
    virtual bool cancelRequested() { return false; }
};

// Messages and questions that the engine would put in a message box.
class UserMessages
{
public:
    enum class Kind { Information, Warning, Error };
    virtual ~UserMessages() = default;
    virtual void message(Kind kind, const QString &text) = 0;
    // A yes/no question; `defaultAnswer` is what a non-interactive caller answers.
    virtual bool ask(const QString &question, bool defaultAnswer) { Q_UNUSED(question); return defaultAnswer; }
    // A question that may also be called off (unsaved work: save, drop, or stay where one was).
    // Without a Cancel button of its own, it is the yes/no question.
    enum class Answer { Yes, No, Cancel };
    virtual Answer askYesNoCancel(const QString &question, Answer defaultAnswer)
    {
        return ask(question, defaultAnswer == Answer::Yes) ? Answer::Yes : Answer::No;
    }
};

// A ProgressSink that ignores everything, for callers that need none.
inline ProgressSink &silentProgress()
{
    static ProgressSink sink;
    return sink;
}
