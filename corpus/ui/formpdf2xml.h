// The PDF converter window: the PDF files chosen on the dashboard become one corpus XML file,
// a document per file, with an optional tagged text copy. One step per file shows the run,
// which the cancel button ends after the file under way, keeping a valid corpus.
#pragma once

#include <QWidget>

#include "app/iniposdim.h"
#include "app/projet.h"
#include "corpus/pdfconvert.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TProgres;

class TFormPDF2XML : public QWidget
{
    Q_OBJECT
public:
    explicit TFormPDF2XML(QWidget *parent = nullptr);
    ~TFormPDF2XML() override;

    // Takes the files (full paths, in list order), lists them, clears the status and the
    // errors and shows the window.
    void openPdfFiles(const TProjet &project, const QStringList &files);
    const QStringList &files() const { return m_files; }

    // Pages read per file: 0 for all ("Toutes"), else 1 to 5.
    void setPageLimit(int pages);
    void setTaggedText(bool tagged);

    // Asks for the output name, then extracts (extractTo). Returns the result of the run;
    // nothing is run when there is no file or the name is refused.
    PdfConversionResult extractPdfSet();
    // Extracts into `answer` in the project's CorpusXML folder (".xml" added when it has no
    // extension); an existing file is replaced.
    PdfConversionResult extractTo(const QString &answer);
    // The cancel button: the run stops after the file under way.
    void requestCancel();

    // Controls that the tests and the program reach.
    TProgres *progress() const { return m_progress; }
    QListWidget *errorList() const { return m_errors; }
    QPushButton *extractButton() const { return m_extract; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString statusText() const;

signals:
    // A corpus file was written (the dashboard lists its XML corpora again).
    void corpusWritten(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void listFiles();
    void markFailedFiles(const QStringList &errors);

    TIniPosDim m_windowState;
    bool m_placed = false;
    bool m_busy = false;
    bool m_cancelRequested = false;

    TProjet m_project;
    QStringList m_files;

    QLabel *m_heading = nullptr;
    QComboBox *m_pageLimit = nullptr;
    QCheckBox *m_tagged = nullptr;
    QPushButton *m_extract = nullptr;
    QPushButton *m_cancel = nullptr;
    TProgres *m_progress = nullptr;
    QListWidget *m_errors = nullptr;
    QLabel *m_status = nullptr;
};
