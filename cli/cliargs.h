// Command-line words of one tavirene-batch command: positional words and "--name value"
// options, plus the terminal feedback (progress on stderr, messages on stderr).
#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include "app/feedback.h"

class CliArgs
{
public:
    // `flags` names the options that take no value (e.g. "force", "unitermes").
    CliArgs(const QStringList &words, const QSet<QString> &flags);

    const QStringList &positional() const { return m_positional; }
    QString positional(int index) const { return m_positional.value(index); }
    bool has(const QString &option) const { return m_options.contains(option); }
    QString value(const QString &option, const QString &fallback = QString()) const;
    QStringList values(const QString &option) const;   // comma-separated list
    // An option or positional that could not be understood, for the usage error.
    const QString &error() const { return m_error; }

private:
    QStringList m_positional;
    QMap<QString, QString> m_options;
    QString m_error;
};

QTextStream &cliOut();
QTextStream &cliErr();

// Prints "tavirene-batch: <message>" on stderr and returns `exitCode`.
int cliFail(const QString &message, int exitCode = 2);

class TerminalProgress : public ProgressSink
{
public:
    void stepStarted(const QString &key) override;
    void status(const QString &text) override;
};

class TerminalMessages : public UserMessages
{
public:
    // `confirmed`: the user already said yes on the command line (e.g. "--replace"), so the
    // command's questions are answered yes; otherwise each gets its default answer.
    explicit TerminalMessages(bool confirmed = false) : m_confirmed(confirmed) {}
    void message(Kind kind, const QString &text) override;
    bool ask(const QString &, bool defaultAnswer) override { return m_confirmed || defaultAnswer; }

private:
    bool m_confirmed;
};
