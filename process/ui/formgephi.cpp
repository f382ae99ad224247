/*
 * Offers three ways of filtering graph pairs, chosen with radio buttons: a maximum number of
 * pairs, a range of link values, or a checked list of terms. The constructor shows the pairs'
 * count, maximum, minimum and median links above the filters, and all pairs in a sortable table
 * beside them. Each filter's controls are enabled only while its button is checked. After the
 * dialog closes, filter() reads the chosen button and its controls into a PairFilter.
 */
#include "process/ui/formgephi.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/ui/helpclient.h"
#include "app/ui/translateform.h"
#include "process/ui/graphdialogs.h"

TFormGephi::TFormGephi(const std::vector<GraphPair> &pairs, QWidget *parent) : QDialog(parent), m_pairs(pairs)
{
    setObjectName(QStringLiteral("FormGephi"));
    setHelpTopic(this, 135);   // graph export
    setWindowTitle(QStringLiteral("Tavirene : ") + translated(u"Filtrer les paires pour le fichier grapheur"));

    // The four figures are computed once from the pairs given at construction. figure(index) later
    // reads back the label texts, in this order: count, maximum, minimum, median.
    const PairFigures figures = pairFigures(m_pairs);
    auto *figureBox = new QFormLayout;
    const char *figureNames[4] = {"LabelNombrePaires", "LabelLienMax", "LabelLienMin", "LabelLienMedian"};
    const int32_t figureValues[4] = {figures.count, figures.maximum, figures.minimum, figures.median};
    for (int f = 0; f < 4; ++f) {
        m_figures[f] = boldFigure(QString::number(figureValues[f]), this);
        figureBox->addRow(named<QLabel>(this, figureNames[f]), m_figures[f]);
    }

    m_table = sortableTable({translated(u"Lien"), translated(u"Desc. 1"), translated(u"Desc. 2")}, this);
    m_table->setRowCount(int(m_pairs.size()));
    for (int row = 0; row < int(m_pairs.size()); ++row) {
        m_table->setItem(row, 0, numberItem(m_pairs[row].eij));
        m_table->setItem(row, 1, new QTableWidgetItem(m_pairs[row].term1));
        m_table->setItem(row, 2, new QTableWidgetItem(m_pairs[row].term2));
    }
    m_table->resizeColumnsToContents();

    auto *filterBox = named<QGroupBox>(this, "GroupFiltre");
    auto *choices = new QButtonGroup(this);
    const char *filterNames[3] = {"RadioNombreMax", "RadioPlage", "RadioListe"};
    for (int k = 0; k < 3; ++k) {
        m_filters[k] = named<QRadioButton>(filterBox, filterNames[k]);
        // The button ids 0 to 2 match the indexes of m_filters, which filter() and enableChosen
        // test.
        choices->addButton(m_filters[k], k);
    }
    m_filters[0]->setChecked(true);

    // The field starts at the number of pairs. Its validator accepts digits only, which also
    // allows an empty field.
    m_maxPairs = new QLineEdit(QString::number(figures.count), filterBox);
    m_maxPairs->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_maxPairs));
    m_maxPairs->setMaximumWidth(90);

    m_minimum = new QComboBox(filterBox);
    m_maximum = new QComboBox(filterBox);
    // Both lists receive the same values in the same order, so an index means the same value in
    // either list. rangeChosen relies on this when it copies indexes.
    for (int32_t value : linkRangeValues()) {
        m_minimum->addItem(QString::number(value), value);
        m_maximum->addItem(QString::number(value), value);
    }
    // The maximum starts on the first value and the minimum on the last.
    m_maximum->setCurrentIndex(0);
    m_minimum->setCurrentIndex(m_minimum->count() - 1);
    // activated fires only on a user's choice, not on setCurrentIndex, so the corrections in
    // rangeChosen do not call it again.
    connect(m_maximum, &QComboBox::activated, this, [this] { rangeChosen(true); });
    connect(m_minimum, &QComboBox::activated, this, [this] { rangeChosen(false); });

    m_terms = new QListWidget(filterBox);
    QStringList texts;
    for (const GraphPair &pair : m_pairs)
        texts << pair.term1 << pair.term2;
    // The list is built from both terms of every pair, and each term starts checked, so the term
    // filter first keeps every term.
    for (const QString &text : nodeList(texts)) {
        auto *item = new QListWidgetItem(text, m_terms);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }

    auto *filterLayout = new QGridLayout(filterBox);
    filterLayout->addWidget(m_filters[0], 0, 0);
    filterLayout->addWidget(m_maxPairs, 0, 1, 1, 3, Qt::AlignLeft);
    filterLayout->addWidget(m_filters[1], 1, 0);
    filterLayout->addWidget(named<QLabel>(filterBox, "LabelDe"), 1, 1);
    filterLayout->addWidget(m_minimum, 1, 2);
    filterLayout->addWidget(named<QLabel>(filterBox, "LabelA"), 1, 3);
    filterLayout->addWidget(m_maximum, 1, 4);
    filterLayout->addWidget(m_filters[2], 2, 0, Qt::AlignTop);
    filterLayout->addWidget(m_terms, 2, 1, 1, 4);
    filterLayout->setColumnStretch(5, 1);
    // Each filter's controls work only while it is chosen.
    const auto enableChosen = [this] {
        m_maxPairs->setEnabled(m_filters[0]->isChecked());
        m_minimum->setEnabled(m_filters[1]->isChecked());
        m_maximum->setEnabled(m_filters[1]->isChecked());
        m_terms->setEnabled(m_filters[2]->isChecked());
    };
    // idToggled fires for the button being unchecked as well as the checked one, and enableChosen
    // reads every button each time.
    connect(choices, &QButtonGroup::idToggled, this, enableChosen);
    // Called once here so the controls' enabled state matches the default maximum-count filter
    // before any toggle.
    enableChosen();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    translateButtons(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *left = new QVBoxLayout;
    left->addLayout(figureBox);
    left->addWidget(filterBox, 1);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addWidget(m_table, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(buttons);
    translateForm(this);
    resize(980, 560);
}

QString TFormGephi::figure(int index) const
{
    // An index outside 0 to 3 gives an empty string rather than reading past the array.
    return index >= 0 && index < 4 ? m_figures[index]->text() : QString();
}

// A maximum chosen under the minimum brings the minimum down to it, and the reverse.
void TFormGephi::rangeChosen(bool maximumMoved)
{
    // Example: the minimum is 5 and the user picks a maximum of 3. The minimum is then set to the
    // maximum's index and becomes 3, so the range is never inverted.
    const int32_t minimum = m_minimum->currentData().toInt();
    const int32_t maximum = m_maximum->currentData().toInt();
    if (minimum <= maximum)
        return;
    if (maximumMoved)
        m_minimum->setCurrentIndex(m_maximum->currentIndex());
    else
        m_maximum->setCurrentIndex(m_minimum->currentIndex());
}

PairFilter TFormGephi::filter() const
{
    PairFilter filter;
    if (m_filters[1]->isChecked()) {
        filter.kind = PairFilter::Kind::LinkRange;
        filter.minimumLink = m_minimum->currentData().toInt();
        filter.maximumLink = m_maximum->currentData().toInt();
    } else if (m_filters[2]->isChecked()) {
        filter.kind = PairFilter::Kind::TermList;
        // Only the terms still checked go into filter.terms. If every term is unchecked, the set
        // stays empty.
        for (int i = 0; i < m_terms->count(); ++i)
            if (m_terms->item(i)->checkState() == Qt::Checked)
                filter.terms.insert(m_terms->item(i)->text());
    } else {
        // An empty field gives 0. QString::toInt also returns 0 for a number of digits too large
        // for an int.
        filter.maxPairs = m_maxPairs->text().isEmpty() ? 0 : m_maxPairs->text().toInt();
    }
    return filter;
}
