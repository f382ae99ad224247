// The query panel of the viewer: nine word slots in three groups (the words of a group joined
// by "ET", the groups by "OU"), a waste bin, one check box per period and the search button.
// Words reach the slots by typing (with completion), by double-click on a list, by drag and drop from the viewer's lists
// and maps (MIME type "application/x-tavirene-word", the word in UTF-8), or by "marquer pour
// retour docs". The drag format is the viewer's shared one (viewerservices.h).
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QListWidget>
#include <QString>
#include <QWidget>
#include <array>
#include <vector>

#include "viewer/documentquery.h"

class QCompleter;
class QPushButton;
class QStringListModel;
class QVBoxLayout;

// A list of words whose items are dragged with the viewer's word format (the descriptor list
// of the documents page, the word list of the query panel).
class TWordList : public QListWidget
{
public:
    explicit TWordList(QWidget *parent = nullptr);

protected:
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
};

// One slot of the query grid: a box where the user types a descriptor (completed from the
// descriptor list) or drops one; dragging the pointer out of the box carries its word to
// another slot or to the waste bin.
class TLabelKwd : public QLineEdit
{
    Q_OBJECT
public:
    TLabelKwd(int group, int slot, QWidget *parent = nullptr);
    int group() const { return m_group; }
    int slot() const { return m_slot; }
    // The word as the index fields hold it: typed text in upper case without accents.
    QString word() const;
    void setWord(const QString &word);

signals:
    // A word was dropped here from `source` (another slot, a list, a map label...).
    void wordDropped(TLabelKwd *target, const QString &word, QObject *source);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    int m_group;
    int m_slot;
    bool m_dragging = false;
};

class QueryPanel : public QWidget
{
    Q_OBJECT
public:
    explicit QueryPanel(QWidget *parent = nullptr);

    // One check box per period, captioned with its indexation name, all checked.
    void setPeriods(const QStringList &indexations);
    // The check boxes of the periods, in order (true: searched).
    std::vector<bool> searchedPeriods() const;
    bool synonymsWanted() const;

    QueryGrid grid() const;
    void setGrid(const QueryGrid &grid);
    TLabelKwd *slotLabel(int group, int slot) const { return m_slots[group][slot]; }

    // Puts the word (less a trailing ">>") into the first free slot in reading order; false
    // when all nine are taken.
    bool addWord(const QString &word);
    // Puts the word into the first free slot of the first group, then asks for the documents
    // page and runs the search.
    void markForDocuments(const QString &word);
    // Empties all nine slots.
    void clearSlots();
    // The words the slots complete from: the descriptor list's items (a ">>" marker is dropped).
    void setDescriptorWords(const QStringList &items);
    // The words selected on the trends page; a double-click puts one into the grid.
    void setTrendWords(const QStringList &words);
    QListWidget *trendWordList() const { return m_trendWords; }

signals:
    // The search button, or a word dropped from a list or a map.
    void searchRequested();
    // "marquer pour retour docs": the main form shows the documents page.
    void documentsPageRequested();

private:
    void placeDroppedWord(TLabelKwd *target, const QString &word, QObject *source);

    std::array<std::array<TLabelKwd *, kQuerySlots>, kQueryGroups> m_slots {};
    QVBoxLayout *m_periodBoxes = nullptr;
    QList<QCheckBox *> m_periodChecks;
    TWordList *m_trendWords = nullptr;
    QStringListModel *m_descriptorWords = nullptr;
    QCheckBox *m_synonyms = nullptr;
    QPushButton *m_search = nullptr;
};
