/*
 * Splits a command's words into positional words and options. It provides one shared stdout and
 * one shared stderr stream for all output. Progress and messages for the terminal both go to
 * stderr, so stdout holds only the results that scripts read.
 */
#include "cli/cliargs.h"

#include <cstdio>

CliArgs::CliArgs(const QStringList &words, const QSet<QString> &flags)
{
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words[i];
        // A word is positional unless it starts with "--" and has more after it. A bare "--" is
        // therefore kept as a positional word.
        if (!word.startsWith(QLatin1String("--")) || word.size() == 2) {
            m_positional << word;
            continue;
        }
        QString name = word.mid(2);
        const qsizetype equals = name.indexOf(QLatin1Char('='));
        // The test is "--name=value" with a non-empty name: "--out=a.xml" gives out → "a.xml". In
        // "--=x" the '=' sits at index 0, so the word is not split and is handled as an option
        // named "=x".
        if (equals > 0) {
            m_options.insert(name.left(equals), name.mid(equals + 1));
        } else if (flags.contains(name)) {
            m_options.insert(name, QString());
        } else if (i + 1 < words.size()) {
            // Any other option takes the next word as its value, even one starting with "--":
            // "--sep --quoted" sets sep to "--quoted". A repeated option replaces the earlier
            // value in the map.
            m_options.insert(name, words[++i]);
        } else {
            // Only a trailing option without a value reaches here, and a later error would
            // overwrite this message.
            m_error = QStringLiteral("option --%1 needs a value").arg(name);
        }
    }
}

QString CliArgs::value(const QString &option, const QString &fallback) const
{
    return m_options.value(option, fallback);
}

QStringList CliArgs::values(const QString &option) const
{
    if (!m_options.contains(option))
        return {};
    // Empty parts are dropped: "a,,b" gives a and b, and an option given as a flag gives an empty
    // list.
    return m_options.value(option).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QTextStream &cliOut()
{
    // Function-local static, created on first use and shared by every caller for the life of the
    // process.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &cliErr()
{
    static QTextStream stream(stderr);
    return stream;
}

int cliFail(const QString &message, int exitCode)
{
    // Buffered results on stdout are flushed first, so they come out before the error when both
    // streams go to one terminal.
    cliOut().flush();
    cliErr() << "tavirene-batch: " << message << Qt::endl;
    return exitCode;
}

void TerminalProgress::stepStarted(const QString &key)
{
    cliErr() << "  " << key << Qt::endl;
}

void TerminalProgress::status(const QString &text)
{
    cliErr() << "  " << text << Qt::endl;
}

void TerminalMessages::message(Kind kind, const QString &text)
{
    // Indexed by the integer value of the kind: 0 gets no prefix, 1 gets "warning: " and 2 gets
    // "error: ".
    static const char *const prefixes[] = {"", "warning: ", "error: "};
    cliErr() << prefixes[int(kind)] << text << Qt::endl;
}
