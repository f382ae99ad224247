/*
 * Turns the Help program's contents and keyword text files into trees of THelpEntry. readUtf8
 * loads a file and drops a leading byte-order mark. parseTree walks the lines and places each
 * entry under the last entry one level up, while contentsEntry or keywordEntry splits a line into
 * title and chapter.
 */
#include "help/helpfiles.h"

#include <QFile>
#include <functional>

#include "app/vxglobal.h"

namespace {

// The number of a chapter mark's digits ("12" of "[12]"); -1 when they are not a number.
int chapterNumber(QStringView digits)
{
    bool ok = false;
    const int number = digits.trimmed().toInt(&ok);
    // Negative numbers also give -1, so "[-3]" names no chapter.
    return ok && number >= 0 ? number : -1;
}

THelpEntry contentsEntry(const QString &line)
{
    const qsizetype mark = line.indexOf(u'[');
    if (mark < 0)
        return {line, -1, {}};
    const qsizetype end = line.indexOf(u']', mark);
    // A "[" without a later "]" still cuts the title at "[" but gives chapter -1.
    const int chapter = end < 0 ? -1 : chapterNumber(QStringView(line).mid(mark + 1, end - mark - 1));
    return {line.left(mark), chapter, {}};
}

THelpEntry keywordEntry(const QString &line, int depth)
{
    // At depth 0 a keyword stands alone, so a "|" there stays part of the title.
    if (depth == 0)
        return {line, -1, {}};
    const qsizetype bar = line.indexOf(u'|');
    if (bar < 0)
        return {line, -1, {}};
    return {line.left(bar), chapterNumber(QStringView(line).mid(bar + 1)), {}};
}

QList<THelpEntry> parseTree(const QString &text, const std::function<THelpEntry(const QString &, int)> &entryOf)
{
    QList<THelpEntry> roots;
    // The path from a root to the last entry placed: path[d] is that entry's ancestor at depth d.
    QList<THelpEntry *> path;
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Tabs are counted anywhere in the line, not only at its start.
        const int depth = int(line.count(u'\t'));
        const QString trimmed = line.trimmed();
        // path.size() is one more than the last entry's depth: after a root, a line with two tabs
        // is skipped.
        if (trimmed.isEmpty() || depth > path.size())
            continue;
        QList<THelpEntry> &siblings = depth == 0 ? roots : path[depth - 1]->children;
        siblings.append(entryOf(trimmed, depth));
        // Appending may move the siblings' storage; the pointers from index depth onward could
        // then dangle, and this drops exactly those.
        path.resize(depth);
        path.append(&siblings.last());
    }
    return roots;
}

QString readUtf8(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

QString helpFileName(const QString &language, const QString &name)
{
    return userFolder() + language + u'-' + name;
}

QList<THelpEntry> parseHelpContents(const QString &text)
{
    // Contents lines read the same at every depth, so the depth is ignored.
    return parseTree(text, [](const QString &line, int) { return contentsEntry(line); });
}

QList<THelpEntry> parseHelpKeywords(const QString &text)
{
    return parseTree(text, keywordEntry);
}

QList<THelpEntry> readHelpContents(const QString &fileName)
{
    return parseHelpContents(readUtf8(fileName));
}

QList<THelpEntry> readHelpKeywords(const QString &fileName)
{
    return parseHelpKeywords(readUtf8(fileName));
}
