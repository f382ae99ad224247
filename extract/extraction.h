// Terminology extraction: reads one field of every document of a corpus, cuts its text into
// segments (punctuation, splitter expressions, verbs), counts every run of one to four
// consecutive words inside a segment, writes the field's image file and replaces the corpus's
// candidate groups.
//
// The work is split in two stages so that a corpus streams through memory: preparing a
// document (text clean-up, tokens, proper-noun spotting) depends on that document alone and
// runs beside the reading of the corpus; processing it (proper nouns and splitters, stop words,
// verbs, image and counts) follows document order. Memory grows with the vocabulary met, not
// with the size of the corpus.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "extract/groupstore.h"
#include "extract/lexicon.h"

class ProgressSink;
class UserMessages;
struct TProjet;

enum class TVerbChoice { supprimer, infinitif, ignorer };

struct TExtractionSettings
{
    QString field;                 // the working field
    bool unitermes = false;        // the field lists terms separated by commas or semicolons
    bool stopWords = true;         // remove the words of stop-word list 1
    bool removeDigits = true;      // blank out 0-9
    bool properNouns = false;      // keep runs of capitalised words as one word
    TVerbChoice verbs = TVerbChoice::supprimer;
    std::array<int, 4> thresholds{1, 1, 1, 1};   // minimum occurrences per size; 0 turns a size off
};

// The character sets of text preparation. Codes 0-255 as listed; the typographic characters
// that the single-byte code page puts among its codes 128-159 (curly and low quotes, dashes,
// bullet, ellipsis, angle quotes...) take the set of that code, its letters stay letters.
namespace ExtractionChars {
enum Flag : uint8_t { Blank = 1, Digit = 2, Punctuation = 4 };
uint8_t flags(char16_t ch);
}

// Removes the characters up to the space (control characters and spaces) at both ends.
QStringView trimmedText(QStringView text);

// The phrases of the text between sentence ends and inner separators whose runs of capitalised
// words make proper nouns: each returned normalised, without the stop words that open or close
// it, when longer than 2 characters; in text order, repeats included.
QStringList detectProperNouns(QStringView text, const TWordSet &stopWords1);

// Unitermes clean-up: each listed term becomes one word joined by underscores, the terms
// separated by "," or ";". Empty when nothing is left.
QString joinUnitermes(QStringView text);

// Text preparation up to the normalised tokens: the result of the first stage.
struct TPreparedDocument
{
    bool emptyField = true;            // nothing to analyse: the caller warns
    QString text;                      // the normalised tokens, separated by single spaces
    std::vector<uint32_t> tokenEnds;   // end offset of each token in `text`
    std::vector<uint64_t> tokenHashes;
    QStringList properNouns;           // proper nouns spotted in this document, in text order
};

// Counts of a finished run, for the logbook and the callers.
struct TExtractionCounts
{
    int documents = 0;
    std::array<int, 4> kept{};        // groups kept per size after the frequency filter
};

// The two stages of extraction over one corpus field.
class TTermExtractor
{
public:
    // `resources` must outlive the extractor; its extras list receives the unknown words.
    TTermExtractor(const TExtractionSettings &settings, TLexicalResources &resources);
    ~TTermExtractor();
    TTermExtractor(const TTermExtractor &) = delete;
    TTermExtractor &operator=(const TTermExtractor &) = delete;

    // First stage: touches no state of the extractor, so it may run on another thread.
    void prepare(QStringView fieldText, TPreparedDocument &prepared) const;
    // Second stage, in document order: appends the document's image entry to `imageEntry`.
    void process(const TPreparedDocument &prepared, QByteArray &imageEntry);
    // Both stages on one document.
    void addDocument(QStringView fieldText, QByteArray &imageEntry);

    // The proper nouns found so far, without repeats, in order of discovery.
    QStringList properNouns() const;
    // The candidate lists, each sorted by the words concatenated (UTF-16 order), before the
    // frequency filter.
    TGroupesParTaille candidates() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// The thresholds kept in the settings file, section "Annotate", keys vg1 to vg4 (default 1; a
// value below 0 reads as 0).
std::array<int, 4> readExtractionThresholds();
void writeExtractionThresholds(const std::array<int, 4> &thresholds);

// Keeps the groups of list k whose occ reaches thresholds[k].
void applyFrequencyFilter(TGroupesParTaille &candidates, const std::array<int, 4> &thresholds);

// Ordinal comparison of UTF-16 code units, the order of the candidate lists.
bool utf16Less(QStringView a, QStringView b);

// Shows the empty-field warning; returns true when the user asks to see no more of them in
// this run.
using EmptyFieldWarning = std::function<bool(const QString &warning)>;

struct TExtractionRun
{
    QString corpusFile;
    QString lexiconFolder;         // where the resources, the image and lexiques.db live
    TExtractionSettings settings;
    int threads = 0;               // 0: every core; 1: all on the calling thread
};

// The threads an extraction uses: `requested`, or every core for 0. The results are the same
// whatever the number.
int extractionThreads(int requested);

// What the extraction returns when the Cancel button stopped it.
constexpr int kExtractionCancelled = 6;

// Extraction proper, with the resources already loaded into `resources`: reads the corpus,
// writes the image file, saves the extras, filters and replaces the corpus's candidate rows.
// `logbook` receives the logbook lines. Returns 0, or 2 when the corpus cannot be read, 3 when
// the image file cannot be written, kExtractionCancelled when progress.cancelRequested() stopped
// it; SqliteError escapes on a database failure. The candidate rows change only at the very end.
int extractTerminology(const TExtractionRun &run, TLexicalResources &resources, ProgressSink &progress,
                       const EmptyFieldWarning &warnEmptyField,
                       const std::function<void(const QString &)> &logbook, TExtractionCounts *counts = nullptr,
                       QString *error = nullptr);

// The extraction command: writes "logbook-extract.html", loads the lexicon folder's resources,
// runs extractTerminology and reports failures through `messages`. Returns 0 when done; the
// caller then offers to go on to the workbench.
// Progress: each step ("lex", "fmt", "ext", "img", "fil") is announced by stepStarted followed
// at once by status(its label); the status texts that come while "ext" runs are that step's
// successive labels (stages, then "champ \"F\", document N" every 64 documents).
int runExtractionCommand(const TProjet &project, const QString &corpusFile, const TExtractionSettings &settings,
                         ProgressSink &progress, UserMessages &messages, const EmptyFieldWarning &warnEmptyField,
                         TExtractionCounts *counts = nullptr, int threads = 0);
