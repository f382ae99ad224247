// The documents page of the Extract window: the documents of the corpus that hold a group,
// one at a time, with every word of the group and every complete occurrence painted.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include "corpus/xmldocvx.h"
#include "extract/documentlookup.h"

class QLabel;
class QPushButton;
class QTextEdit;
class UserMessages;

// One style of the document pane: the text (0), a complete occurrence (1), a word (2).
struct TDocumentStyle
{
    QFont font;
    QColor color;
};
// Read from and written to the settings file, section "Annotate" (docFontName0...).
TDocumentStyle readDocumentStyle(int style);
void writeDocumentStyle(int style, const TDocumentStyle &value);

class TDocumentView : public QWidget
{
    Q_OBJECT
public:
    TDocumentView(UserMessages &messages, QWidget *parent = nullptr);

    // The document holder: the corpus is indexed and read by document number later.
    void openCorpus(const QString &corpusPath);
    void closeCorpus();
    // The two halves of openCorpus. indexCorpus touches no widget: a window may run it on a
    // worker thread while nothing else uses the view, then call clearShown on its own thread.
    void indexCorpus(const QString &corpusPath);
    void clearShown();
    int documentCount() const { return m_documentCount; }

    // Looks up the documents of the in-memory image that hold the group and shows the first;
    // false (after telling the user) when there is none.
    bool lookUp(const TGroupe &group);
    const TFoundDocuments &found() const { return m_found; }
    int position() const { return m_position; }
    void next();
    void previous();

    QTextEdit *pane() const { return m_pane; }
    QString titleText() const;
    QString lineText() const;
    // The back-to-documents key (a virtual key code) returns to the workbench too.
    void setBackKey(int key) { m_backKey = key; }

signals:
    void backRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCurrent();
    void chooseStyles();
    void applyStyles();

    UserMessages &m_messages;
    TXMLdocvx m_corpus;
    int m_documentCount = 0;
    TFoundDocuments m_found;
    QString m_groupText;
    int m_position = 0;
    int m_backKey = 0;
    TDocumentStyle m_styles[3];

    QLabel *m_title;
    QLabel *m_line;
    QTextEdit *m_pane;
    QPushButton *m_previous;
    QPushButton *m_next;
};
