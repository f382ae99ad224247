/*
 * Builds the dialog that chooses which terms of a field relation go into the export. The left
 * column shows four figures and a table of each piece's relative weight, and the right column
 * offers either a weight range set by two sliders from 0 to 100 or a multi-selection list copied
 * from the table. A change to either slider, to the list selection or to the choice buttons runs
 * updateChoice, which refreshes the value labels, enables only the controls of the checked choice
 * and lets canConfirm decide whether OK is enabled. After acceptance, chosenPieces reads the
 * pieces from whichever choice is checked.
 */
#include "process/ui/formgephichamp.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/ui/helpclient.h"
#include "app/ui/translateform.h"
#include "process/ui/graphdialogs.h"

namespace {

// Each slider covers whole relative weights from 0 to 100, with a tick and a page step every 10,
// so Page Up from 30 goes to 40.
QSlider *weightSlider(int value, QWidget *parent)
{
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setValue(value);
    slider->setPageStep(10);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(10);
    slider->setMinimumWidth(160);
    return slider;
}

} // namespace

TFormGephiChamp::TFormGephiChamp(const FieldRelation &relation, QWidget *parent) : QDialog(parent), m_relation(relation)
{
    setObjectName(QStringLiteral("FormGephiChamp"));
    setHelpTopic(this, 135);   // graph export
    setWindowTitle(translated(u"Exporter les relations champs-cluster"));

    auto *figureBox = new QFormLayout;
    const char *figureNames[4] = {"LabelFrelMax", "LabelFrelMoy", "LabelFrelMin", "LabelNombreTermes"};
    // The first figure is the constant 100 and is not read from the relation; the mean and minimum
    // come from the relation, and the last figure is the number of pieces.
    const int figureValues[4] = {100, relation.meanRelativeWeight(), relation.minimumRelativeWeight(), int(relation.pieces.size())};
    for (int f = 0; f < 4; ++f) {
        m_figures[f] = boldFigure(QString::number(figureValues[f]), this);
        figureBox->addRow(named<QLabel>(this, figureNames[f]), m_figures[f]);
    }

    // The table starts with no sort column, so each setItem below lands on the row it names and
    // the rows keep the relation's order until a header is clicked.
    m_table = sortableTable({translated(u"Terme"), translated(u"Poids relatif")}, this);
    m_table->setRowCount(int(relation.pieces.size()));
    for (int row = 0; row < int(relation.pieces.size()); ++row) {
        m_table->setItem(row, 0, new QTableWidgetItem(relation.pieces[row].text));
        // The weight goes in as a numberItem, so sorting by this column compares numbers and puts
        // 9 before 10.
        m_table->setItem(row, 1, numberItem(relation.relativeWeight(relation.pieces[row].count)));
    }
    m_table->resizeColumnsToContents();
    m_table->setToolTip(translated(u"double-clic pour copier la grille de gauche dans la liste déroulante"));
    // If the list choice is already checked, setChecked emits no toggled signal, so this explicit
    // copy is what refills the list in that case. The copy follows the table's current sort order.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] {
        m_list->setChecked(true);
        copyTableToList();
    });

    auto *choiceBox = named<QGroupBox>(this, "GroupChoix");
    auto *choices = new QButtonGroup(this);
    m_range = named<QRadioButton>(choiceBox, "RadioPlageFreq");
    m_list = named<QRadioButton>(choiceBox, "RadioListe");
    choices->addButton(m_range);
    choices->addButton(m_list);
    // The range choice is checked before the toggled handler is connected, so no copy into the
    // list happens during construction.
    m_range->setChecked(true);
    m_minimum = weightSlider(0, choiceBox);
    m_maximum = weightSlider(100, choiceBox);
    m_minimumValue = boldFigure(QStringLiteral("0"), choiceBox);
    m_maximumValue = boldFigure(QStringLiteral("100"), choiceBox);
    // Each slider pushes the other: the minimum never exceeds the maximum.
    connect(m_minimum, &QSlider::valueChanged, this, [this](int value) {
        // Moving the other slider emits its own valueChanged, and that handler finds the pair in
        // order and only refreshes. For example, dragging the minimum to 60 while the maximum is
        // 40 raises the maximum to 60.
        if (value > m_maximum->value())
            m_maximum->setValue(value);
        updateChoice();
    });
    connect(m_maximum, &QSlider::valueChanged, this, [this](int value) {
        if (value < m_minimum->value())
            m_minimum->setValue(value);
        updateChoice();
    });
    m_pieces = new QListWidget(choiceBox);
    m_pieces->setSelectionMode(QAbstractItemView::MultiSelection);
    m_pieces->setToolTip(m_table->toolTip());
    // Each change of selection re-checks OK, so clearing every item disables it.
    connect(m_pieces, &QListWidget::itemSelectionChanged, this, [this] { updateChoice(); });
    // Only a switch to the list refills it. A switch back to the range leaves the list's items and
    // selection as they were, and updateChoice then disables the list.
    connect(m_list, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked)
            copyTableToList();
        updateChoice();
    });

    auto *choiceLayout = new QGridLayout(choiceBox);
    choiceLayout->addWidget(m_range, 0, 0, 1, 3);
    choiceLayout->addWidget(named<QLabel>(choiceBox, "LabelMin"), 1, 0);
    choiceLayout->addWidget(m_minimum, 1, 1);
    choiceLayout->addWidget(m_minimumValue, 1, 2);
    choiceLayout->addWidget(named<QLabel>(choiceBox, "LabelMax"), 2, 0);
    choiceLayout->addWidget(m_maximum, 2, 1);
    choiceLayout->addWidget(m_maximumValue, 2, 2);
    choiceLayout->addWidget(m_list, 3, 0, 1, 3);
    choiceLayout->addWidget(m_pieces, 4, 0, 1, 3);
    choiceLayout->setRowStretch(4, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    translateButtons(buttons);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // Acceptance goes through canConfirm again, so the dialog closes only when a choice is valid,
    // whatever triggered the accept.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (canConfirm())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    left->addLayout(figureBox);
    left->addWidget(m_table, 1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(choiceBox, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
    translateForm(this);
    // No signal fires for the starting values, so this call sets the first labels, the enabled
    // states and the OK button.
    updateChoice();
    resize(820, 560);
}

QString TFormGephiChamp::figure(int index) const
{
    // An index outside 0 to 3 gives an empty string instead of reading outside the array.
    return index >= 0 && index < 4 ? m_figures[index]->text() : QString();
}

void TFormGephiChamp::copyTableToList()
{
    // Clearing first drops any earlier items and selection. The rows are read in the table's
    // current order, so after a sort by weight the list is in weight order too.
    m_pieces->clear();
    for (int row = 0; row < m_table->rowCount(); ++row)
        m_pieces->addItem(m_table->item(row, 0)->text());
    // Every piece starts selected, so OK is enabled as soon as the table has at least one row.
    m_pieces->selectAll();
}

void TFormGephiChamp::updateChoice()
{
    m_minimumValue->setText(QString::number(m_minimum->value()));
    m_maximumValue->setText(QString::number(m_maximum->value()));
    m_minimum->setEnabled(m_range->isChecked());
    m_maximum->setEnabled(m_range->isChecked());
    m_pieces->setEnabled(m_list->isChecked());
    m_ok->setEnabled(canConfirm());
}

bool TFormGephiChamp::canConfirm() const
{
    // The list choice needs at least one selected item. The range choice needs a maximum above 0,
    // so a range of 0 to 0 cannot be confirmed.
    if (m_list->isChecked())
        return !m_pieces->selectedItems().isEmpty();
    return m_range->isChecked() && m_maximum->value() > 0;
}

QSet<QString> TFormGephiChamp::chosenPieces() const
{
    // The sliders' integer bounds go to piecesInWeightRange unchanged; that function decides which
    // weights fall inside them.
    if (m_range->isChecked())
        return piecesInWeightRange(m_relation, m_minimum->value(), m_maximum->value());
    // Selected texts are gathered in a set, so two list items with the same text give one piece.
    QSet<QString> chosen;
    for (const QListWidgetItem *item : m_pieces->selectedItems())
        chosen.insert(item->text());
    return chosen;
}
