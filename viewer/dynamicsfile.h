// The dynamics file of a viewer data set as the Viewer reads it: the trend table (one entry
// per descriptor with a value and a significance flag per period), the threshold of every
// period and the period count that the trends page works with.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <array>
#include <vector>

class UserMessages;

constexpr int kMaxTrendPeriods = 10;

// One line of the trend table.
struct TVisuMot
{
    QString word;
    QChar attribute;                               // null when the line has none
    std::array<double, kMaxTrendPeriods> values{}; // attraction power x 1000 per period
    std::array<char, kMaxTrendPeriods> flags{};    // '1' significant in that period, else '0'

    // The n flags as a string of "0" and "1".
    QString profile(int periodCount) const;
};

struct TrendTable
{
    int periodCount = 0;               // 2..10 once read; 0 when there is no table
    std::vector<double> thresholds;    // one per period (0 where the file gives none)
    std::vector<TVisuMot> entries;
    bool softFilterRequested = false;  // the masks line asks for the soft filter

    bool isEmpty() const { return entries.empty(); }
};

// The two settings of section "Viewer" that shape the file.
struct DynamicsFormat
{
    QChar separator = u';';           // first character of "xl"
    QChar significanceMarker = u'#';  // first character of "msigma"
};
DynamicsFormat dynamicsFormatFromSettings();

// Decodes the bytes of a dynamics file (single-byte code page). Problems go to `messages`;
// the entries read before an error stay in the table. The period count is kept only when
// line 6 is valid. True when the file was read to its end.
bool parseDynamics(const QByteArray &bytes, const DynamicsFormat &format, UserMessages &messages, TrendTable &table);
// Reads the file; a missing or unreadable one gives the warning "Le fichier des informations
// sur la dynamique est inaccessible ou introuvable %s" and an empty table.
bool readDynamicsFile(const QString &fileName, const DynamicsFormat &format, UserMessages &messages,
                      TrendTable &table);
