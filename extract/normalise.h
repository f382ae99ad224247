// The normalised form in which every word of a lexicon group is held: upper case without
// accents, one character for one, so that the text keeps its length and positions.
#pragma once

#include <QString>
#include <QStringView>

// The normalised form of one UTF-16 code unit (the shared upper-casing table).
char16_t normalisedChar(char16_t ch);

// The normalised form of a text: "Économie des Ménages" gives "ECONOMIE DES MENAGES".
QString normalise(QStringView text);
// Normalises `text` where it stands.
void normaliseInPlace(QString &text);

// Letter case of the ASCII letters only (a-z, A-Z), as the search boxes and sorts compare;
// accented letters are left as they are.
QString upperAsciiLetters(const QString &text);
QString lowerAsciiLetters(const QString &text);
