// The text converter window: delimited or tagged source texts of the project become corpus
// XML files, one per source, all with the same choices. Three pages: the reading choices with
// the preview of the first source (and the tags of a tagged text), the fields to keep and
// rename, the conversion with its progress, its logbook and the first documents of the result.
// The reading choices last used in a project come back when the window opens on it.
#pragma once

#include <QWidget>
#include <memory>

#include "app/iniposdim.h"
#include "app/projet.h"
#include "corpus/textconvert.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class TFieldList;
class TProgres;
class TXMLGridDisplay;
class UserMessages;

class TFormPreformat : public QWidget
{
    Q_OBJECT
public:
    enum Page { ParametersPage, FieldsPage, ConversionPage };

    // Messages and questions go to `messages` (message boxes over the window when none is given).
    explicit TFormPreformat(UserMessages *messages = nullptr, QWidget *parent = nullptr);
    ~TFormPreformat() override;

    // Clears the fields, takes back the project's last reading choices (or clears them), shows
    // the sources' paths and shows the window on its first page, with the first source's
    // preview when the choices are known.
    void openSources(const TProjet &project, const QStringList &sourcePaths);
    void openSource(const TProjet &project, const QString &sourcePath) { openSources(project, {sourcePath}); }

    // The reading choices; each reloads the preview once a structure is chosen.
    void setStructure(SourceStructure structure);
    void setEncoding(SourceEncoding encoding);
    void setSeparator(QChar separator);
    void setQuotedFields(bool quoted);
    // Tagged text: the document tag, and the field tags with their field entries.
    void setDocumentTag(const QString &tag);
    bool addFieldTag(const QString &tag);
    void removeFieldTag(int index);
    void clearTags();
    void setNumbering(bool numbering);

    void showPage(Page page);
    Page currentPage() const;

    // One source: asks for the output name, then converts (convertTo). Several: converts them
    // all (convertAll). Returns the number of documents written, or -1 when none was written.
    int convert();
    // Converts the first source into `answer` in the project's CorpusXML folder (".xml" added
    // when it has no extension), the others into corpora named after them: asks before
    // replacing a file, writes the logbook, shows the first documents of the first corpus.
    int convertTo(const QString &answer);
    // The same with every corpus named after its source.
    int convertAll();
    // The project's Preformat logbook in the log viewer.
    void showLogbook();

    // What the conversion would use now.
    TextConversion conversion() const;
    const TextPreview &preview() const { return m_preview; }
    QString sourcePath() const { return m_sourcePaths.value(0); }
    const QStringList &sourcePaths() const { return m_sourcePaths; }

    // Controls that the tests and the program reach.
    TFieldList *fieldList() const { return m_fields; }
    QPushButton *pageButton(Page page) const { return m_pageButtons[page]; }
    QPushButton *convertButton() const { return m_convert; }
    QTableWidget *delimitedPreview() const { return m_grid; }
    QPlainTextEdit *taggedPreview() const { return m_text; }
    QLineEdit *documentTagBox() const { return m_documentTag; }
    QListWidget *tagList() const { return m_tagList; }
    TProgres *progress() const { return m_progress; }
    TXMLGridDisplay *resultGrid() const { return m_result; }

signals:
    // A corpus file was written (the dashboard lists its XML corpora again).
    void corpusWritten(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createParametersPage();
    QWidget *createFieldsPage();
    QWidget *createConversionPage();
    void choicesChanged();
    void reloadPreview();
    void fillPreviews();
    void tagsChanged();
    void updateButtons();
    void addSelectionAs(bool documentTag);
    void showChoices();
    QString previewHint() const;
    int runConversion(const QString &firstOutputPath);

    UserMessages *m_messages;
    std::unique_ptr<UserMessages> m_ownMessages;
    TIniPosDim m_windowState;
    bool m_placed = false;
    bool m_busy = false;
    bool m_settingUp = false;

    TProjet m_project;
    QStringList m_sourcePaths;
    bool m_structureChosen = false;
    TextSourceOptions m_options;
    TextPreview m_preview;

    QLabel *m_heading = nullptr;
    QPushButton *m_pageButtons[3] = {};
    QStackedWidget *m_pages = nullptr;
    QRadioButton *m_delimited = nullptr;
    QRadioButton *m_tagged = nullptr;
    QRadioButton *m_encodings[3] = {};
    QRadioButton *m_separators[3] = {};
    QCheckBox *m_quoted = nullptr;
    QWidget *m_separatorBox = nullptr;
    QWidget *m_tagBox = nullptr;
    QLineEdit *m_documentTag = nullptr;
    QListWidget *m_tagList = nullptr;
    QStackedWidget *m_previews = nullptr;
    QTableWidget *m_grid = nullptr;
    QPlainTextEdit *m_text = nullptr;
    QLabel *m_previewInfo = nullptr;
    TFieldList *m_fields = nullptr;
    QCheckBox *m_all = nullptr;
    QCheckBox *m_numbering = nullptr;
    QPushButton *m_convert = nullptr;
    TProgres *m_progress = nullptr;
    TXMLGridDisplay *m_result = nullptr;
};
