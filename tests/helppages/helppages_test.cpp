// The help pages of data/help/ against the code that opens them: every topic a window asks
// for has its chapter in both languages, the contents and keyword files point at chapters
// that exist, links and pictures resolve, and the English pages speak English.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include "help/helppage.h"
#include "tests/support/testsupport.h"

namespace {

const QString sourceRoot = QStringLiteral(TAVIRENE_SOURCE_DIR "/");
const QString helpFolder = sourceRoot + QStringLiteral("data/help/");
const QStringList languages = {QStringLiteral("fr"), QStringLiteral("en")};

QString helpFile(const QString &language, const QString &name)
{
    return QString::fromUtf8(readWholeFile(helpFolder + language + u'-' + name));
}

QSet<int> numbersCaptured(const QString &text, const QRegularExpression &pattern)
{
    QSet<int> numbers;
    for (auto match = pattern.globalMatch(text); match.hasNext();)
        numbers.insert(match.next().captured(1).toInt());
    return numbers;
}

// The `return N;` of the bodies of functions named like helpTopic(), for windows whose topic
// depends on the page shown.
QSet<int> topicsReturnedByFunctions(const QString &code)
{
    static const QRegularExpression header(QStringLiteral(R"re(\w*[Hh]elpTopic\w*\s*\([^)]*\)\s*(const\s*)?\{)re"));
    static const QRegularExpression returned(QStringLiteral(R"re(return\s+(\d+)\s*;)re"));
    QSet<int> topics;
    for (auto match = header.globalMatch(code); match.hasNext();) {
        const qsizetype start = match.next().capturedEnd();
        qsizetype end = start;
        for (int depth = 1; end < code.size() && depth > 0; ++end)
            depth += code[end] == u'{' ? 1 : code[end] == u'}' ? -1 : 0;
        topics.unite(numbersCaptured(code.mid(start, end - start), returned));
    }
    return topics;
}

// Every help topic number the program's windows use: calls with a literal number (showing a
// topic, or giving one to a window for its F1 key), constants named ...HelpTopic..., and the
// numbers returned by helpTopic() functions. Tests are left out.
QSet<int> topicsUsedInCode()
{
    static const QRegularExpression called(QStringLiteral(R"re((?:showHelpTopic\s*\(|setHelpTopic\s*\([^,()]+,)\s*(\d+))re"));
    static const QRegularExpression constant(QStringLiteral(R"re(\w*[Hh]elpTopic\w*\s*=\s*(\d+))re"));
    QSet<int> topics;
    for (const char *subsystem : {"app", "corpus", "extract", "process", "viewer", "help", "cli"}) {
        QDirIterator files(sourceRoot + QLatin1String(subsystem), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            if (path.contains(QLatin1String("/tests/")))
                continue;
            const QString code = QString::fromUtf8(readWholeFile(path));
            topics.unite(numbersCaptured(code, called)).unite(numbersCaptured(code, constant)).unite(topicsReturnedByFunctions(code));
        }
    }
    return topics;
}

QSet<int> pageChapters(const QString &page)
{
    static const QRegularExpression chapter(QStringLiteral(R"re(<section id="c(\d+)">)re"));
    return numbersCaptured(page, chapter);
}

struct IndexLine
{
    int depth;
    QString text;
};

// Non-empty lines with their depth (the number of tabs), CR before LF dropped.
QList<IndexLine> indexLines(const QString &file)
{
    QList<IndexLine> lines;
    for (QString line : file.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines.append({int(line.count(u'\t')), line.trimmed()});
    }
    return lines;
}

QStringList sorted(const QSet<int> &numbers)
{
    QList<int> list(numbers.begin(), numbers.end());
    std::sort(list.begin(), list.end());
    QStringList texts;
    for (int n : list)
        texts.append(QString::number(n));
    return texts;
}

// The text a reader sees: tags, scripts and <code> pieces (file and table names) removed,
// entities of accented letters decoded.
QString visibleText(QString html)
{
    html.remove(QRegularExpression(QStringLiteral("<(script|style|code)[^>]*>.*?</\\1>"), QRegularExpression::DotMatchesEverythingOption));
    html.remove(QRegularExpression(QStringLiteral("<!--.*?-->"), QRegularExpression::DotMatchesEverythingOption));
    html.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
    for (const auto &[entity, letter] : {std::pair{"&eacute;", u"é"}, {"&egrave;", u"è"}, {"&agrave;", u"à"}, {"&ccedil;", u"ç"}})
        html.replace(QLatin1String(entity), QString::fromUtf16(letter));
    return html;
}

TEST(HelpPages, EveryTopicUsedInTheCodeHasItsChapterInBothLanguages)
{
    const QSet<int> used = topicsUsedInCode();
    // The three ways of naming a topic are all found: a constant (dashboard's project
    // dialog), a literal call (workbench tool bar) and a function returning the page's topic.
    for (int known : {215, 240, 59})
        ASSERT_TRUE(used.contains(known)) << "the scan of the code misses topic " << known;
    for (const QString &language : languages) {
        const QSet<int> missing = used - pageChapters(helpFile(language, QStringLiteral("help.html")));
        EXPECT_TRUE(missing.isEmpty()) << language.toStdString() << "-help.html lacks the chapters "
                                       << sorted(missing).join(u' ').toStdString();
    }
}

TEST(HelpPages, ContentsAndKeywordFilesPointAtChaptersOfThePage)
{
    static const QRegularExpression contentsLine(QStringLiteral(R"re(^[^\[\t]+ \[(\d+)\]$)re"));
    static const QRegularExpression keywordEntry(QStringLiteral(R"re(^[^|]+\|(\d+)$)re"));
    for (const QString &language : languages) {
        SCOPED_TRACE(language.toStdString());
        const QSet<int> chapters = pageChapters(helpFile(language, QStringLiteral("help.html")));
        QSet<int> listed;
        int previousDepth = -1;
        for (const IndexLine &line : indexLines(helpFile(language, QStringLiteral("menu.txt")))) {
            const auto match = contentsLine.match(line.text);
            ASSERT_TRUE(match.hasMatch()) << "contents line without \"title [n]\": " << line.text.toStdString();
            // A line more than one level deeper than the one before would be dropped by Help.
            EXPECT_LE(line.depth, previousDepth + 1) << line.text.toStdString();
            previousDepth = line.depth;
            listed.insert(match.captured(1).toInt());
        }
        EXPECT_TRUE((listed - chapters).isEmpty()) << "contents entries without chapter: " << sorted(listed - chapters).join(u' ').toStdString();
        EXPECT_TRUE((chapters - listed).isEmpty()) << "chapters missing from the contents: " << sorted(chapters - listed).join(u' ').toStdString();

        QSet<int> indexed;
        previousDepth = -1;
        for (const IndexLine &line : indexLines(helpFile(language, QStringLiteral("kwds.txt")))) {
            EXPECT_LE(line.depth, previousDepth + 1) << line.text.toStdString();
            previousDepth = line.depth;
            if (line.depth == 0) {
                EXPECT_FALSE(line.text.contains(u'|')) << "a keyword opens no chapter of its own: " << line.text.toStdString();
                continue;
            }
            const auto match = keywordEntry.match(line.text);
            ASSERT_TRUE(match.hasMatch()) << "keyword entry without \"text|n\": " << line.text.toStdString();
            indexed.insert(match.captured(1).toInt());
        }
        EXPECT_TRUE((indexed - chapters).isEmpty()) << "keyword entries without chapter: " << sorted(indexed - chapters).join(u' ').toStdString();
    }
}

TEST(HelpPages, BothLanguagesHaveTheSameChaptersInTheSameContents)
{
    const auto outline = [](const QString &language) {
        QStringList entries;
        for (const IndexLine &line : indexLines(helpFile(language, QStringLiteral("menu.txt"))))
            entries.append(QString::number(line.depth) + u':' + line.text.section(u'[', -1));
        return entries;
    };
    EXPECT_EQ(pageChapters(helpFile(QStringLiteral("fr"), QStringLiteral("help.html"))),
              pageChapters(helpFile(QStringLiteral("en"), QStringLiteral("help.html"))));
    EXPECT_EQ(outline(QStringLiteral("fr")), outline(QStringLiteral("en")));
}

TEST(HelpPages, LinksAndPicturesResolve)
{
    static const QRegularExpression anchor(QStringLiteral(R"re((?:id|name)="([^"]+)")re"));
    static const QRegularExpression reference(QStringLiteral(R"re((href|src)="([^"]+)")re"));
    static const QRegularExpression chapterOpening(QStringLiteral(R"re(<section id="c(\d+)">)re"));
    for (const QString &language : languages) {
        SCOPED_TRACE(language.toStdString());
        const QString page = helpFile(language, QStringLiteral("help.html"));
        QSet<QString> anchors;
        for (auto match = anchor.globalMatch(page); match.hasNext();)
            anchors.insert(match.next().captured(1));
        QList<int> openings;
        for (auto match = chapterOpening.globalMatch(page); match.hasNext();)
            openings.append(match.next().captured(1).toInt());
        EXPECT_EQ(openings.size(), QSet<int>(openings.begin(), openings.end()).size()) << "a chapter number is used twice";

        for (auto match = reference.globalMatch(page); match.hasNext();) {
            const QString target = match.next().captured(2);
            if (target.startsWith(u'#')) {
                EXPECT_TRUE(anchors.contains(target.mid(1))) << "link to a missing anchor: " << target.toStdString();
            } else if (!target.contains(QLatin1String("://")) && !target.startsWith(QLatin1String("mailto:"))) {
                EXPECT_TRUE(QFileInfo::exists(helpFolder + target)) << "missing file: " << target.toStdString();
            }
        }
    }
}

TEST(HelpPages, EnglishFilesHoldNoFrench)
{
    // Accented letters and the commonest French words; "Démo" is the demo project's name.
    static const QRegularExpression french(
        QStringLiteral(R"re([àâçéèêëîïôûùüœÀÂÇÉÈÊÎÔÛ]|\b(le|la|les|des|du|une|est|sont|pour|avec|dans|sur|qui|que|aux|ou|et|pas|ce|cette|leur|chaque)\b)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    for (const QString &name : {QStringLiteral("help.html"), QStringLiteral("menu.txt"), QStringLiteral("kwds.txt")}) {
        QString text = helpFile(QStringLiteral("en"), name);
        if (name.endsWith(QLatin1String(".html")))
            text = visibleText(text);
        text.remove(QStringLiteral("Démo"));
        const QStringList lines = text.split(u'\n');
        for (const QString &line : lines) {
            const auto match = french.match(line);
            EXPECT_FALSE(match.hasMatch()) << "en-" << name.toStdString() << ": \"" << match.captured(0).toStdString() << "\" in: "
                                           << line.trimmed().left(120).toStdString();
        }
    }
}

TEST(HelpPages, ThePlainViewReadsEveryChapterAndTheSearchFindsItsWords)
{
    for (const QString &language : languages) {
        SCOPED_TRACE(language.toStdString());
        const QString html = helpFile(language, QStringLiteral("help.html"));
        const THelpPage page = parseHelpPage(html);
        // A section left open or nested would merge chapters: each one must come out whole.
        EXPECT_EQ(page.chapters.size(), pageChapters(html).size());
        for (const THelpChapter &chapter : page.chapters)
            EXPECT_FALSE(chapter.title.trimmed().isEmpty()) << "chapter " << chapter.number << " has no title";
    }
    // Words a reader types, found in the body of the chapter that explains them; accents and
    // letter case do not count.
    const struct
    {
        const char *language;
        const char16_t *words;
        int chapter;
    } searches[] = {
        {"en", u"noisy documents", 409},     {"en", u"ELEMENTTREE eij", 402},  {"en", u"motor themes", 406},
        {"en", u"attraction norm", 407},     {"en", u"uniterms", 50},          {"en", u"basket", 115},
        {"fr", u"documents bruyants", 409},  {"fr", u"densite mediane", 405},  {"fr", u"THEMES MOTEURS", 406},
        {"fr", u"pouvoir d'attraction", 407}, {"fr", u"unitermes", 50},        {"fr", u"caddie", 115},
    };
    for (const auto &search : searches) {
        const THelpPage page = parseHelpPage(helpFile(QLatin1String(search.language), QStringLiteral("help.html")));
        const QString words = QString::fromUtf16(search.words);
        EXPECT_TRUE(page.search(words).contains(search.chapter))
            << search.language << ": \"" << words.toStdString() << "\" does not find chapter " << search.chapter;
    }
}

} // namespace
