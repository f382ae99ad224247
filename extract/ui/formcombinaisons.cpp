/*
 * Finds, for an index field of an annotated corpus, the combinations of 2 to 5 terms that occur
 * together in enough documents, and shows them with their size, frequency and probability.
 * `showFor` reuses the window already attached to the owner or makes one; `openCorpus` fills the
 * field list from the corpus's index fields. `analyse` runs `runCombinationAnalysis` on the
 * interface thread, and `WindowProgress` keeps the labels, bar and stop button alive during the
 * run. Results stay in `m_analysis`, and `CombinationRowsModel` shows only a list of combination
 * numbers. The word list filters that list, header clicks sort it, and Save appends the rows on
 * show to the field's combinations file.
 */
#include "extract/ui/formcombinaisons.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/iniposdim.h"
#include "app/ui/helpclient.h"
#include "app/ui/translateform.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"

namespace {

// The same topic serves the window's context help and the help button, so both open one page.
constexpr int kHelpTopic = 86;
// Captions indexed by column in `headerData`; the order must match the column switch in `data`.
const char16_t *const kColumns[] = {u"Combinaison", u"Taille", u"Fréquence", u"Probabilité"};

} // namespace

// The results list: a view over the numbers of the combinations shown, which may be millions;
// a row's text is made when it is painted.
class CombinationRowsModel : public QAbstractTableModel
{
public:
    // Holds a reference to the window's analysis, so rows read it live; after the analysis
    // changes, the index list must be reset before the view paints again.
    CombinationRowsModel(const TCombinationAnalysis &analysis, QObject *parent)
        : QAbstractTableModel(parent), m_analysis(analysis)
    {
    }

    // A full reset, not row inserts, because the whole list is replaced at once; taking the list
    // by value lets callers move it in.
    void setIndexes(QList<int> indexes)
    {
        beginResetModel();
        m_indexes = std::move(indexes);
        endResetModel();
    }
    const QList<int> &indexes() const { return m_indexes; }
    // Only the analysis knows each combination's values, so it reorders the numbers in place; the
    // reset makes the view read every row again.
    void sort(int column, bool ascending)
    {
        beginResetModel();
        m_analysis.sortIndexes(m_indexes, column, ascending);
        endResetModel();
    }

    // A flat table: child indexes get no rows or columns.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(m_indexes.size()); }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : 4; }
    // Texts are made only for the visible rows when painted. Row r shows combination
    // `m_indexes[r]`; column 0 is its text, left-aligned, and columns 1–3 come from its values,
    // right-aligned.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return index.column() == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return {};
        const int combination = m_indexes[index.row()];
        if (index.column() == 0)
            return m_analysis.text(combination);
        const TCombinaison values = m_analysis.combination(combination);
        switch (index.column()) {
        case 1: return values.taille;
        case 2: return values.frequence;
        default: return values.probability();
        }
    }
    // Only horizontal display captions are translated here; sections 0–3 index `kColumns`.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return translated(kColumns[section]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const TCombinationAnalysis &m_analysis;
    QList<int> m_indexes;
};

// The analysis reports here: its stage, its position among the terms, and the counts of the
// subsets formed and of the distinct combinations found so far. The window repaints and takes
// the stop button's click every 50 ms.
class TFormAnnotateCombinaisons::WindowProgress : public ProgressSink
{
public:
    // The timer starts at once, so the first update that is not forced waits 50 ms.
    explicit WindowProgress(TFormAnnotateCombinaisons &window) : m_window(window) { m_sinceEvents.start(); }
    // A new stage forces a refresh so its name shows at once rather than up to 50 ms later.
    void status(const QString &text) override
    {
        m_window.m_progressLabel->setText(text);
        processEvents(true);
    }
    // `QProgressBar` takes an int, so larger counts are clamped: a maximum of 3,000,000,000
    // becomes 2,147,483,647.
    void setMaximum(qint64 maximum) override { m_window.m_bar->setMaximum(int(std::min<qint64>(maximum, INT_MAX))); }
    void setPosition(qint64 position) override
    {
        m_window.m_bar->setValue(int(std::min<qint64>(position, INT_MAX)));
        processEvents(false);
    }
    // Handling events here is what delivers a click on Arrêter during the run: `requestStop` can
    // only set `m_stopRequested` from inside this loop.
    bool cancelRequested() override
    {
        processEvents(false);
        return m_window.m_stopRequested;
    }

private:
    // Unless forced, the refresh runs at most once per 50 ms. For example, 10,000 position calls
    // over 200 ms repaint about four times. During the run the final count is read from
    // `existing()`.
    void processEvents(bool now)
    {
        if (!now && m_sinceEvents.elapsed() < 50)
            return;
        m_sinceEvents.restart();
        m_window.m_formedLabel->setText(translateFormat(QStringLiteral("%d combinaisons formées"), m_window.m_analysis.formed()));
        m_window.m_finalLabel->setText(translateFormat(QStringLiteral("%d combinaisons finales"), m_window.m_analysis.existing()));
        // Events are handled while `analyse` is still on the stack; `setRunning(true)` has
        // disabled the settings and the Analyse and Save buttons, so clicks cannot start a second
        // run.
        QCoreApplication::processEvents();
    }

    TFormAnnotateCombinaisons &m_window;
    QElapsedTimer m_sinceEvents;
};

// `Qt::Window` makes it a top-level window while it stays a child of its owner, so it is deleted
// with the owner and `showFor` can find it again.
TFormAnnotateCombinaisons::TFormAnnotateCombinaisons(UserMessages &messages, QWidget *parent)
    : QWidget(parent, Qt::Window), m_messages(messages)
{
    setObjectName(QStringLiteral("FormAnnotateCombinaisons"));
    setHelpTopic(this, kHelpTopic);
    setWindowTitle(translated(u"Combinaisons les plus probables"));
    resize(900, 600);

    auto *settingsRow = new QGridLayout;
    const auto label = [&](const char16_t *caption, int column) {
        settingsRow->addWidget(new QLabel(translated(caption), this), 0, column);
    };
    m_fields = new QComboBox(this);
    m_fields->setObjectName(QStringLiteral("ComboChamp"));
    m_fields->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_minTerms = new QComboBox(this);
    m_minTerms->setObjectName(QStringLiteral("ComboMinTermes"));
    m_maxTerms = new QComboBox(this);
    m_maxTerms->setObjectName(QStringLiteral("ComboMaxTermes"));
    // Both bounds offer 2 to 5; each item's data holds the number, which `settings` and `findData`
    // read back.
    for (int size = 2; size <= 5; ++size) {
        m_minTerms->addItem(QString::number(size), size);
        m_maxTerms->addItem(QString::number(size), size);
    }
    // The validator accepts up to nine digits or an empty text; `analyse` writes back the number
    // the settings took, so the field shows the value actually used.
    m_minDocuments = new QLineEdit(QStringLiteral("2"), this);
    m_minDocuments->setObjectName(QStringLiteral("EditMinDocuments"));
    m_minDocuments->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), this));
    m_minDocuments->setMaximumWidth(80);
    label(u"Champ index", 0);
    label(u"Nombre min de termes", 1);
    label(u"Nombre max de termes", 2);
    label(u"Nombre min de documents", 3);
    settingsRow->addWidget(m_fields, 1, 0);
    settingsRow->addWidget(m_minTerms, 1, 1);
    settingsRow->addWidget(m_maxTerms, 1, 2);
    settingsRow->addWidget(m_minDocuments, 1, 3);
    // `activated` fires only on a user's choice, so the `setCurrentIndex` calls inside
    // `chooseMinTerms` and `chooseMaxTerms` do not call them again.
    connect(m_minTerms, &QComboBox::activated, this, [this](int index) { chooseMinTerms(m_minTerms->itemData(index).toInt()); });
    connect(m_maxTerms, &QComboBox::activated, this, [this](int index) { chooseMaxTerms(m_maxTerms->itemData(index).toInt()); });
    // `currentIndexChanged` also fires on the `clear` and `addItems` calls in `openCorpus`, which
    // keeps Analyse enabled only while a field is chosen.
    connect(m_fields, &QComboBox::currentIndexChanged, this, [this] { updateButtons(); });

    m_analyse = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), translated(u"Analyse"), this);
    m_analyse->setObjectName(QStringLiteral("ButtonAnalyse"));
    m_stop = new QPushButton(style()->standardIcon(QStyle::SP_MediaStop), translated(u"Arrêter"), this);
    m_stop->setObjectName(QStringLiteral("ButtonStop"));
    m_save = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), translated(u"Sauve"), this);
    m_save->setObjectName(QStringLiteral("ButtonSauve"));
    m_save->setToolTip(translated(u"ajoute les combinaisons affichées au fichier des combinaisons du champ"));
    auto *help = new QToolButton(this);
    help->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    help->setAutoRaise(true);
    help->setToolTip(translated(u"aide"));
    connect(m_analyse, &QPushButton::clicked, this, [this] { analyse(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { requestStop(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveResults(); });
    connect(help, &QToolButton::clicked, this, [this] { showHelpTopic(kHelpTopic, this); });
    settingsRow->addWidget(m_analyse, 1, 4);
    settingsRow->addWidget(m_stop, 1, 5);
    settingsRow->addWidget(m_save, 1, 6);
    settingsRow->setColumnStretch(7, 1);
    settingsRow->addWidget(help, 1, 8);

    m_progressLabel = new QLabel(this);
    m_progressLabel->setObjectName(QStringLiteral("LabelProgres"));
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    m_bar->setMaximumHeight(12);
    m_bar->setVisible(false);
    m_formedLabel = new QLabel(this);
    m_finalLabel = new QLabel(this);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progressLabel, 2);
    progressRow->addWidget(m_bar, 1);
    progressRow->addWidget(m_formedLabel, 1);
    progressRow->addWidget(m_finalLabel, 1);

    m_words = new QListWidget(this);
    m_words->setObjectName(QStringLiteral("ListeMots"));
    // The first entry, "*** tous ***", shows every combination.
    connect(m_words, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { showWord(m_words->row(item) == 0 ? QString() : item->text()); });
    m_model = new CombinationRowsModel(m_analysis, this);
    m_results = new QTableView(this);
    m_results->setObjectName(QStringLiteral("ListeCombinaisons"));
    m_results->setModel(m_model);
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setAlternatingRowColors(true);
    m_results->setWordWrap(false);
    m_results->setShowGrid(false);
    m_results->verticalHeader()->setVisible(false);
    m_results->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_results->verticalHeader()->setDefaultSectionSize(m_results->fontMetrics().height() + 4);
    m_results->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_results->horizontalHeader()->setSortIndicatorShown(true);
    m_results->horizontalHeader()->setSectionsClickable(true);
    // Sorting goes through the window, not the view, so the column and direction are kept for the
    // next `showWord`.
    connect(m_results->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { sortByColumn(column); });
    auto *lists = new QSplitter(this);
    lists->addWidget(m_words);
    lists->addWidget(m_results);
    lists->setStretchFactor(0, 1);
    lists->setStretchFactor(1, 3);
    lists->setChildrenCollapsible(false);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LabelStatus"));
    m_status->setFrameShape(QFrame::StyledPanel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(settingsRow);
    layout->addLayout(progressRow);
    layout->addWidget(lists, 1);
    layout->addWidget(m_status);

    // The two lists stay hidden until an analysis succeeds; `setRunning(false)` hides Arrêter and
    // sets the buttons.
    m_words->setVisible(false);
    m_results->setVisible(false);
    setRunning(false);
}

TFormAnnotateCombinaisons::~TFormAnnotateCombinaisons() = default;

TFormAnnotateCombinaisons *TFormAnnotateCombinaisons::showFor(QWidget *owner, const QString &corpusPath,
                                                              const QString &corpusFolder, UserMessages &messages)
{
    // A window already attached directly to the owner is reused, so each owner has one.
    auto *window = owner->findChild<TFormAnnotateCombinaisons *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new TFormAnnotateCombinaisons(messages, owner);
    // While a run is going on, the window is returned untouched, so the corpus cannot change under
    // the analysis. A corpus without index fields gives nullptr.
    if (window->m_running || !window->openCorpus(corpusPath, corpusFolder))
        return window->m_running ? window : nullptr;
    // Saved geometry is applied only when the window comes up, so a window already on screen keeps
    // its place.
    if (!window->isVisible()) {
        TIniPosDim state;
        state.Open(window->objectName(), iniFileName());
        readForm(window, state);
        state.Close();
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool TFormAnnotateCombinaisons::openCorpus(const QString &corpusPath, const QString &corpusFolder)
{
    // A missing list and an empty one are both taken to mean the corpus has not been annotated.
    const QStringList fields = indexFieldsOfCorpus(corpusPath).value_or(QStringList());
    if (fields.isEmpty()) {
        m_messages.message(UserMessages::Kind::Warning, translateText(QStringLiteral("Ce corpus n'a pas encore été annoté")));
        return false;
    }
    // Results are cleared only for another corpus; reopening the same one keeps the last analysis
    // on screen.
    if (corpusPath != m_corpusPath) {
        m_hasResults = false;
        m_model->setIndexes({});
        m_words->clear();
        m_words->setVisible(false);
        m_results->setVisible(false);
        m_progressLabel->clear();
        m_formedLabel->clear();
        m_finalLabel->clear();
        m_bar->setValue(0);
    }
    // The previous field choice is kept when the new corpus has it. Otherwise `indexOf` gives -1,
    // and `max` selects the first field.
    const QString chosen = m_fields->currentText();
    m_fields->clear();
    m_fields->addItems(fields);
    m_fields->setCurrentIndex(std::max(0, int(fields.indexOf(chosen))));
    m_corpusPath = corpusPath;
    m_corpusFolder = corpusFolder;
    m_status->setText(QFileInfo(corpusPath).fileName());
    updateButtons();
    return true;
}

TCombinationSettings TFormAnnotateCombinaisons::settings() const
{
    TCombinationSettings settings;
    settings.indexField = m_fields->currentText();
    settings.minTerms = m_minTerms->currentData().toInt();
    settings.maxTerms = m_maxTerms->currentData().toInt();
    settings.minDocuments = minDocumentsFrom(m_minDocuments->text());
    return settings;
}

// The settings object decides both bounds from the new minimum; both combos are then set from its
// result, so any change it makes to either bound shows.
void TFormAnnotateCombinaisons::chooseMinTerms(int value)
{
    TCombinationSettings chosen = settings();
    chosen.chooseMinTerms(value);
    m_minTerms->setCurrentIndex(m_minTerms->findData(chosen.minTerms));
    m_maxTerms->setCurrentIndex(m_maxTerms->findData(chosen.maxTerms));
    updateButtons();
}

void TFormAnnotateCombinaisons::chooseMaxTerms(int value)
{
    TCombinationSettings chosen = settings();
    chosen.chooseMaxTerms(value);
    m_minTerms->setCurrentIndex(m_minTerms->findData(chosen.minTerms));
    m_maxTerms->setCurrentIndex(m_maxTerms->findData(chosen.maxTerms));
    updateButtons();
}

void TFormAnnotateCombinaisons::updateButtons()
{
    // Analyse needs a chosen field and a maximum; Save needs results from a finished analysis.
    // Neither is available during a run.
    m_analyse->setEnabled(!m_running && m_fields->currentIndex() >= 0 && m_maxTerms->currentIndex() >= 0);
    m_save->setEnabled(!m_running && m_hasResults);
}

void TFormAnnotateCombinaisons::setRunning(bool running)
{
    m_running = running;
    m_stop->setVisible(running);
    // Once shown, the bar stays visible after the run and keeps its last value.
    if (running)
        m_bar->setVisible(true);   // from the first analysis on
    for (QWidget *control : {static_cast<QWidget *>(m_fields), static_cast<QWidget *>(m_minTerms),
                             static_cast<QWidget *>(m_maxTerms), static_cast<QWidget *>(m_minDocuments)})
        control->setEnabled(!running);
    updateButtons();
}

// Synchronous: `runCombinationAnalysis` returns only when the analysis ends or is stopped, with
// events handled through `WindowProgress` in between.
bool TFormAnnotateCombinaisons::analyse()
{
    if (m_running || m_corpusPath.isEmpty())
        return false;
    const TCombinationSettings chosen = settings();
    m_minDocuments->setText(QString::number(chosen.minDocuments));
    m_stopRequested = false;
    m_hasResults = false;
    m_model->setIndexes({});
    m_words->clear();
    m_words->setVisible(false);
    m_results->setVisible(false);
    m_bar->setValue(0);
    // A new analysis is shown unsorted, in the analysis's own order, until a header is clicked.
    m_sortColumn = -1;
    m_results->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setRunning(true);
    WindowProgress progress(*this);
    const bool found = runCombinationAnalysis(m_corpusPath, m_corpusFolder, chosen, m_analysis, progress, m_messages);
    setRunning(false);
    m_formedLabel->setText(translateFormat(QStringLiteral("%d combinaisons formées"), m_analysis.formed()));
    // After the run the final count comes from `count()`, while during it `WindowProgress` shows
    // `existing()`.
    m_finalLabel->setText(translateFormat(QStringLiteral("%d combinaisons finales"), m_analysis.count()));
    m_progressLabel->setText(m_analysis.label());
    // Without results the lists stay hidden and Save stays disabled, but the counts and label of
    // the run remain.
    if (!found)
        return false;
    // The settings of the results are kept apart from the controls, so saving records the settings
    // that produced them even if the controls have changed since.
    m_analysed = chosen;
    m_hasResults = true;
    m_words->addItems(m_analysis.wordList());
    // The first entry is the all-combinations entry; only its displayed text is translated.
    m_words->item(0)->setText(translateText(m_analysis.wordList().constFirst()));
    m_words->setVisible(true);
    m_results->setVisible(true);
    showWord(m_analysis.wordList().constFirst());
    m_results->resizeColumnsToContents();
    m_results->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    updateButtons();
    return true;
}

void TFormAnnotateCombinaisons::showWord(const QString &word)
{
    // The current sort is applied again, so switching words keeps the order the user chose.
    QList<int> indexes = m_analysis.indexesOf(word);
    if (m_sortColumn >= 0)
        m_analysis.sortIndexes(indexes, m_sortColumn, m_sortAscending);
    m_model->setIndexes(std::move(indexes));
    m_status->setText(QString::number(m_model->rowCount()) + QStringLiteral(" items"));
}

void TFormAnnotateCombinaisons::sortByColumn(int column)
{
    // Clicking the same column flips the direction, and a new column starts ascending. For
    // example, column 2 twice gives ascending then descending, and column 1 next gives ascending.
    m_sortAscending = column == m_sortColumn ? !m_sortAscending : true;
    m_sortColumn = column;
    m_model->sort(column, m_sortAscending);
    m_results->horizontalHeader()->setSortIndicator(column, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool TFormAnnotateCombinaisons::saveResults()
{
    if (!m_hasResults || m_running)
        return false;
    // Saves only the rows on show, meaning the current word's combinations in their displayed
    // order, together with the analysed settings and the word list's size.
    return appendCombinationResults(m_corpusFolder, m_analysed, m_words->count(), m_analysis, m_model->indexes(),
                                    m_messages);
}

// Rows come in display order, filter and sort included.
QList<TCombinationRow> TFormAnnotateCombinaisons::shownRows() const
{
    QList<TCombinationRow> rows;
    for (int index : m_model->indexes())
        rows << m_analysis.row(index);
    return rows;
}

QString TFormAnnotateCombinaisons::statusText() const { return m_status->text(); }
QString TFormAnnotateCombinaisons::progressText() const { return m_progressLabel->text(); }

void TFormAnnotateCombinaisons::closeEvent(QCloseEvent *event)
{
    // The analysis runs on the interface thread: closing asks it to stop, and the window stays
    // until it has.
    if (m_running) {
        requestStop();
        event->ignore();
        return;
    }
    // Geometry is stored only in the normal state, so a maximized or minimized size does not
    // replace the saved normal one.
    TIniPosDim state;
    state.Open(objectName(), iniFileName());
    if (!isMaximized() && !isMinimized())
        storeForm(this, state);
    state.Close();
    QWidget::closeEvent(event);
}
