// The contents and keyword files: depth rules, titles and chapter numbers.
#include <gtest/gtest.h>

#include "help/helpfiles.h"

namespace {

// "title|chapter" with the children in parentheses, entries separated by ", ".
QString shape(const QList<THelpEntry> &entries)
{
    QStringList parts;
    for (const THelpEntry &entry : entries) {
        // Recurses into the children, so each level appears inside its parent's parentheses. The
        // title keeps whatever spacing the parser left, such as the space before "[3]".
        QString part = entry.title + u'|' + QString::number(entry.chapter);
        if (!entry.children.isEmpty())
            part += u'(' + shape(entry.children) + u')';
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

struct TreeCase
{
    const char *name;
    // UTF-8 source, decoded before parsing.
    const char *text;
    const char *contents;   // the tree the contents rules give
};

} // namespace

TEST(HelpFiles, ContentsLinesFollowTheirDepth)
{
    // Depth is the number of tabs. The cases expect a line more than one level deeper than the
    // line before, or a first line below the top, to be dropped, and a missing or malformed "[n]"
    // to give chapter -1.
    const TreeCase cases[] = {
        {"title keeps the space before the mark", "Intro [3]", "Intro |3"},
        {"0 1 2 1 0", "A [1]\n\tB [2]\n\t\tC [3]\n\tD [4]\nE [5]\n", "A |1(B |2(C |3), D |4), E |5"},
        {"a line two deeper is left out", "A [1]\n\t\tB [2]\n\tC [3]", "A |1(C |3)"},
        {"a first line below the top is left out", "\tA [1]\nB [2]", "B |2"},
        {"back up two levels", "A [1]\n\tB [2]\n\t\tC [3]\nD [4]", "A |1(B |2(C |3)), D |4"},
        {"CR LF, blank lines, no final line feed", "A [1]\r\n\r\n\tB [2]\r\n", "A |1(B |2)"},
        {"tabs count wherever they are", "A [1]\nB\t[2]", "A |1(B\t|2)"},
        {"no number or a bad one", "A\nB [x]\nC [12", "A|-1, B |-1, C |-1"},
        {"UTF-8 titles", "Diagramme stratégique [113]", "Diagramme stratégique |113"},
    };
    // The case name is printed with a failed expectation so that the broken case can be
    // identified.
    for (const TreeCase &test : cases)
        EXPECT_EQ(shape(parseHelpContents(QString::fromUtf8(test.text))), QString::fromUtf8(test.contents)) << test.name;
}

TEST(HelpFiles, KeywordsOpenChaptersOnlyBelowTheTop)
{
    // Keywords write "title|n" rather than "[n]". The expected tree gives -1 to every top-level
    // entry, "eij [7]" included, and drops "too deep", which sits two levels below "deeper".
    const QString text = QStringLiteral("quadrant\n\tmotor themes|113\n\twithout a number\n\t\tdeeper|5\n\t\t\t\ttoo deep|6\neij [7]\n");
    EXPECT_EQ(shape(parseHelpKeywords(text)),
              QStringLiteral("quadrant|-1(motor themes|113, without a number|-1(deeper|5)), eij [7]|-1"));
}

TEST(HelpFiles, AFileThatCannotBeReadGivesAnEmptyTree)
{
    EXPECT_TRUE(readHelpContents(QStringLiteral("/nonexistent/fr-menu.txt")).isEmpty());
    EXPECT_TRUE(readHelpKeywords(QStringLiteral("/nonexistent/fr-kwds.txt")).isEmpty());
}
