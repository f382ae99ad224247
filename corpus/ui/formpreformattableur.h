// The spreadsheet converter window: the first sheet of a workbook of the project becomes a
// corpus XML file, one document per row after the header row. It shows the first rows, lets
// the user choose and rename the columns to keep and add a document number, and converts.
#pragma once

#include <QDialog>
#include <memory>

#include "app/iniposdim.h"
#include "app/projet.h"
#include "corpus/spreadsheetconvert.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;
class TFieldList;
class TProgres;
class UserMessages;

class TFormPreformatTableur : public QDialog
{
    Q_OBJECT
public:
    // Messages and questions go to `messages` (message boxes over the window when none is given).
    explicit TFormPreformatTableur(UserMessages *messages = nullptr, QWidget *parent = nullptr);
    ~TFormPreformatTableur() override;

    // Reads the workbook, fills the preview and the column list (all kept) and shows the
    // window, modal over the program. False, with the error shown, when it cannot be read.
    bool openSpreadsheet(const TProjet &project, const QString &path);

    void setNumbering(bool numbering);
    // Asks for the output name, then converts (convertTo). Returns the number of documents
    // written, or -1 when stopped or failed.
    int convert();
    // Converts into `answer` in the project's CorpusXML folder (".xml" added when it has no
    // extension): asks before replacing a file and writes the Preformat logbook.
    int convertTo(const QString &answer);

    // What the conversion would use now (its output path left empty).
    SpreadsheetConversion conversion() const;
    const SpreadsheetSource &source() const { return m_source; }

    // Controls that the tests and the program reach.
    TFieldList *fieldList() const { return m_fields; }
    QTableWidget *previewGrid() const { return m_preview; }
    QPushButton *convertButton() const { return m_convert; }
    TProgres *progress() const { return m_progress; }

signals:
    // A corpus file was written (the dashboard lists its XML corpora again).
    void corpusWritten(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void fillPreview();
    void updateButtons();

    UserMessages *m_messages;
    std::unique_ptr<UserMessages> m_ownMessages;
    TIniPosDim m_windowState;
    bool m_placed = false;
    bool m_busy = false;

    TProjet m_project;
    QString m_path;
    SpreadsheetSource m_source;

    QLabel *m_heading = nullptr;
    QTableWidget *m_preview = nullptr;
    TFieldList *m_fields = nullptr;
    QCheckBox *m_numbering = nullptr;
    QPushButton *m_convert = nullptr;
    TProgres *m_progress = nullptr;
};
