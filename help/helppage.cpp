/*
 * Reads a help page's HTML without running its script. parseHelpPage cuts the page into chapters,
 * one per section whose id is "c" followed by digits, and keeps the head without its scripts.
 * htmlToPlainText strips tags and decodes entities to give each chapter's title and search text.
 * THelpPage::search folds case and accents with foldedForSearch before it counts words, and
 * chapterToOpen picks the chapter to show. htmlToReadableText builds on htmlToPlainText to lay a
 * fragment out for a terminal, and openChapterScript and searchScript write calls for a view that
 * runs the page's script, each wrapped so it yields true or false.
 */
#include "help/helppage.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Counts the occurrences of `word` in `text` that do not overlap, as the page's script does.
int occurrences(const QString &text, const QString &word)
{
    int count = 0;
    // Each search resumes after the end of the last match, so "aa" in "aaa" counts 1, not 2.
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size()))
        ++count;
    return count;
}

QString decodedEntity(const QString &name)
{
    // These twelve names are the only named entities decoded; the list is scanned in order.
    static const QList<QPair<QString, QChar>> named = {
        {QStringLiteral("amp"), u'&'},       {QStringLiteral("lt"), u'<'},       {QStringLiteral("gt"), u'>'},
        {QStringLiteral("quot"), u'"'},      {QStringLiteral("apos"), u'\''},    {QStringLiteral("nbsp"), QChar(0xA0)},
        {QStringLiteral("laquo"), QChar(0xAB)}, {QStringLiteral("raquo"), QChar(0xBB)}, {QStringLiteral("eacute"), QChar(0xE9)},
        {QStringLiteral("egrave"), QChar(0xE8)}, {QStringLiteral("agrave"), QChar(0xE0)}, {QStringLiteral("times"), QChar(0xD7)},
    };
    if (name.startsWith(u'#')) {
        bool ok = false;
        // "#x" or "#X" reads the rest as hexadecimal and a bare "#" as decimal, so "#xE9" and
        // "#233" both give é.
        const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
        // Code 0, a value above U+10FFFF or digits that do not parse drop the entity, giving an
        // empty string.
        return ok && code > 0 && code <= 0x10FFFF ? QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1) : QString();
    }
    for (const auto &entity : named)
        if (entity.first == name)
            return entity.second;
    // An unknown name is put back as it stood, so "&copy;" stays in the text.
    return u'&' + name + u';';
}

QString scriptCall(const QString &call)
{
    // Wraps the call in a function that runs at once. An exception from the call, such as a
    // ReferenceError when the page defines no such function, makes the expression false instead of
    // failing.
    return QStringLiteral("(function(){try{") + call + QStringLiteral(";return true;}catch(e){return false;}})()");
}

} // namespace

QString htmlToPlainText(const QString &html)
{
    // Scripts and styles are removed with their contents before tags are stripped, so their code
    // never reaches the text. The back-reference makes a script block end only at </script>.
    static const QRegularExpression hidden(QStringLiteral("<(script|style)\\b.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tagOrComment(QStringLiteral("<!--.*?-->|<[^>]*>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression entity(QStringLiteral("&(#?[A-Za-z0-9]+);"));
    QString text = html;
    text.remove(hidden);
    // Comments are tried first, so a '>' inside a comment does not end it early.
    text.remove(tagOrComment);
    QString decoded;
    qsizetype last = 0;
    // Rebuilds the text piece by piece: the stretch before each entity is copied, then the
    // entity's decoded form. `last` marks where the copied text ends.
    for (auto match = entity.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        decoded += QStringView(text).mid(last, found.capturedStart() - last);
        decoded += decodedEntity(found.captured(1));
        last = found.capturedEnd();
    }
    // The text after the last entity, or all of it when there is none.
    return decoded + QStringView(text).mid(last);
}

QString htmlToReadableText(const QString &html, int width)
{
    // Builds each pattern case-insensitively. It runs only when a static below is first
    // initialised.
    const auto pattern = [](const char *expression) {
        return QRegularExpression(QString::fromLatin1(expression), QRegularExpression::CaseInsensitiveOption);
    };
    static const QRegularExpression blank(QStringLiteral("\\s+"));
    static const QRegularExpression picture = pattern("<img\\b[^>]*\\balt\\s*=\\s*\"([^\"]*)\"[^>]*>");
    static const QRegularExpression lineBreak = pattern("<br\\s*/?>|</(li|tr|dt|dd)\\s*>");
    static const QRegularExpression blockEnd = pattern("</(p|h[1-6]|ul|ol|table|pre|div|section|dl)\\s*>");
    static const QRegularExpression item = pattern("<li\\b[^>]*>");
    static const QRegularExpression cellEnd = pattern("</t[dh]\\s*>");
    QString text = html;
    // Source whitespace, line feeds included, first collapses to single spaces, so only the breaks
    // that the following steps insert survive as lines.
    text.replace(blank, QStringLiteral(" "));
    // An image becomes its alt text in brackets, so alt="The diagram" gives "[The diagram]". An
    // image without a double-quoted alt is left to tag stripping and vanishes.
    text.replace(picture, QStringLiteral("[\\1]"));
    text.replace(lineBreak, QStringLiteral("\n"));
    // A block end gives a blank line, and a line break or the end of a row or item gives a single
    // line feed; runs of blank lines are merged below.
    text.replace(blockEnd, QStringLiteral("\n\n"));
    text.replace(item, QStringLiteral("- "));
    // Each cell end becomes a tab, so "<td>1</td><td>upper right</td></tr>" reads "1\tupper
    // right\t" plus a line feed, and trimming later drops the trailing tab.
    text.replace(cellEnd, QStringLiteral("\t"));
    text = htmlToPlainText(text);
    // No-break spaces, from &nbsp; among others, become plain spaces after decoding, so trimming
    // and wrapping treat them as spaces.
    text.replace(QChar(0xA0), u' ');

    QStringList lines;
    // Starts true so that blank lines at the top are dropped. After that, a run of blank lines
    // leaves a single empty line.
    bool lastBlank = true;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty()) {
            if (!lastBlank)
                lines << QString();
            lastBlank = true;
            continue;
        }
        lastBlank = false;
        // List items keep their text under the item's first letter.
        const QString indent = line.startsWith(QLatin1String("- ")) ? QStringLiteral("  ") : QString();
        // A line holding a tab is a table row and is never wrapped.
        while (line.size() > width && !line.contains(u'\t')) {
            // Cuts at the last space at or before column `width`. With width 40, "- motor themes:
            // developed and at the heart of the field of study" cuts at index 36, giving "- motor
            // themes: developed and at the" and "  heart of the field of study".
            qsizetype cut = line.lastIndexOf(u' ', width);
            // No usable space. A word longer than the width (lastIndexOf gives -1) stays whole. A
            // continuation whose only space lies in its own indent stops here, which also keeps
            // the loop from producing the same line again and again.
            if (cut <= indent.size())
                break;
            lines << line.left(cut);
            line = indent + line.mid(cut + 1);
        }
        lines << line;
    }
    // Blank lines at the end are removed, so the result never ends with a line feed.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join(u'\n');
}

QString foldedForSearch(const QString &text)
{
    QString folded;
    // Canonical decomposition splits an accented letter into its base letter and combining marks,
    // and the marks U+0300 to U+036F are dropped. "É" becomes "E" plus U+0301, then "e" after
    // lowering.
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.unicode() < 0x300 || c.unicode() > 0x36F)
            folded += c;
    return folded.toLower();
}

THelpPage parseHelpPage(const QString &html)
{
    static const QRegularExpression headPart(QStringLiteral("<head\\b[^>]*>(.*?)</head\\s*>"),
                                             QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression scripts(QStringLiteral("<script\\b.*?</script\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // A chapter is a section whose id, in double or single quotes, is "c" followed by digits;
    // other attributes may come before or after it. Its content runs to the first </section>.
    static const QRegularExpression section(QStringLiteral("<section\\b[^>]*\\bid\\s*=\\s*[\"']c(\\d+)[\"'][^>]*>(.*?)</section\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression heading(QStringLiteral("<h[1-6]\\b[^>]*>(.*?)</h[1-6]\\s*>"),
                                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    THelpPage page;
    // Only the first head counts; a page without one gives an empty head.
    page.head = headPart.match(html).captured(1);
    page.head.remove(scripts);
    for (auto match = section.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        THelpChapter chapter;
        chapter.number = found.captured(1).toInt();
        chapter.html = found.captured(2);
        // The title is the first heading of any level in the section, with tags stripped and
        // whitespace collapsed. It is empty when the section has no heading.
        chapter.title = htmlToPlainText(heading.match(chapter.html).captured(1)).simplified();
        chapter.text = htmlToPlainText(chapter.html);
        // Chapters keep page order, which search relies on to break ties.
        page.chapters.append(chapter);
    }
    return page;
}

THelpPage readHelpPage(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened gives an empty page, with no head and no chapters.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file's bytes are read as UTF-8.
    return parseHelpPage(QString::fromUtf8(file.readAll()));
}

const THelpChapter *THelpPage::chapterToOpen(int number) const
{
    // Tries `number` first, then 0, and the first chapter carrying that number wins. The pointer
    // points into `chapters` and is only good while the list is unchanged.
    for (int wanted : {number, 0})
        for (const THelpChapter &chapter : chapters)
            if (chapter.number == wanted)
                return &chapter;
    // Neither number was found: returns the first chapter, or null for a page without chapters.
    return chapters.isEmpty() ? nullptr : &chapters.first();
}

QList<int> THelpPage::search(const QString &text) const
{
    // The query is folded like the chapter texts and split on whitespace. A query of blanks gives
    // no words, so no chapter scores a hit and the result is empty.
    const QStringList words = foldedForSearch(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    struct Found
    {
        int number;
        int hits;
    };
    QList<Found> found;
    for (const THelpChapter &chapter : chapters) {
        const QString content = foldedForSearch(chapter.text);
        int hits = 0;
        for (const QString &word : words) {
            const int count = occurrences(content, word);
            // One missing word rules the chapter out, whatever the other words scored.
            if (count == 0) {
                hits = 0;
                break;
            }
            // Sums the counts of all the words. In the test page, "densite" scores 2 in chapter
            // 113 and 1 in chapter 50.
            hits += count;
        }
        if (hits > 0)
            found.append({chapter.number, hits});
    }
    // stable_sort keeps page order among chapters with equal hit counts.
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.hits > b.hits; });
    QList<int> numbers;
    for (const Found &chapter : found)
        numbers.append(chapter.number);
    return numbers;
}

QString openChapterScript(int chapter)
{
    // For chapter 113 this gives the call "oc(113)".
    return scriptCall(QStringLiteral("oc(%1)").arg(chapter));
}

QString searchScript(const QString &text)
{
    // A JavaScript string literal: every character outside plain ASCII letters and digits is
    // written as its code, so no quote, backslash or line break of the text can end it.
    QString literal = QStringLiteral("'");
    for (const QChar c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ')
            literal += c;
        else
            literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return scriptCall(QStringLiteral("oa(") + literal + QStringLiteral("')"));
}
