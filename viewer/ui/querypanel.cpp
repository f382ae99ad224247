// The query panel: slots, waste bin, period check boxes and search button.
#include "viewer/ui/querypanel.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QTreeView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <functional>

#include "app/vxglobal.h"
#include "extract/normalise.h"
#include "viewer/ui/viewerservices.h"

namespace {

// A list item may end with this marker; cleanWord chops it.
const QString kListMarker = QStringLiteral(">>");
// The external-links tree adds this suffix and a count after a word; cleanWord cuts from it on.
const QString kTreeSuffix = QStringLiteral(" ~");

// A word as it arrives from a list (marker ">>") or the external-links tree (" ~" and a count).
QString cleanWord(QString word)
{
    // The suffix is cut first, so "mot>> ~ 3" becomes "mot>>" and then "mot"; "mot ~ 12" becomes
    // "mot".
    const qsizetype tilde = word.indexOf(kTreeSuffix);
    if (tilde >= 0)
        word.truncate(tilde);
    if (word.endsWith(kListMarker))
        word.chop(kListMarker.size());
    return word.trimmed();
}

QPixmap wasteBinPicture()
{
    QPixmap picture(40, 44);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(70, 70, 70), 2));
    painter.setBrush(QColor(200, 205, 210));
    painter.drawRect(6, 8, 28, 4);           // lid
    painter.drawRect(16, 3, 8, 5);           // handle
    QPolygonF body({QPointF(9, 14), QPointF(31, 14), QPointF(28, 41), QPointF(12, 41)});
    painter.drawPolygon(body);
    // Three vertical strokes are drawn on the bin's body.
    for (int x : {15, 20, 25})
        painter.drawLine(x, 18, x, 37);
    return picture;
}

// The waste bin: a slot dropped on it is emptied, a click empties them all.
class WasteBin : public QLabel
{
public:
    // The two callbacks let the bin empty slots without knowing the panel.
    WasteBin(std::function<void(TLabelKwd *)> clearSlot, std::function<void()> clearAll, QWidget *parent)
        : QLabel(parent), m_clearSlot(std::move(clearSlot)), m_clearAll(std::move(clearAll))
    {
        setPixmap(wasteBinPicture());
        setAcceptDrops(true);
        setToolTip(translateText(QStringLiteral("Double-clic pour effacer les descripteurs, ou bien glisser-déposer dans corbeille")));
    }

protected:
    // Any press, of any button, empties every slot through m_clearAll.
    void mousePressEvent(QMouseEvent *) override { m_clearAll(); }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // Only drags that start from a query slot are taken; words dragged from lists or maps are
        // refused here.
        if (qobject_cast<TLabelKwd *>(event->source()))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        if (auto *slot = qobject_cast<TLabelKwd *>(event->source())) {
            m_clearSlot(slot);
            event->acceptProposedAction();
        }
    }

private:
    std::function<void(TLabelKwd *)> m_clearSlot;
    std::function<void()> m_clearAll;
};

// The joining words "et" and "ou" also join the words of a query's description, in lower case;
// the labels between the boxes show them in capitals.
QLabel *joinLabel(const QString &french, QWidget *parent)
{
    // The French word is translated first, then capitalised, so the label shows the translated
    // joining word.
    auto *label = new QLabel(translateText(french).toUpper(), parent);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A list or a grid of words, as opposed to a map label, a legend or the external-links tree.
bool isListOfWords(QObject *source)
{
    // A tree view is also an item view, so it has to be left out by name.
    return qobject_cast<QAbstractItemView *>(source) && !qobject_cast<QTreeView *>(source);
}

// The word a drag carries, empty when it carries none.
QString wordFromMimeData(const QMimeData *data)
{
    // A null data pointer or a drag without the word format both give an empty string.
    return data && data->hasFormat(wordMimeType()) ? QString::fromUtf8(data->data(wordMimeType())) : QString();
}

} // namespace

// TWordList ------------------------------------------------------------------------------

TWordList::TWordList(QWidget *parent)
    : QListWidget(parent)
{
    setDragEnabled(true);
    // DragOnly makes the list a drag source that never takes drops.
    setDragDropMode(QAbstractItemView::DragOnly);
}

QStringList TWordList::mimeTypes() const
{
    return {wordMimeType()};
}

QMimeData *TWordList::mimeData(const QList<QListWidgetItem *> &items) const
{
    // Only the first selected item's text is carried.
    return items.isEmpty() ? nullptr : wordMimeData(items.first()->text());
}

// TLabelKwd ------------------------------------------------------------------------------

TLabelKwd::TLabelKwd(int group, int slot, QWidget *parent)
    : QLineEdit(parent), m_group(group), m_slot(slot)
{
    // The name counts from 1: group 0, slot 1 is "querySlot12".
    setObjectName(QStringLiteral("querySlot%1%2").arg(group + 1).arg(slot + 1));
    setAcceptDrops(true);
    setMinimumSize(90, 26);
    setClearButtonEnabled(true);
    setPlaceholderText(translateText(QStringLiteral("descripteur")));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, QColor(255, 255, 238));
    setPalette(colours);
    // The tooltip shows the whole word when the box is too narrow.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) { setToolTip(text); });
}

QString TLabelKwd::word() const
{
    // The word is cleaned and normalised, so grid() and searches see that form rather than the
    // typed text.
    return normalise(cleanWord(text()));
}

void TLabelKwd::setWord(const QString &word)
{
    setText(word);
    // Putting the cursor at 0 shows the start of a word longer than the box.
    setCursorPosition(0);
}

void TLabelKwd::mousePressEvent(QMouseEvent *event)
{
    // Each press allows one new drag.
    m_dragging = false;
    QLineEdit::mousePressEvent(event);
}

void TLabelKwd::mouseMoveEvent(QMouseEvent *event)
{
    // Inside the box the pointer selects text; leaving it with the button down takes the word along.
    if ((event->buttons() & Qt::LeftButton) && !m_dragging && !word().isEmpty()
        && !rect().contains(event->position().toPoint())) {
        // The flag stops further moves of the same press from starting a second drag.
        m_dragging = true;
        startWordDrag(this, word());
        return;
    }
    QLineEdit::mouseMoveEvent(event);
}

void TLabelKwd::dragEnterEvent(QDragEnterEvent *event)
{
    // A slot refuses its own drag, so dropping a word back on its own box does nothing.
    if (event->source() != this && !wordFromMimeData(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TLabelKwd::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this && !wordFromMimeData(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TLabelKwd::dropEvent(QDropEvent *event)
{
    const QString word = wordFromMimeData(event->mimeData());
    if (word.isEmpty() || event->source() == this) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The source goes along so the panel can tell a move between slots from a drop from a list or
    // a map.
    emit wordDropped(this, word, event->source());
}

// QueryPanel -----------------------------------------------------------------------------

QueryPanel::QueryPanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    m_descriptorWords = new QStringListModel(this);
    auto *hint = new QLabel(translateText(QStringLiteral("Tapez un descripteur, double-cliquez dans une liste ou glissez un mot dans une case")), this);
    hint->setObjectName(QStringLiteral("queryHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    for (int g = 0; g < kQueryGroups; ++g) {
        // Groups take the even rows; the odd rows between them hold the "ou" labels.
        const int row = 2 * g;
        for (int s = 0; s < kQuerySlots; ++s) {
            auto *slot = new TLabelKwd(g, s, this);
            // A completer each: one completer shared by several boxes draws its list badly.
            auto *completer = new QCompleter(m_descriptorWords, slot);
            // Completion ignores case and matches anywhere in the word, so typing part of a
            // descriptor offers it.
            completer->setCaseSensitivity(Qt::CaseInsensitive);
            completer->setFilterMode(Qt::MatchContains);
            completer->setMaxVisibleItems(12);
            slot->setCompleter(completer);
            m_slots[g][s] = slot;
            // Slots take the even columns and the "et" labels the odd ones between them, so slot 0
            // is in column 0 and its "et" in column 1.
            grid->addWidget(slot, row, 2 * s);
            if (s + 1 < kQuerySlots)
                grid->addWidget(joinLabel(QStringLiteral("et"), this), row, 2 * s + 1);
            connect(slot, &TLabelKwd::wordDropped, this, &QueryPanel::placeDroppedWord);
            connect(slot, &QLineEdit::returnPressed, this, [this, slot] {
                // Enter in the completion list picks a word; Enter in the box searches.
                if (!slot->completer()->popup()->isVisible())
                    emit searchRequested();
            });
        }
        if (g + 1 < kQueryGroups)
            grid->addWidget(joinLabel(QStringLiteral("ou"), this), row + 1, 0, 1, 2 * kQuerySlots - 1);
    }
    layout->addLayout(grid);

    auto *bottom = new QHBoxLayout;
    auto *bin = new WasteBin([this](TLabelKwd *slot) { slot->setWord(QString()); },
                             [this] { clearSlots(); }, this);
    bin->setObjectName(QStringLiteral("wasteBin"));
    bottom->addWidget(bin);
    auto *options = new QVBoxLayout;
    m_synonyms = new QCheckBox(translateText(QStringLiteral("avec les synonymes")), this);
    m_synonyms->setObjectName(QStringLiteral("synonyms"));
    // Synonyms are searched unless the user clears the box.
    m_synonyms->setChecked(true);
    options->addWidget(m_synonyms);
    m_search = new QPushButton(translateText(QStringLiteral("Rechercher les documents")), this);
    m_search->setObjectName(QStringLiteral("searchDocuments"));
    options->addWidget(m_search);
    bottom->addLayout(options);
    bottom->addStretch();
    layout->addLayout(bottom);

    m_periodBoxes = new QVBoxLayout;
    layout->addLayout(m_periodBoxes);
    m_trendWords = new TWordList(this);
    m_trendWords->setObjectName(QStringLiteral("trendWords"));
    // The trend list stays hidden until setTrendWords gives it words.
    m_trendWords->setVisible(false);
    layout->addWidget(m_trendWords, 1);
    layout->addStretch();
    connect(m_trendWords, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { addWord(item->text()); });
    connect(m_search, &QPushButton::clicked, this, &QueryPanel::searchRequested);
}

void QueryPanel::setPeriods(const QStringList &indexations)
{
    // Deleting the old check boxes also takes them out of the layout before the new period's boxes
    // are added.
    qDeleteAll(m_periodChecks);
    m_periodChecks.clear();
    for (const QString &indexation : indexations) {
        auto *check = new QCheckBox(indexation, this);
        // Every period starts checked.
        check->setChecked(true);
        m_periodBoxes->addWidget(check);
        m_periodChecks << check;
    }
}

std::vector<bool> QueryPanel::searchedPeriods() const
{
    // The flags follow the order of the indexations given to setPeriods.
    std::vector<bool> searched;
    for (const QCheckBox *check : m_periodChecks)
        searched.push_back(check->isChecked());
    return searched;
}

bool QueryPanel::synonymsWanted() const
{
    return m_synonyms->isChecked();
}

QueryGrid QueryPanel::grid() const
{
    QueryGrid grid;
    for (int g = 0; g < kQueryGroups; ++g)
        for (int s = 0; s < kQuerySlots; ++s)
            grid.groups[g][s] = m_slots[g][s]->word();
    return grid;
}

void QueryPanel::setGrid(const QueryGrid &grid)
{
    for (int g = 0; g < kQueryGroups; ++g)
        for (int s = 0; s < kQuerySlots; ++s)
            m_slots[g][s]->setWord(grid.groups[g][s]);
}

bool QueryPanel::addWord(const QString &word)
{
    // The free slot is found on the grid of normalised words; g < 0 means every slot is full, and
    // nothing changes.
    const auto [g, s] = grid().firstFreeSlot();
    if (g < 0)
        return false;
    m_slots[g][s]->setWord(cleanWord(word));
    return true;
}

void QueryPanel::markForDocuments(const QString &word)
{
    const auto [g, s] = grid().firstFreeSlot(0);
    if (g >= 0)
        m_slots[g][s]->setWord(cleanWord(word));
    // Both signals are sent even when no slot was free, so the search runs on the slots as they
    // stand.
    emit documentsPageRequested();
    emit searchRequested();
}

void QueryPanel::clearSlots()
{
    // Writing a default QueryGrid through setGrid goes through setWord for every slot.
    setGrid(QueryGrid());
}

void QueryPanel::setDescriptorWords(const QStringList &items)
{
    QStringList words;
    for (const QString &item : items)
        words << cleanWord(item);
    m_descriptorWords->setStringList(words);
}

void QueryPanel::setTrendWords(const QStringList &words)
{
    m_trendWords->clear();
    m_trendWords->addItems(words);
    m_trendWords->setVisible(!words.isEmpty());
}

void QueryPanel::placeDroppedWord(TLabelKwd *target, const QString &word, QObject *source)
{
    // From another slot the word moves, without a search.
    if (auto *from = qobject_cast<TLabelKwd *>(source)) {
        // word() is normalised, so the moved word shows in its normalised form in the target.
        target->setWord(from->word());
        from->setWord(QString());
        return;
    }
    // From a list the selected item replaces the slot's word; from a map, a legend or the
    // external-links tree it only fills an empty slot.
    if (isListOfWords(source) || isListOfWords(source ? source->parent() : nullptr))
        target->setWord(cleanWord(word));
    else if (target->word().isEmpty())
        target->setWord(cleanWord(word));
    else
        return;
    // A search follows a drop from a list or a drop into an empty slot; a move between slots or a
    // refused drop returns before it.
    emit searchRequested();
}
