// Small helpers shared by the terminology tests: groups from text and recorded messages.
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
