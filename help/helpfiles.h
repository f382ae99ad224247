// The Help program's files in the per-user folder: "<language>-help.html" (the page),
// "<language>-menu.txt" (the contents) and "<language>-kwds.txt" (the keyword index), and
// the trees the two text files describe.
#pragma once

#include <QList>
#include <QString>

// One entry of the contents or keyword tree. `chapter` is -1 where the line names none.
struct THelpEntry
{
    QString title;
    int chapter = -1;
    QList<THelpEntry> children;
};

// "<per-user folder><language>-<name>", e.g. helpFileName("en", "help.html").
QString helpFileName(const QString &language, const QString &name);

// Contents lines: "Title [n]" (the title is the text before "["). Keyword lines: a keyword
// alone at depth 0, "text|n" deeper. A line's depth is its number of tab characters; a line
// one deeper than the previous one is its child, a line more than one deeper is left out,
// a shallower one goes back up. Blank lines are skipped.
QList<THelpEntry> parseHelpContents(const QString &text);
QList<THelpEntry> parseHelpKeywords(const QString &text);

// The same from a UTF-8 file; a file that cannot be read gives an empty tree.
QList<THelpEntry> readHelpContents(const QString &fileName);
QList<THelpEntry> readHelpKeywords(const QString &fileName);
