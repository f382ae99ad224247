// The documents page: descriptor list, query results, document text and basket.
#include "viewer/ui/documentspage.h"

#include <QApplication>
#include <QFileInfo>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/ui/helpclient.h"
#include "app/vxglobal.h"
#include "viewer/clusterdocuments.h"
#include "viewer/ui/querypanel.h"
#include "viewer/viewerdataset.h"
#include "viewer/viewersettings.h"

namespace {

// The descriptor list puts this after words that belong to a cluster of some period.
const QString kListMarker = QStringLiteral(">>");
constexpr int kDocumentsHelpTopic = 109;

// Strips one trailing marker, then the surrounding spaces: "MAISON >>" gives "MAISON", the bare
// word the query panel and the cluster word lists hold.
QString withoutMarker(QString word)
{
    if (word.endsWith(kListMarker))
        word.chop(kListMarker.size());
    return word.trimmed();
}

// The page's messages in message boxes.
class BoxMessages : public UserMessages
{
public:
    // The parent owns the boxes, so they open over the page.
    explicit BoxMessages(QWidget *parent) : m_parent(parent) {}
    void message(Kind kind, const QString &text) override
    {
        if (kind == Kind::Information)
            QMessageBox::information(m_parent, QStringLiteral("Tavirene"), text);
        else
            QMessageBox::warning(m_parent, QStringLiteral("Tavirene"), text);
    }

private:
    QWidget *m_parent;
};

// A cursor that shows busy while the object lives.
struct BusyCursor
{
    // The wait cursor is pushed on construction and popped on destruction, so every exit from the
    // enclosing scope restores the previous cursor, including an exception.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// m_boxMessages is declared before m_messages, so it already exists when m_messages takes its
// address.
DocumentsPage::DocumentsPage(QWidget *parent)
    : QWidget(parent), m_boxMessages(std::make_unique<BoxMessages>(this)), m_messages(m_boxMessages.get())
{
    // Both panels are built before the font is applied and reset() runs, because reset() and
    // applyFont() touch the widgets these builders create.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    auto *descriptorPanel = new QWidget(splitter);
    auto *documentPanel = new QWidget(splitter);
    buildDescriptorPanel(descriptorPanel);
    descriptorPanel->setMinimumWidth(250);
    buildDocumentPanel(documentPanel);
    splitter->addWidget(descriptorPanel);
    splitter->addWidget(documentPanel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    layout->addWidget(splitter);

    // Only the face and the colour of the settings font are kept; applyFont() replaces its size
    // with m_fontSize. The colour goes through the palette's Text role of the text pane.
    const ViewerFont font = readViewerFont(kDocFontPrefix);
    m_documentFont = font.font;
    QPalette colours = m_text->palette();
    colours.setColor(QPalette::Text, font.colour);
    m_text->setPalette(colours);
    applyFont();
    reset();
}

DocumentsPage::~DocumentsPage() = default;

// A null argument falls back to the message boxes, so m_messages is never null.
void DocumentsPage::setMessages(UserMessages *messages)
{
    m_messages = messages ? messages : m_boxMessages.get();
}

void DocumentsPage::tell(UserMessages::Kind kind, const QString &french)
{
    m_messages->message(kind, translateText(french));
}

// The reader of a period is created and opened at its first request and reused afterwards.
// m_corpora must already hold one slot per period, which loadPeriods sizes.
CorpusDocumentReader &DocumentsPage::corpusOf(int period)
{
    std::unique_ptr<CorpusDocumentReader> &reader = m_corpora[std::size_t(period)];
    if (!reader) {
        reader = std::make_unique<CorpusDocumentReader>();
        reader->open(m_periods[period].corpusFile);
    }
    return *reader;
}

void DocumentsPage::buildDescriptorPanel(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lexiconLabel = new QLabel(panel);
    layout->addWidget(m_lexiconLabel);

    // Extended selection lets the search box select every match at once.
    m_descriptors = new TWordList(panel);
    m_descriptors->setObjectName(QStringLiteral("descriptorList"));
    m_descriptors->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_descriptors->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_descriptors, 1);

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(translateText(QStringLiteral("Rechercher")), panel));
    m_search = new QLineEdit(panel);
    m_search->setObjectName(QStringLiteral("descriptorSearch"));
    searchRow->addWidget(m_search, 1);
    layout->addLayout(searchRow);
    m_searchCount = new QLabel(panel);
    layout->addWidget(m_searchCount);

    connect(m_search, &QLineEdit::textChanged, this, &DocumentsPage::searchDescriptors);
    // Double-clicking a descriptor sends it to the query panel without its marker, if a panel is
    // set.
    connect(m_descriptors, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (m_queryPanel)
            m_queryPanel->addWord(withoutMarker(item->text()));
    });
    connect(m_descriptors, &QWidget::customContextMenuRequested, this, &DocumentsPage::showDescriptorMenu);
}

void DocumentsPage::buildDocumentPanel(QWidget *panel)
{
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    // One grid row per period: the radio button in column 0 and its document count in column 1.
    // Column 2 stretches, so both stay at the left.
    m_periodRows = new QWidget(panel);
    auto *rows = new QGridLayout(m_periodRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setVerticalSpacing(2);
    rows->setColumnStretch(2, 1);
    layout->addWidget(m_periodRows);

    m_resultLine = new QLabel(panel);
    QFont bold = m_resultLine->font();
    bold.setBold(true);
    m_resultLine->setFont(bold);
    layout->addWidget(m_resultLine);

    auto *tools = new QHBoxLayout;
    m_documentLine = new QLabel(panel);
    tools->addWidget(m_documentLine, 1);
    m_showQuery = new QCheckBox(translateText(QStringLiteral("afficher la requête")), panel);
    m_showQuery->setChecked(true);
    tools->addWidget(m_showQuery);
    m_fontButton = new QPushButton(translateText(QStringLiteral("taille du texte")), panel);
    tools->addWidget(m_fontButton);
    auto *create = new QPushButton(translateText(QStringLiteral("nouveau caddie")), panel);
    auto *open = new QPushButton(translateText(QStringLiteral("ouvrir un caddie")), panel);
    tools->addWidget(create);
    tools->addWidget(open);
    auto *help = new QToolButton(panel);
    help->setText(QStringLiteral("?"));
    tools->addWidget(help);
    layout->addLayout(tools);

    m_text = new QTextEdit(panel);
    m_text->setObjectName(QStringLiteral("documentText"));
    m_text->setReadOnly(true);
    m_text->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_text, 1);

    // The scroll bar's value is the 0-based position of the shown result within the browsed
    // period. Every change of value calls showResult.
    m_browse = new QScrollBar(Qt::Horizontal, panel);
    m_browse->setObjectName(QStringLiteral("documentBrowser"));
    layout->addWidget(m_browse);
    m_basketLine = new QLabel(panel);
    layout->addWidget(m_basketLine);

    connect(m_browse, &QScrollBar::valueChanged, this, &DocumentsPage::showResult);
    connect(m_fontButton, &QPushButton::clicked, this, &DocumentsPage::nextFontSize);
    // Toggling the box redraws the current result with or without the query sentence.
    connect(m_showQuery, &QCheckBox::toggled, this, [this] { showResult(m_browse->value()); });
    connect(create, &QPushButton::clicked, this, &DocumentsPage::createBasket);
    connect(open, &QPushButton::clicked, this, &DocumentsPage::openBasket);
    connect(m_text, &QWidget::customContextMenuRequested, this, &DocumentsPage::showTextMenu);
    connect(help, &QToolButton::clicked, this, [this] { showHelpTopic(kDocumentsHelpTopic, this); });
}

// Each TViewerPeriod becomes a DocumentsPagePeriod, with its corpus file path resolved through the
// project.
void DocumentsPage::loadDataSet(const TProjet &project, const TViewerDataSet &dataSet)
{
    QList<DocumentsPagePeriod> periods;
    for (const TViewerPeriod &period : dataSet.periods())
        periods.append({period.indexation, period.corpusName, period.fieldName,
                        periodCorpusFile(project, period.corpusName), period.sortedWords});
    loadPeriods(project, periods, dataSet.documentsPageDescriptors());
}

void DocumentsPage::loadPeriods(const TProjet &project, const QList<DocumentsPagePeriod> &periods,
                                const QStringList &descriptorItems)
{
    // reset() first deletes the previous rows and results, so loading again does not stack a
    // second set of radio buttons.
    reset();
    m_project = project;
    // Only the first kMaxViewerPeriods periods are kept. m_corpora is sized to match, which keeps
    // the indices of corpusOf valid.
    m_periods = periods.mid(0, kMaxViewerPeriods);
    m_corpora.resize(std::size_t(m_periods.size()));
    m_descriptors->addItems(descriptorItems);
    m_lexiconLabel->setText(translateFormat(QStringLiteral("Lexique complet: %d descripteurs"), int(descriptorItems.size())));
    QStringList indexations;
    auto *rows = static_cast<QGridLayout *>(m_periodRows->layout());
    for (int p = 0; p < m_periods.size(); ++p) {
        indexations << m_periods[p].indexation;
        auto *radio = new QRadioButton(m_periods[p].indexation, m_periodRows);
        // A period's radio button stays disabled until a query finds documents in it (runQuery
        // enables it).
        radio->setEnabled(false);
        auto *count = new QLabel(m_periodRows);
        rows->addWidget(radio, p, 0);
        rows->addWidget(count, p, 1);
        m_periodRadios << radio;
        m_periodCounts << count;
        // `p` is captured by value, so each button selects its own period. Only a button that
        // becomes checked acts, since the one left unchecked also emits toggled(false).
        connect(radio, &QRadioButton::toggled, this, [this, p](bool on) {
            if (on)
                choosePeriod(p);
        });
    }
    // This reaches choosePeriod(0) through toggled. Before any query, m_results holds no document
    // lists, so showResult returns at once.
    if (!m_periods.isEmpty())
        m_periodRadios[0]->setChecked(true);
    if (m_queryPanel) {
        m_queryPanel->setPeriods(indexations);
        m_queryPanel->setDescriptorWords(descriptorItems);
    }
}

void DocumentsPage::reset()
{
    m_periods.clear();
    m_corpora.clear();
    m_results = QueryResults();
    m_queryGroups.clear();
    m_highlightGroups.clear();
    m_browsedPeriod = -1;
    m_descriptors->clear();
    m_search->clear();
    m_searchCount->clear();
    m_lexiconLabel->setText(translateFormat(QStringLiteral("Lexique complet: %d descripteurs"), 0));
    // Deleting the widgets also takes them out of the grid layout. The lists are cleared so no
    // deleted pointer stays behind.
    qDeleteAll(m_periodRadios);
    qDeleteAll(m_periodCounts);
    m_periodRadios.clear();
    m_periodCounts.clear();
    m_resultLine->clear();
    m_documentLine->clear();
    m_text->clear();
    // The blocker keeps the range change from calling showResult on the emptied results.
    const QSignalBlocker quiet(m_browse);
    m_browse->setRange(0, 0);
    m_browse->setEnabled(false);
}

void DocumentsPage::setQueryPanel(QueryPanel *panel)
{
    m_queryPanel = panel;
    connect(panel, &QueryPanel::searchRequested, this, &DocumentsPage::runQuery);
}

void DocumentsPage::searchDescriptors(const QString &text)
{
    // Texts of two characters or fewer leave the previous selection and count untouched: "MA" does
    // nothing, "MAI" searches.
    if (text.size() <= 2)
        return;
    // The typed text is uppercased and then matched as a substring of each item's text, so "mai"
    // selects every item that contains "MAI".
    const QString wanted = text.toUpper();
    int found = 0;
    m_descriptors->clearSelection();
    for (int i = 0; i < m_descriptors->count(); ++i) {
        QListWidgetItem *item = m_descriptors->item(i);
        if (item->text().contains(wanted)) {
            // Only the first match is scrolled into view; every match is selected.
            if (found == 0)
                m_descriptors->scrollToItem(item);
            item->setSelected(true);
            ++found;
        }
    }
    m_searchCount->setText(translateFormat(QStringLiteral("%d occurrences"), found));
}

void DocumentsPage::showDescriptorMenu(const QPoint &position)
{
    // The menu needs a current item that is also selected; otherwise the user is told that no
    // descriptor was chosen.
    QListWidgetItem *item = m_descriptors->currentItem();
    if (!item || !item->isSelected()) {
        tell(UserMessages::Kind::Information, QStringLiteral("Aucun descripteur n'a été sélectionné"));
        return;
    }
    const QString word = withoutMarker(item->text());
    QMenu menu(this);
    for (int p = 0; p < m_periods.size(); ++p) {
        // One entry per period, enabled only when the bare word is among that period's cluster
        // words. Choosing an entry emits periodMapRequested with the 0-based period.
        QAction *action = menu.addAction(QStringLiteral("%1 / %2").arg(m_periods[p].corpusName, m_periods[p].fieldName));
        action->setEnabled(m_periods[p].clusterWords.contains(word));
        connect(action, &QAction::triggered, this, [this, p, word] { emit periodMapRequested(p, word); });
    }
    menu.exec(m_descriptors->viewport()->mapToGlobal(position));
}

void DocumentsPage::runQuery()
{
    if (!m_queryPanel)
        return;
    if (m_queryPanel->grid().isEmpty()) {
        tell(UserMessages::Kind::Warning, QStringLiteral("Il faut au moins 1 descripteur pour effectuer la recherche"));
        return;
    }
    // The packed grid is written back to the panel, so the grid shown is the one searched.
    const QueryGrid grid = m_queryPanel->grid().packed();
    m_queryPanel->setGrid(grid);
    m_queryGroups = grid.wordGroups();
    // Highlighting defaults to the query words. When synonyms are wanted, they are widened from
    // the lexicon folder. If that throws, a warning is shown and the query words stay in use. The
    // search itself always uses m_queryGroups.
    m_highlightGroups = m_queryGroups;
    if (m_queryPanel->synonymsWanted()) {
        try {
            m_highlightGroups = highlightGroups(m_queryGroups, m_project.folderLexiques);
        } catch (const std::exception &error) {
            m_messages->message(UserMessages::Kind::Warning, QString::fromUtf8(error.what()));
        }
    }

    // A period is searched only if its index falls inside the vector the panel returns and is set
    // there; a shorter vector leaves the remaining periods unsearched.
    const std::vector<bool> searched = m_queryPanel->searchedPeriods();
    std::vector<QueryPeriod> periods;
    for (int p = 0; p < m_periods.size(); ++p)
        periods.push_back({m_periods[p].indexation, m_periods[p].corpusFile,
                           std::size_t(p) < searched.size() && searched[p]});
    {
        // The scope ends the wait cursor before any message box opens.
        BusyCursor busy;
        m_results = runDocumentQuery(m_queryGroups, periods, silentProgress());
    }
    for (const QString &corpusFile : m_results.unreadable)
        m_messages->message(UserMessages::Kind::Warning, translateFormat(QStringLiteral("Je ne peux pas ouvrir %s"), corpusFile));
    m_text->clear();
    m_documentLine->clear();
    // m_results.documents is indexed like m_periods. A radio button is enabled only when its
    // period found at least one document.
    for (int p = 0; p < m_periods.size(); ++p) {
        const int count = int(m_results.documents[p].size());
        m_periodCounts[p]->setText(QString::number(count) + translateText(QStringLiteral(" doc.")));
        m_periodRadios[p]->setEnabled(count > 0);
    }
    const int total = m_results.total();
    m_resultLine->setText(translateFormat(QStringLiteral("%d documents extraits"), total));
    if (total > 0) {
        emit documentsPageRequested();
        // The period browsed so far, unless it found nothing: then the first that found some.
        int period = checkedPeriod();
        if (period < 0 || m_results.documents[period].empty())
            for (period = 0; m_results.documents[period].empty(); ++period) {
            }
        choosePeriod(period);
    } else {
        tell(UserMessages::Kind::Information, QStringLiteral("Aucun document ne satisfait votre requête."));
    }
}

int DocumentsPage::checkedPeriod() const
{
    for (int p = 0; p < m_periods.size(); ++p)
        if (m_periodRadios[p]->isChecked())
            return p;
    return -1;
}

void DocumentsPage::choosePeriod(int period)
{
    if (period < 0 || period >= m_periods.size())
        return;
    if (!m_periodRadios[period]->isChecked()) {
        // setChecked emits toggled(true). The radio button's lambda calls this method again with
        // the button now checked, and that call does the work; returning here keeps it from
        // running twice.
        m_periodRadios[period]->setChecked(true);   // comes back here through toggled
        return;
    }
    m_browsedPeriod = period;
    // Guards against results that were never computed, as after loadPeriods.
    const int count = period < int(m_results.documents.size()) ? int(m_results.documents[period].size()) : 0;
    {
        const QSignalBlocker quiet(m_browse);
        // The range runs from 0 to count − 1: 5 documents give 0..4. The blocker keeps setValue
        // from showing a result before the explicit showResult(0) below.
        m_browse->setRange(0, std::max(0, count - 1));
        m_browse->setValue(0);
        m_browse->setEnabled(count > 0);
    }
    showResult(0);
}

ResultDocument DocumentsPage::resultDocument(int period, int position) const
{
    ResultDocument result;
    result.position = position;
    // Results hold 0-based document numbers, while the corpus reader and the display use 1-based
    // ones. Entry 41 at position 2 of the first period gives document 42 of period 1. The position
    // itself stays 0-based.
    result.document = m_results.documents[period][position] + 1;
    result.period = period + 1;
    result.indexation = m_periods[period].indexation;
    return result;
}

void DocumentsPage::showResult(int position)
{
    const int period = m_browsedPeriod;
    // m_browsedPeriod is −1 until a period is chosen. It can also point past the results when no
    // query has run.
    if (period < 0 || period >= int(m_results.documents.size()))
        return;
    if (m_results.documents[period].empty()) {
        m_documentLine->clear();
        m_text->setPlainText(translateText(QStringLiteral("Aucun document dans le corpus choisi")));
        m_browse->setEnabled(false);
        return;
    }
    if (position < 0 || position >= int(m_results.documents[period].size()))
        return;
    ResultDocument result = resultDocument(period, position);
    // The period's corpus is opened here on first use.
    result.fields = corpusOf(period).document(result.document);
    // The user sees a 1-based position.
    m_documentLine->setText(translateFormat(QStringLiteral("Document extrait n° %d"), position + 1));
    const QString sentence = m_showQuery->isChecked() ? querySentence(m_queryGroups) : QString();
    m_text->setPlainText(resultDocumentText(result, sentence));
    // Highlighting runs after setPlainText, because setting the text discards every earlier
    // character format.
    highlight(highlightTerms(m_highlightGroups));
}

void DocumentsPage::highlight(const QStringList &words)
{
    QTextCharFormat marked;
    marked.setForeground(Qt::red);
    marked.setFontUnderline(true);
    QTextCursor cursor(m_text->document());
    // Each range is a start and a length in the plain text, used directly as document positions.
    // The red underline is merged over the existing format.
    for (const auto &[start, length] : highlightRanges(m_text->toPlainText(), words)) {
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(marked);
    }
    // Moving the cursor back to 0 drops the last range's selection and brings the view to the top
    // of the document.
    cursor.setPosition(0);
    m_text->setTextCursor(cursor);
}

void DocumentsPage::nextFontSize()
{
    // Cycles through 9 to 13: 13 wraps to 9, any other size goes up by one.
    m_fontSize = m_fontSize >= 13 ? 9 : m_fontSize + 1;
    applyFont();
}

void DocumentsPage::applyFont()
{
    QFont font = m_documentFont;
    font.setPointSize(m_fontSize);
    m_text->setFont(font);
}

void DocumentsPage::setBasketFile(const QString &fileName)
{
    m_basketFile = fileName;
    // An empty name clears the hint line.
    m_basketLine->setText(fileName.isEmpty()
                              ? QString()
                              : translateFormat(QStringLiteral("Clic droit dans le document pour l’ajouter au caddie %s"), fileName));
}

void DocumentsPage::createBasket()
{
    QString selected;
    const QString fileName = QFileDialog::getSaveFileName(
        this, translateText(QStringLiteral("Créer un nouveau fichier de caddie")), m_project.folderRoot,
        translateText(QStringLiteral("Fichier caddie de documents")) + QStringLiteral(" (*.cad);;")
            + translateText(QStringLiteral("Texte")) + QStringLiteral(" (*.txt)"),
        &selected);
    if (fileName.isEmpty())
        return;
    // A name typed without an extension gets ".cad": "notes" becomes "notes.cad". Any existing
    // file of that name is removed, so the new basket starts empty.
    const QString basket = QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".cad") : fileName;
    QFile::remove(basket);
    setBasketFile(basket);
}

void DocumentsPage::openBasket()
{
    const QString fileName = QFileDialog::getOpenFileName(
        this, translateText(QStringLiteral("Ouvrir un fichier caddie")), m_project.folderRoot,
        translateText(QStringLiteral("Fichier caddie")) + QStringLiteral(" (*.cad *.txt)"));
    if (!fileName.isEmpty())
        setBasketFile(fileName);
}

void DocumentsPage::showTextMenu(const QPoint &position)
{
    if (m_basketFile.isEmpty()) {
        // With no basket, right-clicking shows the text edit's standard menu. QScopedPointer
        // deletes that menu once exec returns.
        QScopedPointer<QMenu> standard(m_text->createStandardContextMenu());
        standard->exec(m_text->viewport()->mapToGlobal(position));
        return;
    }
    QMenu menu(this);
    connect(menu.addAction(translateText(QStringLiteral("stocker le document courant dans le caddie"))),
            &QAction::triggered, this, &DocumentsPage::storeCurrentDocument);
    connect(menu.addAction(translateText(QStringLiteral("stocker tous les documents de la période dans le caddie"))),
            &QAction::triggered, this, &DocumentsPage::storeAllDocuments);
    menu.exec(m_text->viewport()->mapToGlobal(position));
}

bool DocumentsPage::storeCurrentDocument()
{
    if (m_basketFile.isEmpty())
        return false;
    // Appends the pane's text as shown, including the query sentence when it is displayed.
    if (!appendToBasket(m_basketFile, m_text->toPlainText())) {
        tell(UserMessages::Kind::Warning, QStringLiteral("Erreur, je n'ai pas pu écrire le document"));
        return false;
    }
    return true;
}

bool DocumentsPage::storeAllDocuments()
{
    if (m_basketFile.isEmpty())
        return false;
    // The period comes from the checked radio button, not from m_browsedPeriod.
    const int period = checkedPeriod();
    if (period < 0) {
        tell(UserMessages::Kind::Warning, QStringLiteral("Vous devez choisir le corpus à enregistrer"));
        return false;
    }
    BusyCursor busy;
    // Uses an empty list when the period has no results, so no document is read.
    const std::vector<int> &numbers = period < int(m_results.documents.size()) ? m_results.documents[period] : std::vector<int>();
    const auto documents = readCorpusDocuments(m_periods[period].corpusFile, numbers);
    QList<ResultDocument> results;
    // Document n of the documents read is paired with result n, so results keep their positions
    // and their 1-based document numbers.
    for (int n = 0; n < int(documents.size()); ++n) {
        results << resultDocument(period, n);
        results.last().fields = documents[n];
    }
    // The query sentence is written with the documents only when the box is checked, as in the
    // text pane.
    const QString sentence = m_showQuery->isChecked() ? querySentence(m_queryGroups) : QString();
    if (!appendAllToBasket(m_basketFile, results, sentence)) {
        tell(UserMessages::Kind::Warning, QStringLiteral("Erreur, je n'ai pas pu écrire les documents"));
        return false;
    }
    return true;
}
