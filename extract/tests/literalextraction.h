// A direct transcription of the extraction steps, whole-text replacement after whole-text
// replacement, kept only to check the fast extractor against it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "extract/extraction.h"
#include "extract/extractionimage.h"

// Runs each document through whole-text replacements in steps a to q, collecting proper nouns
// across documents and counting every run of one to four references between separators into
// candidate lists sorted by size.
class LiteralExtraction
{
public:
    LiteralExtraction(const TExtractionSettings &settings, TLexicalResources &resources)
        : m_settings(settings), m_resources(resources)
    {
        // Stop-word list 2 reordered: six words or more first, then five ... one.
        for (int words = 6; words >= 1; --words) {
            for (const QString &entry : resources.vide2) {
                // Words are spaces plus one, so "A LA" counts 2; order within each size follows
                // list 2, and longer entries are replaced before shorter ones can cut into them.
                const int count = int(entry.count(u' ')) + 1;
                if (count == words || (words == 6 && count > 6))
                    m_splitters.append(entry);
            }
        }
    }

    // Returns false for an empty field (the run would warn).
    bool addDocument(QString t, QByteArray &imageEntry)
    {
        // An empty field skips preparation; s pads to two spaces at step k, yields no tokens, and
        // the image entry still gets a count of 0.
        if (!t.isEmpty())
            prepareText(t);
        // g
        QString s = t.isEmpty() ? QString() : QStringLiteral(" ") + trimmedText(t) + QStringLiteral(" ");
        const bool empty = s.isEmpty();
        // i
        for (const QString &noun : m_properNouns) {
            QString joined = noun;
            joined.replace(u' ', u'_');
            replaceWholeWords(s, QStringLiteral(" ") + noun + QStringLiteral(" "),
                              QStringLiteral(" | ") + joined + QStringLiteral(" | "));
        }
        // j
        for (const QString &splitter : m_splitters)
            replaceWholeWords(s, QStringLiteral(" ") + splitter + QStringLiteral(" "), QStringLiteral(" | "));
        // k
        replaceUntilNone(s, QStringLiteral("  "), QStringLiteral(" "));
        // After splitters are cut out, neighbouring separators merge so a segment is never empty.
        replaceUntilNone(s, QStringLiteral("| |"), QStringLiteral("|"));
        replaceUntilNone(s, QStringLiteral("||"), QStringLiteral("|"));
        s = QStringLiteral(" ") + trimmedText(s) + QStringLiteral(" ");
        // l
        QStringList tokens;
        for (const QString &piece : s.split(u' '))
            if (!piece.isEmpty())
                tokens.append(piece);
        // m
        if (m_settings.stopWords)
            tokens.removeIf([&](const QString &token) { return m_resources.vide1.contains(token); });
        // n
        for (qsizetype p = 0; p < tokens.size() - 1; ++p) {
            const TLexicLangObject *entry = m_resources.langue.find(tokens[p]);
            if (!entry || entry->cat != catVerbe)
                continue;
            const bool breakBefore = p > 0 && tokens[p - 1] != u"|";
            if (m_settings.verbs == TVerbChoice::supprimer) {
                tokens[p] = QStringLiteral("|");
            } else {
                if (m_settings.verbs == TVerbChoice::infinitif)
                    tokens[p] = entry->termeref;
                if (breakBefore)
                    tokens.insert(p++, QStringLiteral("|"));
            }
        }
        // o
        while (!tokens.isEmpty() && tokens.front() == u"|")
            tokens.removeFirst();
        if (!tokens.isEmpty() && tokens.back() != u"|")
            tokens.append(QStringLiteral("|"));
        // p
        TImageDocument document;
        // A token gets the separator itself, its lexicon reference, or itself when unknown, in
        // which case it is also added to extras.
        for (const QString &token : tokens) {
            document.formes.append(token);
            if (token == u"|") {
                document.references.append(token);
            } else if (const TLexicLangObject *entry = m_resources.langue.find(token)) {
                document.references.append(entry->termeref);
            } else {
                document.references.append(token);
                m_resources.extras.add(token);
            }
        }
        // Image entry layout: the token count, then all forms, then all references in the same
        // order.
        appendImageInt32(imageEntry, qint32(document.formes.size()));
        for (const QString &form : document.formes)
            appendImageString(imageEntry, form);
        for (const QString &reference : document.references)
            appendImageString(imageEntry, reference);
        // q
        qsizetype segmentStart = 0;
        // p starts at 1 because step o leaves no separator first. Each separator closes a segment;
        // for each size k with a positive threshold and no longer than the segment, every window
        // is entered. Segment [A,B,C] gives A, B, C, then AB, BC, then ABC.
        for (qsizetype p = 1; p < document.formes.size(); ++p) {
            if (document.formes[p] != u"|")
                continue;
            const QStringList segment = document.references.mid(segmentStart, p - segmentStart);
            for (int k = 1; k <= 4; ++k) {
                if (m_settings.thresholds[k - 1] <= 0 || k > segment.size())
                    continue;
                for (qsizetype i = 0; i + k <= segment.size(); ++i)
                    enter(k, segment.mid(i, k));
            }
            segmentStart = p + 1;
        }
        return !empty;
    }

    const QStringList &properNouns() const { return m_properNouns; }
    const TGroupesParTaille &candidates() const { return m_lists; }

private:
    // The punctuation set in ascending code order.
    static const QList<QChar> &punctuationSet()
    {
        // Built once, on first use, by testing every UTF-16 code unit.
        static const QList<QChar> set = [] {
            QList<QChar> chars;
            for (int code = 0; code < 65536; ++code)
                if (ExtractionChars::flags(char16_t(code)) & ExtractionChars::Punctuation)
                    chars.append(QChar(char16_t(code)));
            return chars;
        }();
        return set;
    }

    static void replaceUntilNone(QString &s, const QString &from, const QString &to)
    {
        // One pass replaces without overlap: "   " becomes "  " and needs a second pass to reach "
        // ".
        while (s.contains(from))
            s.replace(from, to);
    }

    // Every occurrence left to right; the closing space of a replacement may open the next one.
    static void replaceWholeWords(QString &s, const QString &needle, const QString &replacement)
    {
        qsizetype from = 0;
        // With needle " DE " in " DE DE ", the first match at 0 becomes " | " and from is 2, so
        // the next search finds " DE " starting at that closing space.
        for (qsizetype at = s.indexOf(needle); at >= 0; at = s.indexOf(needle, from)) {
            s.replace(at, needle.size(), replacement);
            from = at + replacement.size() - 1;
        }
    }

    void prepareText(QString &t)
    {
        // a
        if (m_settings.unitermes) {
            replaceUntilNone(t, QStringLiteral("  "), QStringLiteral(" "));
            t = trimmedText(t).toString();
            if (t.isEmpty())
                return;
            t.remove(u'\'');
            t.remove(u'`');
            t.replace(u' ', u'_').replace(u'-', u'_').replace(u'.', u'_');
            replaceUntilNone(t, QStringLiteral("__"), QStringLiteral("_"));
            while (t.startsWith(u'_'))
                t.remove(0, 1);
            while (t.endsWith(u'_'))
                t.chop(1);
            for (bool changed = true; changed;) {
                const QString before = t;
                t.replace(QStringLiteral("_,"), QStringLiteral(","));
                t.replace(QStringLiteral(",_"), QStringLiteral(","));
                t.replace(QStringLiteral("_;"), QStringLiteral(";"));
                t.replace(QStringLiteral(";_"), QStringLiteral(";"));
                changed = t != before;
            }
        }
        // b
        for (QChar &ch : t) {
            const uint8_t flags = ExtractionChars::flags(ch.unicode());
            // Blanks, and digits when removeDigits is set, become spaces.
            if ((flags & ExtractionChars::Blank) || (m_settings.removeDigits && (flags & ExtractionChars::Digit)))
                ch = u' ';
        }
        // c
        t.replace(u'\r', u' ');
        // A line break becomes a full stop so it ends a sentence like punctuation does.
        t.replace(u'\n', u'.');
        // d
        for (QChar c : punctuationSet())
            t.replace(c, QStringLiteral(" ") + c + QStringLiteral(" "));
        replaceUntilNone(t, QStringLiteral("  "), QStringLiteral(" "));
        // e
        if (m_settings.properNouns)
            for (const QString &noun : literalProperNouns(t))
                if (!m_properNouns.contains(noun))
                    m_properNouns.append(noun);
        // f
        t = normalise(t);
    }

    // Lowers the capitals that only open a sentence, cuts the text at punctuation, then returns
    // each run of capitalised words longer than two characters, normalised, with stop words
    // trimmed from its ends.
    QStringList literalProperNouns(QString text) const
    {
        text.replace(u'\'', u' ');   // 1
        text.replace(u'|', u' ');
        if (!text.isEmpty() && text[0] >= u'A' && text[0] <= u'Z')   // 2
            text[0] = text[0].toLower();
        for (QChar separator : QStringView(u"\"()*,/:;[]{}"))   // 3
            text.replace(separator, u'|');
        // After each sentence end, the first A–Z capital anywhere later is lowered, skipping
        // whatever comes between; only A–Z is tested, so other capitals are never lowered or
        // counted.
        for (qsizetype i = 0; i < text.size(); ++i) {   // 4
            if (!QStringView(u"\n\r!.?").contains(text[i]))
                continue;
            text[i] = u'|';
            for (qsizetype j = i; j < text.size(); ++j) {
                if (text[j] >= u'A' && text[j] <= u'Z') {
                    text[j] = text[j].toLower();
                    break;
                }
            }
        }
        text = trimmedText(text).toString();   // 5
        if (text.isEmpty())
            return {};
        if (!text.endsWith(u'|'))
            text += u'|';
        replaceUntilNone(text, QStringLiteral("  "), QStringLiteral(" "));
        QStringList nouns;
        for (const QString &piece : text.split(u'|')) {   // 6
            const QString phrase = trimmedText(piece).toString();
            if (phrase.isEmpty())
                continue;
            const QStringList words = phrase.split(u' ');   // 7
            for (qsizetype w = 0; w < words.size(); ++w) {
                // A run starts at a word opening with A–Z and takes in every following such word;
                // w then jumps to its end.
                if (words[w].isEmpty() || words[w][0] < u'A' || words[w][0] > u'Z')
                    continue;
                qsizetype last = w;
                while (last + 1 < words.size() && !words[last + 1].isEmpty() && words[last + 1][0] >= u'A'
                       && words[last + 1][0] <= u'Z')
                    ++last;
                const QString run = trimmedText(words.mid(w, last - w + 1).join(u' ')).toString();
                w = last;
                // Runs of two characters or fewer, such as "UN", are dropped before normalising.
                if (run.size() <= 2)
                    continue;
                QStringList normalised = normalise(run).split(u' ');
                // Stop words are blanked at both ends of the run only.
                for (qsizetype k = 0; k < normalised.size() && m_resources.vide1.contains(normalised[k]); ++k)
                    normalised[k] = QString(normalised[k].size(), u' ');
                // Blanked words keep their width; the single pass of double-space replacement and
                // the trim then remove them, and stop words inside the run stay.
                for (qsizetype k = normalised.size() - 1; k >= 0 && m_resources.vide1.contains(normalised[k]); --k)
                    normalised[k] = QString(normalised[k].size(), u' ');
                QString noun = normalised.join(u' ');
                noun.replace(QStringLiteral("  "), QStringLiteral(" "));
                noun = trimmedText(noun).toString();
                if (noun.size() > 2)
                    nouns.append(noun);
            }
        }
        return nouns;
    }

    // Sorted insertion by binary search on the concatenated words.
    void enter(int k, const QStringList &words)
    {
        const QString key = words.join(QString());
        QList<TGroupe> &list = m_lists[k - 1];
        // lower_bound on the concatenated words, compared with utf16Less, gives either the
        // matching group or the place that keeps the list sorted.
        auto at = std::lower_bound(list.begin(), list.end(), key, [](const TGroupe &group, const QString &wanted) {
            return utf16Less(QString(group.mot1 + group.mot2 + group.mot3 + group.mot4), wanted);
        });
        // A match raises its count; otherwise a new group of size k with count 1 goes in at that
        // place.
        if (at != list.end() && at->mot1 + at->mot2 + at->mot3 + at->mot4 == key) {
            ++at->occ;
            return;
        }
        TGroupe group;
        for (int w = 0; w < k; ++w)
            group.mot(w) = words[w];
        group.taille = uint8_t(k);
        group.occ = 1;
        list.insert(at, group);
    }

    // Settings are copied, but resources are held by reference: the object must not outlive them,
    // and unknown tokens are added to the caller's extras.
    TExtractionSettings m_settings;
    TLexicalResources &m_resources;
    QStringList m_splitters;
    QStringList m_properNouns;
    TGroupesParTaille m_lists;
};
