/*
 * Shows an XML corpus as one row per field of each document, and lets the user search it and
 * export it. The window owns a TXMLdocvx that several readers share: CorpusRowsModel reads one
 * document at a time into it on demand, and searchCorpus, the status texts and the info text also
 * read it. load fills the model and the four status panels and enables the menus; closeCorpus
 * undoes all of this. Search and export run on the interface thread with a BarProgress that
 * processes events, so m_busy keeps the corpus from being closed, reloaded or searched again
 * meanwhile. After a search the model forgets its cached document, and an export releases the
 * corpus and loads its source again afterwards.
 */
#include "corpus/ui/formxmlreader.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/ui/helpclient.h"
#include "app/ui/projetedit.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"
#include "corpus/ui/preformatwidgets.h"

namespace {

constexpr int kAboutHelpTopic = 0;
// Column indices of the grid; ColumnCount, which is 3, is the number of columns.
enum Column { NumberColumn, FieldColumn, ValueColumn, ColumnCount };

} // namespace

// One row per (document, field); a document is read from the file when one of its rows shows,
// and kept until another one is asked for.
class CorpusRowsModel : public QAbstractTableModel
{
public:
    explicit CorpusRowsModel(TXMLdocvx &doc, QObject *parent) : QAbstractTableModel(parent), m_doc(doc) {}

    // The reset makes views drop every row. The field count is taken from the document object at
    // call time, so this is called after a load, and with 0 after a reset. Setting m_current to -1
    // forces the next value to be read from the file.
    void setCorpus(int documents)
    {
        beginResetModel();
        m_documents = documents;
        m_fields = m_doc.fieldCount();
        m_current = -1;
        endResetModel();
    }
    int fieldCount() const { return m_fields; }
    // Another reader of the same object (the search) changed the current document's values.
    void forgetCurrentDocument() { m_current = -1; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Rows are documents times fields: 1000 documents of 12 fields give 12000 rows. With no
        // fields there are no rows, which data also checks before dividing by the field count.
        return parent.isValid() || m_fields == 0 ? 0 : m_documents * m_fields;
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || m_fields == 0)
            return {};
        // Splits a row into its document and field: with 12 fields, row 25 is document 2, field 1,
        // counted from 0. The number column shows that document as 3.
        const int document = index.row() / m_fields;
        const int field = index.row() % m_fields;
        switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
            case NumberColumn:
                // The document number appears only on the first row of each document, counted from
                // 1.
                return field == 0 ? formatText(QStringLiteral("%.0n"), {document + 1}) : QString();
            case FieldColumn:
                return m_doc.fields().value(field);
            default:
                // The value column loads the row's document into the shared object before reading
                // the field. The method is const but reads the file through the reference and the
                // mutable m_current.
                show(document);
                return readerCellText(m_doc.fieldValue(field));
            }
        case Qt::FontRole:
            if (index.column() == FieldColumn) {
                QFont italic;
                italic.setItalic(true);
                return italic;
            }
            return {};
        case Qt::ForegroundRole:
            if (index.column() == ValueColumn) {
                // Colouring also loads the document, because an empty value is shown in grey.
                show(document);
                if (m_doc.fieldValue(field).isEmpty())
                    return QColor(Qt::gray);
            }
            return {};
        case Qt::TextAlignmentRole:
            // Everything is top-aligned because wrapped values can make a row several lines tall.
            return int((index.column() == NumberColumn ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        switch (section) {
        case NumberColumn: return QStringLiteral("doc");
        case FieldColumn: return preformatText(u"Champ");
        default: return preformatText(u"Valeur");
        }
    }

private:
    void show(int document) const
    {
        // A document is read only when it changes. The rows of one document cost one read, but
        // scrolling back and forth across documents reads each one again.
        if (document != m_current) {
            m_doc.readDocument(document);
            m_current = document;
        }
    }

    TXMLdocvx &m_doc;
    int m_documents = 0;
    int m_fields = 0;
    // Mutable because it changes inside the const data().
    mutable int m_current = -1;
};

namespace {

// A grey line above the first row of every document but the first.
class DocumentLineDelegate : public QStyledItemDelegate
{
public:
    DocumentLineDelegate(const CorpusRowsModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const int fields = m_model->fieldCount();
        // The line goes above every row that starts a document except row 0: with 12 fields, rows
        // 12, 24 and so on.
        if (fields > 0 && index.row() > 0 && index.row() % fields == 0) {
            // Saving and restoring keeps the grey pen from reaching later painting.
            painter->save();
            painter->setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1));
            painter->drawLine(option.rect.topLeft(), option.rect.topRight());
            painter->restore();
        }
    }

private:
    const CorpusRowsModel *m_model;
};

// The search and export progress in a bar of the window; the stop button sets the flag.
class BarProgress : public ProgressSink
{
public:
    // The bar is reset and shown on construction and hidden in the destructor, so an object's
    // scope is the time the bar is visible.
    BarProgress(QProgressBar *bar, const bool *stop) : m_bar(bar), m_stop(stop)
    {
        m_bar->setValue(0);
        m_bar->setVisible(true);
        m_sinceRepaint.start();
    }
    ~BarProgress() override { m_bar->setVisible(false); }

    // QProgressBar holds an int, so larger counts are clamped to INT_MAX.
    void setMaximum(qint64 maximum) override { m_bar->setMaximum(int(std::min<qint64>(maximum, INT_MAX))); }
    void setPosition(qint64 position) override
    {
        m_bar->setValue(int(std::min<qint64>(position, INT_MAX)));
        // Events are processed at most once every 50 milliseconds or so. This lets repaints and
        // stop clicks reach the window without slowing every step of the work.
        if (m_sinceRepaint.elapsed() > 50) {
            QApplication::processEvents();
            m_sinceRepaint.restart();
        }
    }
    // A null flag, as the export passes, never asks to cancel.
    bool cancelRequested() override { return m_stop && *m_stop; }

private:
    QProgressBar *m_bar;
    const bool *m_stop;
    QElapsedTimer m_sinceRepaint;
};

} // namespace

TFormXMLReader::TFormXMLReader(UserMessages *messages, QWidget *parent) : QMainWindow(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FormXMLReader"));
    setHelpTopic(this, 177);   // the corpus reader
    // Same rule as in the converter: without a given sink the window owns one built on message
    // boxes.
    if (!m_messages) {
        m_ownMessages = messageBoxMessages(this);
        m_messages = m_ownMessages.get();
    }
    setMinimumSize(760, 480);

    m_exportAction = menuBar()->addAction(preformatText(u"&Sauver - exporter - imprimer ..."));
    m_infoAction = menuBar()->addAction(preformatText(u"Info"));
    m_searchAction = menuBar()->addAction(preformatText(u"&Rechercher"));
    QAction *about = menuBar()->addAction(preformatText(u"A propos"));
    connect(m_exportAction, &QAction::triggered, this, [this] { exportWithDialogs(); });
    connect(m_infoAction, &QAction::triggered, this, [this] { showInfo(); });
    connect(m_searchAction, &QAction::triggered, this, [this] { showSearchPanel(true); });
    connect(about, &QAction::triggered, this, [this] { showHelpTopic(kAboutHelpTopic, this); });

    // The model keeps a reference to m_doc, which lives as long as the window.
    m_model = new CorpusRowsModel(m_doc, this);
    m_grid = new QTableView(this);
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new DocumentLineDelegate(m_model, m_grid));
    m_grid->setWordWrap(true);
    m_grid->setShowGrid(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->setColumnWidth(NumberColumn, 70);
    m_grid->setColumnWidth(FieldColumn, 150);
    // Scrolling brings new rows into view, and their heights are fitted only then.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fitVisibleRows(); });
    // Queued: the widths settle once the layout is done.
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitVisibleRows(); }, Qt::QueuedConnection);

    m_searchPanel = createSearchPanel();
    // The search panel stays hidden until the Search menu or showSearchPanel(true) opens it.
    m_searchPanel->setVisible(false);
    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_grid);
    splitter->addWidget(m_searchPanel);
    splitter->setStretchFactor(0, 1);
    splitter->setChildrenCollapsible(false);
    setCentralWidget(splitter);

    for (QLabel *&panel : m_statusPanels) {
        panel = new QLabel(this);
        panel->setContentsMargins(6, 0, 6, 0);
        // The first status panel stretches twice as much as each of the others.
        statusBar()->addWidget(panel, panel == m_statusPanels[0] ? 2 : 1);
    }
    m_progress = new QProgressBar(this);
    m_progress->setMaximumWidth(200);
    // Hidden until a BarProgress shows it for a search or an export.
    m_progress->setVisible(false);
    statusBar()->addPermanentWidget(m_progress);

    // Export, info and search stay disabled until a corpus is loaded.
    setMenusEnabled(false);
    setWindowTitle(moduleCaption(QStringLiteral("XML Reader")));
    m_windowState.Open(objectName(), iniFileName());
}

TFormXMLReader::~TFormXMLReader()
{
    m_windowState.Close();
}

QWidget *TFormXMLReader::createSearchPanel()
{
    auto *panel = new QWidget(this);
    panel->setMinimumWidth(260);
    m_results = new QListWidget(panel);
    m_searchText = new QLineEdit(panel);
    m_searchText->setClearButtonEnabled(true);
    m_matchCase = new QCheckBox(preformatText(u"respecter la casse"), panel);
    m_searchButton = new QPushButton(preformatText(u"&Rechercher"), panel);
    m_searchButton->setDefault(true);
    m_stopButton = new QPushButton(preformatText(u"stop"), panel);
    m_stopButton->setEnabled(false);
    auto *close = new QPushButton(preformatText(u"fermer"), panel);
    auto *help = new QPushButton(preformatText(u"Aide"), panel);
    connect(m_searchText, &QLineEdit::textChanged, this, [this] { updateSearchButton(); });
    connect(m_searchText, &QLineEdit::returnPressed, this, [this] {
        // Return starts a search only when the button would.
        if (m_searchButton->isEnabled())
            searchNext();
    });
    connect(m_searchButton, &QPushButton::clicked, this, [this] { searchNext(); });
    // Only sets the flag; the search sees it through cancelRequested after the next event
    // processing.
    connect(m_stopButton, &QPushButton::clicked, this, [this] { m_stopSearch = true; });
    connect(close, &QPushButton::clicked, this, [this] { showSearchPanel(false); });
    connect(help, &QPushButton::clicked, this, [this] { showHelpTopic(kAboutHelpTopic, this); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_searchButton);
    buttons->addWidget(m_stopButton);
    buttons->addStretch(1);
    buttons->addWidget(help);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->addWidget(m_results, 1);
    layout->addWidget(m_searchText);
    layout->addWidget(m_matchCase);
    layout->addLayout(buttons);
    // With no corpus yet, the search button starts disabled.
    updateSearchButton();
    return panel;
}

// Loading ----------------------------------------------------------------------------------------

bool TFormXMLReader::openCorpus(const QString &path)
{
    // A search under way reads the current corpus.
    if (m_busy)
        return false;
    // A path rejected here gives an information message, and the window is not shown.
    if (!isXmlCorpusPath(path)) {
        m_messages->message(UserMessages::Kind::Information,
                            translateFormat(QStringLiteral("Le fichier %s n'est pas un document XML !"), path));
        return false;
    }
    setWindowTitle(moduleCaption(QStringLiteral("XML Reader")));
    // The window is shown before loading, so load errors and the damage warning appear over it.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    return load(path);
}

bool TFormXMLReader::load(const QString &path)
{
    // The previous corpus is dropped first, so a failed load leaves the window empty with its
    // menus disabled.
    closeCorpus();
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = loadCorpusForReading(m_doc, path, error);
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        // The half-loaded object is cleared before the error is shown.
        m_doc.reset();
        m_messages->message(UserMessages::Kind::Error, error);
        return false;
    }
    m_path = path;
    // The count is kept for the model and for exports.
    m_documentCount = m_doc.documentCount();
    m_model->setCorpus(m_documentCount);
    const QStringList panels = readerStatusTexts(m_doc, path);
    // Exactly four panels are filled; a panel with no matching text is cleared by value().
    for (int p = 0; p < 4; ++p)
        m_statusPanels[p]->setText(panels.value(p));
    setMenusEnabled(true);
    // A new corpus makes the next search start from the beginning.
    m_position = CorpusSearchPosition();
    // Rows in view get their full height at once, without waiting for a scroll.
    fitVisibleRows();
    // The documents before a damaged one stay readable; the user learns which one is damaged.
    if (!m_doc.damageText().isEmpty())
        m_messages->message(UserMessages::Kind::Warning, m_doc.damageText());
    return true;
}

void TFormXMLReader::closeCorpus()
{
    m_doc.reset();
    m_path.clear();
    m_documentCount = 0;
    // The model takes its field count from the reset object and shows no rows.
    m_model->setCorpus(0);
    for (QLabel *panel : m_statusPanels)
        panel->clear();
    setMenusEnabled(false);
}

void TFormXMLReader::setMenusEnabled(bool enabled)
{
    m_exportAction->setEnabled(enabled);
    m_infoAction->setEnabled(enabled);
    m_searchAction->setEnabled(enabled);
    // The search button also depends on a corpus being loaded, so it is refreshed with the menus.
    updateSearchButton();
}

// Rows show their whole value: only the rows in view are measured, as a corpus may hold
// millions of them.
void TFormXMLReader::fitVisibleRows()
{
    // rowAt gives -1 when there is no row, or no row at the top of the viewport.
    const int first = m_grid->rowAt(0);
    if (first < 0)
        return;
    // When the viewport reaches past the last row, the bottom lookup gives -1, and the last row is
    // used: 3 rows in a tall window fit rows 0 to 2.
    int last = m_grid->rowAt(m_grid->viewport()->height() - 1);
    if (last < 0)
        last = m_model->rowCount() - 1;
    for (int row = first; row <= last; ++row)
        m_grid->resizeRowToContents(row);
}

QString TFormXMLReader::statusPanel(int index) const
{
    // An index outside 0 to 3 gives an empty text.
    return index >= 0 && index < 4 ? m_statusPanels[index]->text() : QString();
}

QString TFormXMLReader::infoText() const
{
    // Empty while no corpus is loaded.
    return hasCorpus() ? readerInfoText(m_doc, m_path) : QString();
}

void TFormXMLReader::showInfo()
{
    if (hasCorpus())
        m_messages->message(UserMessages::Kind::Information, infoText());
}

// Search ----------------------------------------------------------------------------------------

void TFormXMLReader::showSearchPanel(bool visible)
{
    m_searchPanel->setVisible(visible);
    if (visible) {
        // Opening the panel resets the position, so the next search starts from the start; closing
        // the panel keeps the position.
        m_position = CorpusSearchPosition();
        m_searchText->setFocus();
    }
}

void TFormXMLReader::setSearchText(const QString &text)
{
    m_searchText->setText(text);
}

void TFormXMLReader::setMatchCase(bool matchCase)
{
    m_matchCase->setChecked(matchCase);
}

void TFormXMLReader::updateSearchButton()
{
    // Enabled only with a corpus loaded, no search or export running, and text that searchCanStart
    // accepts.
    m_searchButton->setEnabled(hasCorpus() && !m_busy && searchCanStart(m_searchText->text()));
}

CorpusSearchStep TFormXMLReader::searchNext()
{
    // Same conditions as the button; a refused call returns a default step.
    if (!m_searchButton->isEnabled())
        return {};
    // While busy, the search button is disabled and the stop button enabled.
    m_busy = true;
    m_stopSearch = false;
    m_stopButton->setEnabled(true);
    updateSearchButton();
    CorpusSearchStep step;
    {
        // The inner scope destroys the progress object, hiding the bar, before the results are
        // shown.
        BarProgress progress(m_progress, &m_stopSearch);
        // The search reads through m_doc, the object the model also reads.
        step = searchCorpus(m_doc, m_searchText->text(), m_matchCase->isChecked(), m_position, progress);
    }
    // The next value the grid shows reads its document again.
    m_model->forgetCurrentDocument();
    m_stopButton->setEnabled(false);
    m_busy = false;
    updateSearchButton();

    // Results add up over successive steps, and the newest one is selected.
    m_results->addItems(step.results);
    if (m_results->count() > 0)
        m_results->setCurrentRow(m_results->count() - 1);
    if (step.outcome == CorpusSearchStep::Found) {
        const int fields = m_model->fieldCount();
        // The hit's row: document 4, field 2 with 12 fields gives row 50.
        const int hitRow = step.document * fields + step.field;
        // The order matters: the first scroll brings the row from the step into view, clamped to
        // the last row, and the second makes sure the hit itself is visible.
        m_grid->scrollTo(m_model->index(std::min(step.scrollRow, m_model->rowCount() - 1), 0));
        m_grid->scrollTo(m_model->index(hitRow, 0));
        m_grid->selectRow(hitRow);
        fitVisibleRows();
    }
    return step;
}

// Export ----------------------------------------------------------------------------------------

void TFormXMLReader::exportWithDialogs()
{
    // Refused with no corpus or while a search or an export runs.
    if (!hasCorpus() || m_busy)
        return;
    QDialog dialog(this);
    dialog.setWindowTitle(preformatText(u"Sauvegarder/ exporter le fichier XML"));
    auto *fieldList = new QListWidget(&dialog);
    for (const QString &field : m_doc.fields()) {
        auto *item = new QListWidgetItem(field, fieldList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // Every field starts checked.
        item->setCheckState(Qt::Checked);
    }
    const char16_t *formatCaptions[3] = {u"Fichier XML normalisé « Tavirene »", u"Fichier texte délimité pour tableur",
                                         u"Fichier texte balisé"};
    QRadioButton *formats[3];
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(preformatText(u"Cochez les champs devant être conservés"), &dialog));
    layout->addWidget(fieldList, 1);
    for (int f = 0; f < 3; ++f) {
        formats[f] = new QRadioButton(preformatText(formatCaptions[f]), &dialog);
        layout->addWidget(formats[f]);
    }
    // XML is the default format.
    formats[0]->setChecked(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(420, 460);
    if (dialog.exec() != QDialog::Accepted)
        return;

    QStringList fields;
    for (int row = 0; row < fieldList->count(); ++row) {
        if (fieldList->item(row)->checkState() == Qt::Checked)
            fields << fieldList->item(row)->text();
    }
    // Unless the second or third choice is checked, the format is XML.
    const auto format = formats[1]->isChecked()   ? CorpusExportFormat::TabDelimited
                        : formats[2]->isChecked() ? CorpusExportFormat::Tagged
                                                  : CorpusExportFormat::Xml;
    const char16_t *title = format == CorpusExportFormat::Xml            ? u"Exporter en XML"
                            : format == CorpusExportFormat::TabDelimited ? u"Exporter en texte tabulé"
                                                                         : u"Exporter en texte balisé";
    // XML proposes *.xml; both text formats propose *.txt.
    const QString pattern = format == CorpusExportFormat::Xml ? QStringLiteral("*.xml") : QStringLiteral("*.txt");
    // The question about an existing file comes from the export itself, with its own words.
    const QString target = QFileDialog::getSaveFileName(this, preformatText(title), QFileInfo(m_path).absolutePath(),
                                                        pattern, nullptr, QFileDialog::DontConfirmOverwrite);
    if (!target.isEmpty())
        exportTo(fields, format, target);
}

int TFormXMLReader::exportTo(const QStringList &fields, CorpusExportFormat format, const QString &target)
{
    // With no field or no target, it returns -1 before the corpus is closed.
    if (!hasCorpus() || m_busy || fields.isEmpty() || target.isEmpty())
        return -1;
    CorpusExport request;
    request.sourcePath = m_path;
    request.documentCount = m_documentCount;
    // Kept fields follow the corpus order, not the order of the argument, and names the corpus
    // lacks are dropped.
    for (const QString &field : m_doc.fields()) {   // the corpus order
        if (fields.contains(field))
            request.fields << field;
    }
    request.format = format;
    request.targetPath = target;
    // Only an XML target without a suffix gets ".xml": "out" becomes "out.xml", while "out.txt" is
    // kept.
    if (format == CorpusExportFormat::Xml && QFileInfo(target).suffix().isEmpty())
        request.targetPath += QStringLiteral(".xml");

    // The file is released while the export reads it, or replaces it.
    closeCorpus();
    // Busy during the export, so closing, hiding and searching leave it alone.
    m_busy = true;
    int exported = -1;
    {
        // No stop flag is passed, so the export cannot be cancelled from the bar.
        BarProgress progress(m_progress, nullptr);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        exported = exportCorpus(request, progress, *m_messages);
        QApplication::restoreOverrideCursor();
    }
    m_busy = false;
    // The signal is emitted only for an XML export that succeeded.
    if (exported >= 0 && format == CorpusExportFormat::Xml)
        emit corpusWritten(request.targetPath);
    // The user goes on reading the corpus (its new version when it was its own target).
    if (QFileInfo::exists(request.sourcePath))
        load(request.sourcePath);
    // The source is loaded again whenever it still exists, even after a failed export; the count,
    // or -1, is returned.
    return exported;
}

// Window ----------------------------------------------------------------------------------------

void TFormXMLReader::showEvent(QShowEvent *event)
{
    if (!m_placed) {
        m_placed = true;
        // The stored geometry is applied once, on the first show.
        readForm(this, m_windowState);
    }
    QMainWindow::showEvent(event);
    // Once the window is shown, the viewport has its size and the rows in view can be fitted.
    fitVisibleRows();
}

void TFormXMLReader::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // A hide asked for by the program releases the corpus file, while a spontaneous one, such as
    // minimizing, keeps it. Neither releases it while work runs.
    if (!m_busy && !event->spontaneous())
        closeCorpus();
}

void TFormXMLReader::closeEvent(QCloseEvent *event)
{
    if (m_busy) {
        // Closing during work asks a search to stop and refuses this close, so the user closes
        // again once it has stopped.
        m_stopSearch = true;
        event->ignore();
        return;
    }
    // Geometry is stored only when the state was opened.
    if (m_windowState.isOpen())
        storeForm(this, m_windowState);
    QMainWindow::closeEvent(event);
}
