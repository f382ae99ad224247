// Small helpers shared by the terminology tests: groups from text, recorded messages, the
// shipped lexicons and the sample corpora.
#pragma once

#include <QStringList>
#include <ostream>

#include "app/feedback.h"
#include "extract/lexicon.h"
#include "tests/support/testsupport.h"

// Readable failure output.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline TGroupe testGroup(const QString &text, int occ = 1, bool valide = false, bool vu = false)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    TGroupe group;
    for (int i = 0; i < words.size() && i < 4; ++i)
        group.mot(i) = words[i];
    group.taille = uint8_t(words.size());
    group.occ = occ;
    group.valide = valide;
    group.vu = vu;
    return group;
}

// Records every message; answers every question with `answer`.

// The shipped resources of one language ("ENG", "FRA"), as a project's lexicon folder holds them.
inline TLexicalResources shippedResources(const QString &language)
{
    const QString folder = QStringLiteral(TAVIRENE_SOURCE_DIR "/data/lexicons/") + language;
    TLexicalResources resources;
    resources.langue.loadText(decodeLanguageLexiconBytes(readWholeFile(folder + u".vxx")));
    for (const QString &word : wordListLines(readWholeFile(folder + u"-vide-1.vxx")))
        resources.vide1.add(word);
    resources.vide2 = wordListLines(readWholeFile(folder + u"-vide-2.vxx"));
    return resources;
}

// The description column of a sample corpus ("en", "fr"): one-line package summaries.
inline QStringList sampleDescriptions(const QString &language)
{
    QStringList descriptions;
    const QByteArray file = readWholeFile(fixturesFolder() + u"samples/sample-" + language + u".txt");
    for (const QByteArray &line : file.split('\n').mid(1)) {
        const QList<QByteArray> columns = line.split('\t');
        if (columns.size() >= 3)
            descriptions << QString::fromUtf8(columns[2]);
    }
    return descriptions;
}
