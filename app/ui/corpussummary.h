// The corpus summary window ("Analyse sommaire de corpus"): the document count of a corpus
// and the word counts of each of its fields, as plain text the user can copy.
#pragma once

#include <QWidget>

#include "app/iniposdim.h"

class QPlainTextEdit;

class TFormAnalyseCorpus : public QWidget
{
    Q_OBJECT
public:
    explicit TFormAnalyseCorpus(QWidget *parent = nullptr);
    ~TFormAnalyseCorpus() override;

    // Reads the corpus, shows its summary and brings the window to the front; false (and the
    // window left as it was) when the corpus cannot be read.
    bool showCorpus(const QString &corpusPath);
    QString summaryText() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    TIniPosDim m_windowState;
    QPlainTextEdit *m_text;
    bool m_placed = false;
};
