/*
 * Implements the shared Preformat widgets and two helpers that translate a French literal and ask
 * for an output file name. The preview grid turns the rows of loadCorpusPreview into a read-only
 * two-column table styled by row kind, and recomputes its name column width on each load and each
 * resize. The field list mirrors a QList<TextFieldEntry> as checkable tree rows, and emits
 * entriesChanged after each change to that list. The m_filling flag keeps the rows the code fills
 * itself from being read back as user edits.
 */
#include "corpus/ui/preformatwidgets.h"

#include <QHeaderView>
#include <QFileInfo>
#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>

#include "app/ui/titledquestion.h"
#include "app/vxglobal.h"
#include "corpus/corpuspreview.h"

namespace {

// Default and minimum width of the names column: each load starts from it and nameColumnWidth
// never goes below it.
constexpr int kNameColumnWidth = 90;
enum FieldColumn { SourceColumn = 0, OutputColumn = 1 };

} // namespace

QString preformatText(const char16_t *french)
{
    return translateText(QString::fromUtf16(french));
}

QString askOutputName(QWidget *parent, const QString &proposed)
{
    const QString title = preformatText(u"Nommer le fichier XML de sortie");
    bool ok = false;
    const QString answer = askTextKeepingTitle(parent, title, title, proposed, &ok);
    // A cancelled question gives a null string; an accepted answer is trimmed, so an answer of
    // only spaces also comes back empty.
    return ok ? answer.trimmed() : QString();
}

// Preview grid ---------------------------------------------------------------------------------

TXMLGridDisplay::TXMLGridDisplay(QWidget *parent) : QTableWidget(parent)
{
    setColumnCount(2);
    horizontalHeader()->setVisible(false);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Rows fit their wrapped text, and the small minimum lets separator rows be set to 3 pixels.
    verticalHeader()->setMinimumSectionSize(3);
    setColumnWidth(0, kNameColumnWidth);
    setWordWrap(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(false);
}

void TXMLGridDisplay::clearGrid()
{
    setRowCount(0);
}

bool TXMLGridDisplay::loadCorpus(const QString &path, int documents)
{
    QList<CorpusPreviewRow> rows;
    // On failure the method returns before touching the rows, so the grid keeps whatever it
    // showed.
    if (!loadCorpusPreview(path, documents, {displayDataField, displayIndexField}, rows))
        return false;
    setRowCount(0);
    setRowCount(int(rows.size()));
    // The names column is as wide as its longest name (within a third of the grid), so that
    // metadata names such as "Original_source_document" are read whole.
    QFont bold = font();
    bold.setBold(true);
    // Reset on each load, so a narrow corpus after a wide one shrinks the column again.
    m_nameWidth = kNameColumnWidth;
    for (const CorpusPreviewRow &row : std::as_const(rows))
        m_nameWidth = std::max(m_nameWidth, QFontMetrics(bold).horizontalAdvance(row.name) + 12);
    setColumnWidth(0, nameColumnWidth());
    const QColor separatorColour = palette().color(QPalette::Mid);
    for (int r = 0; r < rows.size(); ++r) {
        const CorpusPreviewRow &row = rows[r];
        auto *name = new QTableWidgetItem(row.name);
        name->setToolTip(row.name);
        name->setTextAlignment(Qt::AlignRight | Qt::AlignTop);
        // The header row names the corpus shown.
        auto *value = new QTableWidgetItem(row.kind == CorpusPreviewRow::Header && row.value.isEmpty()
                                               ? QFileInfo(path).fileName() : row.value);
        value->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        switch (row.kind) {
        case CorpusPreviewRow::Header:
            name->setFont(bold);
            value->setFont(bold);
            break;
        case CorpusPreviewRow::Metadata:
            name->setForeground(palette().color(QPalette::PlaceholderText));
            break;
        case CorpusPreviewRow::Separator:
            name->setBackground(separatorColour);
            value->setBackground(separatorColour);
            break;
        case CorpusPreviewRow::Field:
            break;
        }
        setItem(r, 0, name);
        setItem(r, 1, value);
        if (row.kind == CorpusPreviewRow::Separator) {
            // Without the Fixed mode the ResizeToContents mode set for all rows would override the
            // 3-pixel height.
            verticalHeader()->setSectionResizeMode(r, QHeaderView::Fixed);
            setRowHeight(r, 3);
        }
    }
    return true;
}

void TXMLGridDisplay::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    // The cap depends on the viewport width, so it is applied again after every resize.
    setColumnWidth(0, nameColumnWidth());
}

int TXMLGridDisplay::nameColumnWidth() const
{
    // Longest name capped at a third of the viewport, never under 90: with m_nameWidth 162 and a
    // 300-pixel viewport, min(162, max(90, 100)) = 100.
    return std::min(m_nameWidth, std::max(kNameColumnWidth, viewport()->width() / 3));
}

// Field list ----------------------------------------------------------------------------------

TFieldList::TFieldList(QWidget *parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setStyleSheet(QStringLiteral("QTreeWidget::item { padding: 3px 0; }"));
    header()->setSectionResizeMode(QHeaderView::Stretch);
    m_renameTitle = preformatText(u"Nouveau nom de champ");
    m_renamePrompt = preformatText(u" %s renommé en :");
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { askNewName(item); });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        // itemChanged also fires when fillRow sets texts and check states; m_filling skips those,
        // and only the check box of the source column changes the kept flag.
        if (m_filling || column != SourceColumn)
            return;
        const int row = indexOfTopLevelItem(item);
        if (row >= 0 && row < m_entries.size()) {
            m_entries[row].kept = item->checkState(SourceColumn) == Qt::Checked;
            emit entriesChanged();
        }
    });
}

void TFieldList::setColumnTitles(const QString &source, const QString &output)
{
    setHeaderLabels({source, output});
}

void TFieldList::setRenameQuestion(const QString &title, const QString &prompt)
{
    m_renameTitle = title;
    m_renamePrompt = prompt;
}

void TFieldList::setEntries(const QList<TextFieldEntry> &entries)
{
    m_entries = entries;
    // The flag stays set over the whole fill, so the new items raise no per-row signal and
    // entriesChanged is emitted once at the end.
    m_filling = true;
    clear();
    for (int row = 0; row < m_entries.size(); ++row) {
        addTopLevelItem(new QTreeWidgetItem(this));
        fillRow(row);
    }
    m_filling = false;
    emit entriesChanged();
}

void TFieldList::fillRow(int row)
{
    // The caller's flag is restored rather than cleared, so a fillRow inside setEntries does not
    // end that fill's guard early.
    const bool wasFilling = m_filling;
    m_filling = true;
    QTreeWidgetItem *item = topLevelItem(row);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setText(SourceColumn, m_entries[row].sourceName);
    item->setText(OutputColumn, m_entries[row].outputName);
    item->setCheckState(SourceColumn, m_entries[row].kept ? Qt::Checked : Qt::Unchecked);
    m_filling = wasFilling;
}

bool TFieldList::anyKept() const
{
    // False for an empty list.
    return std::any_of(m_entries.begin(), m_entries.end(), [](const TextFieldEntry &entry) { return entry.kept; });
}

void TFieldList::setAllKept(bool kept)
{
    for (int row = 0; row < m_entries.size(); ++row) {
        m_entries[row].kept = kept;
        fillRow(row);
    }
    emit entriesChanged();
}

void TFieldList::setKept(int row, bool kept)
{
    if (row < 0 || row >= m_entries.size())
        return;
    m_entries[row].kept = kept;
    fillRow(row);
    emit entriesChanged();
}

bool TFieldList::renameEntry(int row, const QString &answer)
{
    // An out-of-range row or a name renameFieldEntry refuses returns false before the row is
    // refilled or any signal is emitted.
    if (row < 0 || row >= m_entries.size() || !renameFieldEntry(m_entries[row], answer))
        return false;
    fillRow(row);
    emit entriesChanged();
    return true;
}

// Asked again until the name is accepted (at least two characters once cleaned) or cancelled.
void TFieldList::askNewName(QTreeWidgetItem *item)
{
    const int row = indexOfTopLevelItem(item);
    if (row < 0 || row >= m_entries.size())
        return;
    // The prompt is built once with the output name the row had before the question.
    const QString prompt = formatText(m_renamePrompt, {m_entries[row].outputName});
    QString proposed = m_entries[row].outputName;
    for (;;) {
        bool ok = false;
        const QString answer = askTextKeepingTitle(this, m_renameTitle, prompt, proposed, &ok);
        if (!ok || renameEntry(row, answer))
            return;
        // A refused answer is proposed again, so the user can correct it instead of retyping.
        proposed = answer;
    }
}
