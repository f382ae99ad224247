/*
 * Builds a panel, laid out in two rows, that chooses work-list candidates by word count (one check
 * box each for one to four words), minimum occurrence and a piece of text, and applies bulk
 * actions through a TBulkEditor to the TWorkbench it holds by reference. Each change of a control
 * calls updateCount, which works out the chosen rows again through bulkRows. It enables the select
 * and action buttons only when at least one row is chosen, and the undo button only while the
 * editor can undo. apply and undo run the editor, show what was done beside the buttons and emit
 * listsChanged only when a group changed. forgetUndo clears the editor's undo state and the done
 * text.
 */
#include "extract/ui/bulkpanel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "app/ui/translateform.h"
#include "app/vxglobal.h"
#include "extract/workbench.h"

namespace {

// What each action did, for the line beside the buttons.
QString doneText(TBulkAction action, int count)
{
    switch (action) {
    case TBulkAction::Validate: return translateFormat(QStringLiteral("%.0n candidats validés"), count);
    case TBulkAction::Seen: return translateFormat(QStringLiteral("%.0n candidats marqués vus"), count);
    // Delete breaks out to the final return, so the function gives a text for any value of action.
    case TBulkAction::Delete: break;
    }
    return translateFormat(QStringLiteral("%.0n candidats supprimés"), count);
}

} // namespace

TBulkPanel::TBulkPanel(TWorkbench &bench, QWidget *parent) : QWidget(parent), m_bench(bench)
{
    setObjectName(QStringLiteral("PanneauMasse"));
    // Two rows, so that the panel fits under the lists: the choice and its count, then the
    // actions and what the last one did.
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 2, 0, 2);
    rows->setSpacing(2);
    auto *layout = new QHBoxLayout;
    auto *actions = new QHBoxLayout;
    rows->addLayout(layout);
    rows->addLayout(actions);
    layout->addWidget(new QLabel(translated(u"Candidats de"), this));
    for (int size = 1; size <= 4; ++size) {
        auto *box = new QCheckBox(QString::number(size), this);
        // The box is checked before it is connected, so no toggled signal reaches updateCount
        // while m_count and the buttons are still null.
        box->setChecked(true);
        box->setToolTip(translated(u"nombre de mots du groupe"));
        connect(box, &QCheckBox::toggled, this, [this] { updateCount(); });
        layout->addWidget(box);
        m_sizes << box;
    }
    layout->addWidget(new QLabel(translated(u"mots, fréquence min"), this));
    m_minOcc = new QSpinBox(this);
    m_minOcc->setObjectName(QStringLiteral("SpinFrequenceMin"));
    // Setting the range raises the value to 1 before the connection exists, so the default minimum
    // is one occurrence.
    m_minOcc->setRange(1, 9999999);
    connect(m_minOcc, &QSpinBox::valueChanged, this, [this] { updateCount(); });
    layout->addWidget(m_minOcc);
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("EditContient"));
    m_text->setPlaceholderText(translated(u"contenant le texte"));
    m_text->setClearButtonEnabled(true);
    // The field is wide enough for the placeholder plus 60 pixels for the clear button.
    m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(m_text->placeholderText()) + 60);
    connect(m_text, &QLineEdit::textChanged, this, [this] { updateCount(); });
    layout->addWidget(m_text);
    m_count = new QLabel(this);
    layout->addWidget(m_count);
    layout->addStretch();

    m_select = new QPushButton(translated(u"sélectionner"), this);
    m_select->setToolTip(translated(u"sélectionner ces candidats dans la liste des termes"));
    // The panel only hands the rows over; the page does the selecting.
    connect(m_select, &QPushButton::clicked, this, [this] { emit rowsToSelect(chosenRows()); });
    actions->addWidget(m_select);
    // The helper is used only while the constructor runs, so capturing the layout by reference is
    // enough. Each connection captures its own action by value.
    const auto actionButton = [&](const char16_t *caption, TBulkAction action, QStyle::StandardPixmap icon) {
        auto *button = new QPushButton(style()->standardIcon(icon), translated(caption), this);
        connect(button, &QPushButton::clicked, this, [this, action] { apply(action); });
        actions->addWidget(button);
        m_actions << button;
    };
    actionButton(u"valider", TBulkAction::Validate, QStyle::SP_DialogApplyButton);
    actionButton(u"marquer vus", TBulkAction::Seen, QStyle::SP_DialogYesButton);
    actionButton(u"supprimer", TBulkAction::Delete, QStyle::SP_TrashIcon);
    m_undo = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), translated(u"défaire"), this);
    m_undo->setToolTip(translated(u"annuler la dernière action groupée"));
    connect(m_undo, &QPushButton::clicked, this, [this] { undo(); });
    actions->addWidget(m_undo);
    m_done = new QLabel(this);
    // Stretch factor 1 lets the done label take the remaining width.
    actions->addWidget(m_done, 1);
    updateCount();
}

TBulkSelection TBulkPanel::selection() const
{
    TBulkSelection selection;
    // Cleared first, so only the checked boxes count. Box i stands for i+1 words: with boxes 0 and
    // 2 checked, the sizes are {1, 3}.
    selection.sizes.clear();
    for (int i = 0; i < m_sizes.size(); ++i)
        if (m_sizes[i]->isChecked())
            selection.sizes.insert(i + 1);
    selection.minOcc = m_minOcc->value();
    selection.text = m_text->text();
    return selection;
}

void TBulkPanel::setSelection(const TBulkSelection &selection)
{
    // Sizes outside 1 to 4 have no box and are dropped.
    for (int i = 0; i < m_sizes.size(); ++i)
        m_sizes[i]->setChecked(selection.sizes.contains(i + 1));
    m_minOcc->setValue(selection.minOcc);
    m_text->setText(selection.text);
    // Each setter above fires updateCount only when its value changes, so this call covers a
    // selection equal to the current one.
    updateCount();
}

QList<int> TBulkPanel::chosenRows() const
{
    // Worked out from the current controls and workbench at each call, with no cache.
    return bulkRows(m_bench, selection());
}

int TBulkPanel::apply(TBulkAction action)
{
    const int count = m_editor.apply(m_bench, action, selection());
    m_done->setText(doneText(action, count));
    // A count of 0 means no group changed, so the lists are not redrawn.
    if (count > 0)
        emit listsChanged();
    updateCount();
    return count;
}

int TBulkPanel::undo()
{
    const int count = m_editor.undo(m_bench);
    // When nothing was undone the line is emptied instead of reporting zero.
    m_done->setText(count > 0 ? translateFormat(QStringLiteral("%.0n candidats remis comme avant"), count) : QString());
    if (count > 0)
        emit listsChanged();
    updateCount();
    return count;
}

void TBulkPanel::forgetUndo()
{
    m_editor.forget();
    m_done->clear();
    updateCount();
}

void TBulkPanel::updateCount()
{
    const int chosen = int(chosenRows().size());
    m_count->setText(translateFormat(QStringLiteral("%.0n candidats choisis"), chosen));
    for (QPushButton *button : std::as_const(m_actions))
        button->setEnabled(chosen > 0);
    m_select->setEnabled(chosen > 0);
    // Undo is enabled from the editor's state alone, whatever the current choice takes.
    m_undo->setEnabled(m_editor.canUndo());
}

QString TBulkPanel::countText() const
{
    return m_count->text();
}
