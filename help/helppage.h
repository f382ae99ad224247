// The help page as the plain view reads it, where no script runs: the page cut into its
// chapters (one "<section id="cN">" each), and the two functions the page's script offers,
// opening a chapter and searching, done the same way here. The web view calls the page's own
// functions; helpScriptCall() writes those calls.
#pragma once

#include <QList>
#include <QString>

struct THelpChapter
{
    int number = 0;
    QString title;   // the text of its first heading
    QString html;    // what the section holds
    QString text;    // the same as plain text, for the search
};

struct THelpPage
{
    QString head;   // the page's head without its scripts (title, styles)
    QList<THelpChapter> chapters;

    // The chapter to show for `number`: itself, else chapter 0, else the first; null when the
    // page has none.
    const THelpChapter *chapterToOpen(int number) const;
    // The numbers of the chapters that hold every word of `text` (letter case and accents do
    // not count, a word matches inside a longer one), most hits first, then in page order.
    QList<int> search(const QString &text) const;
};

THelpPage parseHelpPage(const QString &html);
THelpPage readHelpPage(const QString &fileName);

// The text of an HTML fragment without its tags, entities decoded.
QString htmlToPlainText(const QString &html);
// An HTML fragment as text for a terminal: paragraphs and headings apart, list items as
// "- " lines, table cells separated by tabs, pictures as "[their description]", lines
// wrapped at `width` columns.
QString htmlToReadableText(const QString &html, int width = 80);

// Lower case without accents, as the search compares words.
QString foldedForSearch(const QString &text);

// The script that opens chapter n ("oc(n)") or searches text ("oa('text')"), made to give
// true when the page ran it and false when the function failed.
QString openChapterScript(int chapter);
QString searchScript(const QString &text);
