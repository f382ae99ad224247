// Annotation of a corpus: every document receives an index field listing the validated terms
// found in one source field, the corpus file being replaced only once the annotated copy is
// complete (the previous file stays beside it as ".bak").
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class ProgressSink;
class THTMLSimpleReport;
class UserMessages;
struct TProjet;

enum TAnnotationResult {
    annotationDone = 0,
    annotationNoReferenceLexicon = 1,
    annotationCorpusUnreadable = 2,
    annotationCancelled = 4,
    annotationImageMissing = 5,
    // The annotated corpus could not be written or put in place; the corpus file is unchanged.
    annotationNotWritten = 6,
    // The image was extracted from another state of the corpus (or does not say which): its
    // documents would give their terms to the wrong documents. Nothing is written.
    annotationImageStale = 7,
};

// What the field selection dialog (or the batch command's options) answers.
struct TAnnotationFieldChoice
{
    int position = -1;   // in the list of annotatable fields, from 0
    QString rename;      // the typed index name, empty when the check box is clear
};
using TAnnotationFieldChooser =
    std::function<std::optional<TAnnotationFieldChoice>(const QStringList &annotatableFields)>;

struct TAnnotationOutcome
{
    int result = annotationDone;
    QString indexField;
    int documents = 0;
    int withoutTerm = 0;   // documents annotated by 0 terms
    int singleTerm = 0;    // by exactly 1 term
    int overLimit = 0;     // by more than 200 terms
};

// The fields a user may annotate: those whose name does not contain "index_".
QStringList annotatableFields(const QStringList &fields);
// The dialog's rule for a typed index name: more than 3 characters once trimmed.
bool acceptableIndexName(const QString &typed);
// "index_" + the typed name when not empty, else "index_" + the source field.
QString indexFieldName(const QString &sourceField, const QString &typedName);
// `path` with its extension replaced by `extension` ("articles.xml", ".bak" -> "articles.bak").
QString withExtension(const QString &path, const QString &extension);

// Annotates the corpus at `corpusPath` with the lexicons of `lexiconFolder`, writing the report
// paragraphs to `report`.
TAnnotationOutcome annotateCorpus(const QString &corpusPath, const QString &lexiconFolder,
                                  THTMLSimpleReport &report, const TAnnotationFieldChooser &chooseField,
                                  ProgressSink &progress, UserMessages &messages);

// The annotation command: the logbook "logbook-indexation.html" of the project, the run, and
// the closing boxes ("Annotation achevée." and the warning about documents with 0, 1 or more
// than 200 terms).
TAnnotationOutcome runAnnotationCommand(const TProjet &project, const QString &corpusPath,
                                        const TAnnotationFieldChooser &chooseField,
                                        ProgressSink &progress, UserMessages &messages);

// The refusal of an image that was not made from the corpus as it is now.
QString staleImageMessage(const QString &imageName, const QString &field);

// "ATTENTION !" and a line for each count that is not zero; empty when all are zero.
QString annotationWarningText(const TAnnotationOutcome &outcome);
