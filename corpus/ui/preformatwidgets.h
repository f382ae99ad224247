// Pieces the Preformat windows share: the preview grid of a converted corpus, the list of
// fields to keep and rename, the question for the output file name, and small helpers.
#pragma once

#include <QList>
#include <QString>
#include <QTableWidget>
#include <QTreeWidget>

#include "corpus/textconvert.h"

class QWidget;

// translateText of a French literal.
QString preformatText(const char16_t *french);

// Creates a widget with an object name, so that translateForm gives it its caption.
template <typename T>
T *namedWidget(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Asks "Nommer le fichier XML de sortie", proposing `proposed`. Empty when cancelled.
QString askOutputName(QWidget *parent, const QString &proposed);

// The preview grid of a converted corpus: names on the left (right-aligned, 90 pixels or as
// wide as the longest name), values on the right, wrapped and growing to fit them.
class TXMLGridDisplay : public QTableWidget
{
    Q_OBJECT
public:
    explicit TXMLGridDisplay(QWidget *parent = nullptr);

    // Shows the metadata and the first `documents` documents of a corpus. False, with the grid
    // unchanged, when the file is no corpus.
    bool loadCorpus(const QString &path, int documents);
    void clearGrid();

    bool displayDataField = false;
    bool displayIndexField = false;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int nameColumnWidth() const;

    int m_nameWidth = 90;   // the longest name of the corpus shown
};

// The field list of the converters: one row per source field with its kept check box and
// source name, then its output name. A double click asks for a new output name.
class TFieldList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TFieldList(QWidget *parent = nullptr);

    void setEntries(const QList<TextFieldEntry> &entries);
    const QList<TextFieldEntry> &entries() const { return m_entries; }
    bool anyKept() const;
    void setAllKept(bool kept);
    void setKept(int row, bool kept);
    // Applies a new output name (cleaned); false, with nothing changed, when it is refused.
    bool renameEntry(int row, const QString &answer);
    // The title and prompt of the rename question; the prompt may hold "%s" for the old name.
    void setRenameQuestion(const QString &title, const QString &prompt);
    void setColumnTitles(const QString &source, const QString &output);

signals:
    void entriesChanged();

private:
    void fillRow(int row);
    void askNewName(QTreeWidgetItem *item);

    QList<TextFieldEntry> m_entries;
    QString m_renameTitle;
    QString m_renamePrompt;
    bool m_filling = false;
};
