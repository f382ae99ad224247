// Keyword combinations of an annotated corpus: the sets of 2 to 5 index terms that enough
// documents share, with their document count and a probability-like score, a log of the run
// and the result appended to a text file.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class AtomicFileWriter;
class ProgressSink;
class UserMessages;

struct TCombinationSettings
{
    QString indexField;
    int minTerms = 2;       // "Nombre min de termes", 2..5
    int maxTerms = 2;       // "Nombre max de termes", 2..5
    int minDocuments = 2;   // "Nombre min de documents"

    // Choosing a minimum above the maximum raises the maximum, and the reverse.
    void chooseMinTerms(int value);
    void chooseMaxTerms(int value);
};
// The typed "Nombre min de documents": 0 or not a number gives 1.
int minDocumentsFrom(const QString &typed);

struct TCombinaison
{
    int taille = 0;
    int frequence = 0;
    double score = 0;
    // The score × 1000 rounded to the nearest integer, halves to even.
    qint64 probability() const;
};

struct TCombinationRow
{
    QString text;
    TCombinaison combination;
};

// The index fields of a corpus (names beginning with "index_").
QStringList indexFieldsOf(const QStringList &fields);

// The index fields of a corpus file; nullopt when it cannot be read as a corpus.
std::optional<QStringList> indexFieldsOfCorpus(const QString &corpusPath);

// The first document whose index field is empty stops everything: its error text, or an empty
// text when every document has terms. `values` holds the index field of every document.
QString combinationPrecheck(const QStringList &values, const QString &fieldName);

// The k-term subsets of `terms`, each text made of its terms followed by ";", in the order of
// forming (from the end of the list: those with the last term first).
QStringList combinationTexts(const QStringList &terms, int k);

// The log of a run as the bytes of its file, kept as the lines come: Windows-1252 while every line
// fits it, else UTF-8 with a byte-order mark (the whole file then, as for every single-byte text
// file the program writes). A run may log tens of millions of lines: once the encoding is
// settled (every term admitted), a log given a file writes its bytes there as they come.
class TCombinationLog
{
public:
    TCombinationLog() = default;
    explicit TCombinationLog(AtomicFileWriter *file) : m_file(file) {}
    TCombinationLog &operator<<(QStringView line);
    TCombinationLog &operator<<(const QString &line) { return *this << QStringView(line); }
    // For lines assembled from encoded pieces: `admit` turns the log to UTF-8 when `text` does
    // not fit Windows-1252, after which `encoded` gives the bytes of any admitted text and
    // `appendEncodedLine` takes a line made of them.
    void admit(QStringView text);
    QByteArray encoded(QStringView text) const;
    void appendEncodedLine(QByteArrayView line);
    // The encoding stays as it is from now on (a later line beyond Windows-1252 has "?" for what
    // it cannot hold), and what the log holds may go to its file.
    void settle() { m_settled = true; }
    // Writes what the log holds to its file; false when the file could not be written.
    bool flush();
    // What the log holds (all of it when it has no file).
    const QByteArray &bytes() const { return m_bytes; }
    // The lines as text again.
    QStringList lines() const;

private:
    void flushWhenFull();

    AtomicFileWriter *m_file = nullptr;
    QByteArray m_bytes;
    bool m_utf8 = false;
    bool m_settled = false;
    bool m_failed = false;
};

// The combinations are those that forming every k-term subset of every document's kept terms
// (from the end of its list) gives, but the search counts them without forming each one: a
// combination is followed further only while it is formed in at least two documents, and the
// combinations that extend one formed in a single document are counted, not formed, since each
// of them is formed once. The counts in the log are those of the full forming.
class TCombinationAnalysis
{
public:
    // Runs the analysis on the index field values; `log` receives the log lines (the caller
    // writes them out). False when stopped (nothing is kept) or when no combination reaches the
    // minimum number of documents (`label()` says so). `progress` gets the position among the
    // terms the search starts from (its maximum is their number) and is asked for a stop.
    bool run(const QStringList &values, const QString &corpusPath, const TCombinationSettings &settings,
             TCombinationLog &log, ProgressSink &progress);

    const QMap<QString, int> &termCounts() const { return m_termCounts; }
    // The kept combinations, numbered in the order of their texts; a run may keep millions, so
    // each text is made when asked for.
    int count() const { return int(m_kept.size()); }
    QString text(int index) const;
    TCombinaison combination(int index) const;
    TCombinationRow row(int index) const { return {text(index), combination(index)}; }
    // "*** tous ***" then every term of a kept combination, sorted.
    QStringList wordList() const;
    // The numbers of every combination, or of those holding `term` ("*** tous ***" gives all).
    QList<int> indexesOf(const QString &term = QString()) const;
    // The same as rows, with their texts.
    QList<TCombinationRow> rows(const QString &term = QString()) const;
    // Sorts combination numbers by a column: 0 "Combinaison" as text, 1 "Taille",
    // 2 "Fréquence" and 3 "Probabilité" as numbers (equal values keep their order).
    void sortIndexes(QList<int> &indexes, int column, bool ascending) const;

    // A kept combination: its terms by number, in the order of its text.
    struct Kept
    {
        std::array<int, 5> terms;
        int taille;
        int frequence;
    };
    // The subsets formed from the documents' kept terms, sizes minimum to maximum.
    qint64 formed() const { return m_formed; }
    // The distinct combinations among them (so far, while the search runs).
    qint64 existing() const { return m_existing; }
    const QString &label() const { return m_label; }

private:
    QMap<QString, int> m_termCounts;
    // The kept terms, numbered in the order of their texts followed by ";", with their counts.
    QStringList m_terms;
    std::vector<int> m_termDocuments;
    std::vector<Kept> m_kept;
    QStringList m_words;
    qint64 m_formed = 0;
    qint64 m_existing = 0;
    QString m_label;
};

// The runs of the combinations window, with its files in the project's corpus folder: the log
// "combinaisons.log" written anew, and the result appended to "combinaisons_" + field + ".txt".
// Reads the corpus, checks it, analyses; false when checked out, stopped or without result.
bool runCombinationAnalysis(const QString &corpusPath, const QString &corpusFolder,
                            const TCombinationSettings &settings, TCombinationAnalysis &analysis,
                            ProgressSink &progress, UserMessages &messages);
// Appends the combinations `indexes` (in their displayed order) to the result file; the
// information box gives its path, or "*** ERREUR <path> ***" when it cannot be written.
bool appendCombinationResults(const QString &corpusFolder, const TCombinationSettings &settings, int wordCount,
                              const TCombinationAnalysis &analysis, const QList<int> &indexes, UserMessages &messages);
