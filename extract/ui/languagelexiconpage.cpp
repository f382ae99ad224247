/*
 * Edits a language lexicon held by m_editor. A fixed grid of kGridRows rows shows a window of the
 * entry list, placed by a separate scroll bar. The page offers searches by form and by reference,
 * and a right-click menu that opens one add/modify/delete dialog. It also has an integrity report,
 * and a save button that is visible only while there are unsaved changes. The grid holds no data
 * of its own: fillGrid rebuilds every item from m_editor.entries(), starting at the scroll value,
 * after each scroll, load and change. A grid row maps back to an entry as scroll value plus row,
 * and countChanged follows each load and change.
 */
#include "extract/ui/languagelexiconpage.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/feedback.h"
#include "app/ui/translateform.h"

namespace {

// The category list of the entry dialog; an entry keeps the first letter.
const char16_t *const kCategories[] = {u"A - Adjectif", u"D - Adverbe", u"N - Nom", u"V - Verbe"};

// Maps a stored category letter back to its index in the dialog, comparing against the letter
// upper-cased; for example 'n' gives 2. A null or unknown letter gives -1, which leaves the combo
// box empty.
int categoryIndex(QChar letter)
{
    for (int i = 0; i < int(std::size(kCategories)); ++i)
        if (QChar(kCategories[i][0]) == letter.toUpper())
            return i;
    return -1;
}

} // namespace

TLanguageLexiconPage::TLanguageLexiconPage(UserMessages &messages, QWidget *parent)
    : QWidget(parent), m_messages(messages)
{
    // The grid keeps a fixed number of rows that are reused as a window over the list. Editing in
    // place is off because every change goes through the entry dialog.
    m_grid = new QTableWidget(kGridRows, 4, this);
    m_grid->setObjectName(QStringLiteral("GrilleLangue"));
    m_grid->setHorizontalHeaderLabels({translated(u"N°"), translated(u"Terme"), translated(u"Référence"), translated(u"Type")});
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The number and type columns are sized to their contents; term and reference share the rest
    // of the width.
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // The grid is exactly as tall as its rows: the scroll bar beside it moves over the list.
    m_grid->setFixedHeight(m_grid->horizontalHeader()->sizeHint().height()
                           + kGridRows * m_grid->verticalHeader()->defaultSectionSize() + 2 * m_grid->frameWidth());
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both are filtered because wheel events reach the viewport while key presses reach the grid
    // itself (see eventFilter).
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    // The menu is built anew on each right click, so modify and delete are enabled only when the
    // selected row holds an entry.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        connect(menu.addAction(translated(u"ajouter")), &QAction::triggered, this, [this] { addEntry(); });
        QAction *modify = menu.addAction(translated(u"modifier"));
        QAction *remove = menu.addAction(translated(u"supprimer"));
        modify->setEnabled(selectedPosition() >= 0);
        remove->setEnabled(selectedPosition() >= 0);
        connect(modify, &QAction::triggered, this, [this] { modifyEntry(); });
        connect(remove, &QAction::triggered, this, [this] { deleteEntry(); });
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });
    m_scroll = new QScrollBar(Qt::Vertical, this);
    // The page step equals the grid height, so a page click moves by one full grid.
    m_scroll->setPageStep(kGridRows);
    // Any change of the value, by the user or by code, redraws the grid.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this] { fillGrid(); });

    m_formSearch = new QLineEdit(this);
    m_formSearch->setObjectName(QStringLiteral("RechercheTerme"));
    m_referenceSearch = new QLineEdit(this);
    m_referenceSearch->setObjectName(QStringLiteral("RechercheReference"));
    m_searchResult = new QLabel(this);
    // Typing a form copies it into the reference box. Only Return starts a search, by form or by
    // reference depending on the box.
    connect(m_formSearch, &QLineEdit::textEdited, m_referenceSearch, &QLineEdit::setText);
    connect(m_formSearch, &QLineEdit::returnPressed, this, [this] { searchForm(m_formSearch->text()); });
    connect(m_referenceSearch, &QLineEdit::returnPressed, this, [this] { searchReference(m_referenceSearch->text()); });

    auto *check = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), translated(u"vérifier"), this);
    check->setObjectName(QStringLiteral("ButtonVerifier"));
    check->setToolTip(translated(u"vérifier l'intégrité du lexique de langue"));
    connect(check, &QPushButton::clicked, this, [this] { checkIntegrity(); });
    m_save = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), translated(u"sauver"), this);
    m_save->setObjectName(QStringLiteral("ButtonSauver"));
    m_save->setVisible(false);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    m_report = new QPlainTextEdit(this);
    m_report->setReadOnly(true);
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);

    const auto caption = [this](const char16_t *text, QWidget *box) {
        auto *label = new QLabel(translated(text), this);
        label->setBuddy(box);
        return label;
    };
    auto *searches = new QFormLayout;
    searches->addRow(caption(u"Rechercher le terme", m_formSearch), m_formSearch);
    searches->addRow(caption(u"Rechercher le terme de référence", m_referenceSearch), m_referenceSearch);
    searches->addRow(QString(), m_searchResult);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(check);
    buttons->addWidget(m_save);
    buttons->addStretch();
    auto *side = new QVBoxLayout;
    side->addLayout(searches);
    side->addLayout(buttons);
    side->addStretch();
    side->addWidget(new QLabel(translated(u"Clic droit sur la grille : ajouter, modifier ou supprimer un terme."), this));
    auto *gridAndBar = new QHBoxLayout;
    gridAndBar->setSpacing(0);
    gridAndBar->addWidget(m_grid, 1);
    gridAndBar->addWidget(m_scroll);
    auto *top = new QHBoxLayout;
    top->addLayout(gridAndBar, 3);
    top->addLayout(side, 2);
    // The integrity report below, the whole width: its lines are long.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_report, 1);
}

// Loading returns to the top and clears the previous report, search result and unsaved mark. It
// returns the editor's result, but the grid and the count are refreshed even when loading failed.
bool TLanguageLexiconPage::load(const QString &path)
{
    const bool loaded = m_editor.load(path, m_messages);
    m_scroll->setValue(0);
    fillGrid();
    m_save->setVisible(false);
    m_report->clear();
    m_searchResult->clear();
    emit countChanged(m_editor.countLabel());
    return loaded;
}

int TLanguageLexiconPage::firstShown() const
{
    return m_scroll->value();
}

void TLanguageLexiconPage::fillGrid()
{
    const QList<TTerme> &entries = m_editor.entries();
    // The maximum keeps the last window full. If kGridRows were 20, 100 entries would let the top
    // run from 0 to 80; with fewer entries than rows it stays 0.
    m_scroll->setMaximum(std::max(0, int(entries.size()) - kGridRows));
    const int first = m_scroll->value();
    QFont bold = m_grid->font();
    bold.setBold(true);
    for (int row = 0; row < kGridRows; ++row) {
        const int position = first + row;
        const bool shown = position < entries.size();
        // Rows past the end get an empty entry, so that blank cells overwrite what was shown
        // before.
        const TTerme entry = shown ? entries[position] : TTerme();
        // The number column shows the 0-based position of the entry in the list.
        const QStringList cells{shown ? QString::number(position) : QString(), entry.forme, entry.reference,
                                entry.categorie.isNull() ? QString() : QString(entry.categorie)};
        // A form that is its own reference is a reference form: red, the form in bold.
        const bool isReference = shown && entry.forme == entry.reference;
        for (int column = 0; column < 4; ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            if (isReference)
                item->setForeground(Qt::red);
            if (isReference && column == 1)
                item->setFont(bold);
            m_grid->setItem(row, column, item);
        }
    }
}

// Positions outside the list are ignored, so a failed search only changes the label. The grid
// scrolls only when the entry is outside the window, and then puts it at the top unless that would
// leave a short last window. For example, with 100 entries and 20 rows, position 95 gives top 80
// and selects grid row 15.
void TLanguageLexiconPage::showPosition(int position)
{
    if (position < 0 || position >= m_editor.entries().size())
        return;
    if (position < m_scroll->value() || position >= m_scroll->value() + kGridRows)
        m_scroll->setValue(std::min(position, std::max(0, int(m_editor.entries().size()) - kGridRows)));
    // Needed when the scroll value did not move: valueChanged then does not fire, and the grid
    // would keep showing stale entries.
    fillGrid();
    m_grid->selectRow(position - m_scroll->value());
}

int TLanguageLexiconPage::selectedPosition() const
{
    const QList<QTableWidgetItem *> items = m_grid->selectedItems();
    if (items.isEmpty())
        return -1;
    // The grid row plus the scroll value gives the list position; a selected blank row past the
    // end gives -1.
    const int position = m_scroll->value() + items.first()->row();
    return position < m_editor.entries().size() ? position : -1;
}

void TLanguageLexiconPage::searchForm(const QString &text)
{
    // Both searches trim the text, and searchLabel gets the found position to word the result.
    const int position = m_editor.findForm(text.trimmed());
    m_searchResult->setText(m_editor.searchLabel(text.trimmed(), position));
    showPosition(position);
}

void TLanguageLexiconPage::searchReference(const QString &text)
{
    const int position = m_editor.findReference(text.trimmed());
    m_searchResult->setText(m_editor.searchLabel(text.trimmed(), position));
    showPosition(position);
}

QString TLanguageLexiconPage::searchResult() const
{
    return m_searchResult->text();
}

// Runs after every edit: it redraws the grid, shows the save button only while the editor holds
// unsaved changes, and updates the count.
void TLanguageLexiconPage::changed()
{
    fillGrid();
    m_save->setVisible(m_editor.isChanged());
    emit countChanged(m_editor.countLabel());
}

void TLanguageLexiconPage::addEntry()
{
    runEntryDialog(DialogUse::Add, -1);
}

void TLanguageLexiconPage::modifyEntry()
{
    if (selectedPosition() >= 0)
        runEntryDialog(DialogUse::Modify, selectedPosition());
}

void TLanguageLexiconPage::deleteEntry()
{
    if (selectedPosition() >= 0)
        runEntryDialog(DialogUse::Delete, selectedPosition());
}

// One dialog serves three uses. Add edits every field; Modify locks the form; Delete locks
// everything and only confirms. Returns true when the dialog was accepted.
bool TLanguageLexiconPage::runEntryDialog(DialogUse use, int position)
{
    const TTerme entry = position >= 0 ? m_editor.entries()[position] : TTerme();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("DialogueTerme"));
    dialog.setWindowTitle(use == DialogUse::Add      ? translated(u"Ajout d'un nouveau terme")
                          : use == DialogUse::Modify ? translated(u"Edition de la nature d'un terme")
                                                     : translated(u"Suppression d'un terme"));
    auto *form = new QLineEdit(entry.forme, &dialog);
    form->setObjectName(QStringLiteral("Terme"));
    form->setReadOnly(use != DialogUse::Add);
    auto *reference = new QLineEdit(entry.reference, &dialog);
    reference->setObjectName(QStringLiteral("Reference"));
    reference->setReadOnly(use == DialogUse::Delete);
    auto *category = new QComboBox(&dialog);
    category->setObjectName(QStringLiteral("Categorie"));
    for (const char16_t *caption : kCategories)
        category->addItem(translated(caption));
    // Add starts with no category so that the user must choose one; otherwise the entry's letter
    // is selected, or none if it is unknown.
    category->setCurrentIndex(use == DialogUse::Add ? -1 : categoryIndex(entry.categorie));
    category->setEnabled(use != DialogUse::Delete);
    auto *note = new QLabel(&dialog);
    note->setObjectName(QStringLiteral("Message"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    auto *layout = new QFormLayout(&dialog);
    layout->addRow(translated(u"Terme : "), form);
    layout->addRow(translated(u"Référence à "), reference);
    layout->addRow(translated(u"Catégorie : "), category);
    layout->addRow(note);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK keeps the dialog open on incomplete input or on a form that already exists. Delete skips
    // every check.
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        const QChar letter = category->currentIndex() >= 0 ? QChar(kCategories[category->currentIndex()][0]) : QChar();
        if (use == DialogUse::Delete) {
            m_editor.remove(position);
            dialog.accept();
            return;
        }
        if (form->text().trimmed().isEmpty() || reference->text().trimmed().isEmpty() || letter.isNull()) {
            m_messages.message(UserMessages::Kind::Information, translated(u"Entrée incomplète"));
            return;
        }
        if (use == DialogUse::Modify) {
            // Modify stores the reference trimmed and upper-cased; the form itself is not touched.
            m_editor.modify(position, reference->text().trimmed().toUpper(), letter);
            dialog.accept();
            return;
        }
        int at = -1;
        // add receives the raw texts and sets at to the entry's position. When the form exists,
        // that entry is shown behind the dialog and the note names it, and the dialog stays open
        // for another try.
        if (m_editor.add(form->text(), reference->text(), letter, &at) == TLanguageLexiconEditor::AddOutcome::Exists) {
            showPosition(at);
            note->setText(form->text().trimmed().toUpper() + translated(u" existe déjà !") + QStringLiteral(" (")
                          + QString::number(at) + QLatin1Char(')'));
            return;
        }
        // changed runs before showPosition so that the scroll maximum already counts the new
        // entry; otherwise setValue could clamp short of a new last entry. It runs again once exec
        // returns.
        changed();
        showPosition(at);
        dialog.accept();
    });
    dialog.setMinimumWidth(420);
    // The cursor goes where there is something to type.
    if (use == DialogUse::Modify)
        reference->setFocus();
    else if (use == DialogUse::Delete)
        buttons->button(QDialogButtonBox::Cancel)->setFocus();
    // A cancelled dialog has changed nothing, since every edit happens only on an accepted OK.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    changed();
    // After a modification the same entry is reselected. Add has already shown its entry, and a
    // deleted one has nothing to show.
    if (use == DialogUse::Modify)
        showPosition(position);
    return true;
}

void TLanguageLexiconPage::checkIntegrity()
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    m_report->setPlainText(m_editor.integrityReport(now).join(QLatin1Char('\n')));
}

void TLanguageLexiconPage::save()
{
    // save gives a message on success and nothing on failure. On failure the button stays visible
    // so that saving can be tried again.
    if (const std::optional<QString> done = m_editor.save(m_messages)) {
        m_save->setVisible(false);
        m_messages.message(UserMessages::Kind::Information, *done);
    }
}

bool TLanguageLexiconPage::eventFilter(QObject *watched, QEvent *event)
{
    // The grid has no scroll bar of its own: the wheel and the arrow keys past its edges move
    // the one over the list.
    if (watched == m_grid->viewport() && event->type() == QEvent::Wheel) {
        // angleDelta is in eighths of a degree, so a usual notch of 120 moves 3 entries; a
        // negative delta (wheel down) moves the top further down the list. Returning true keeps
        // the grid from handling the wheel itself.
        const int steps = static_cast<QWheelEvent *>(event)->angleDelta().y() / 40;
        m_scroll->setValue(m_scroll->value() - steps);
        return true;
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int row = m_grid->currentRow();
        // Up on the top row or Down on the bottom row scrolls by one entry. PageUp and PageDown
        // move a whole grid from any row, and other keys go to the grid. The current grid row
        // stays put, so it now shows the neighbouring entry.
        const int move = key == Qt::Key_Up && row == 0                  ? -1
                         : key == Qt::Key_Down && row == kGridRows - 1 ? 1
                         : key == Qt::Key_PageUp                        ? -kGridRows
                         : key == Qt::Key_PageDown                      ? kGridRows
                                                                        : 0;
        if (move != 0) {
            // setValue keeps the value between 0 and the maximum, so moves past either end stop
            // there.
            m_scroll->setValue(m_scroll->value() + move);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
