/*
 * Runs the three graph exports from one page. showCorpus previews the first documents of a corpus
 * and fills the cluster-field and related-field choices, storing the project and corpus path that
 * every export needs. exportGraph checks the choices and opens the graph indexation on a worker
 * thread. It then hands off to runExport, which reads what the chosen export needs, asks the
 * matching filter dialog through a replaceable chooser and writes the files, running each read and
 * write through offThread. On success the names of the written files go to the result box and
 * filesWritten is emitted.
 */
#include "process/ui/graphexportpage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/sqlitedb.h"
#include "app/ui/backgroundrun.h"
#include "app/ui/translateform.h"
#include "corpus/xmldocvx.h"
#include "process/processrun.h"
#include "process/ui/formgephi.h"
#include "process/ui/formgephichamp.h"
#include "process/ui/textrowsmodel.h"

namespace {

// The preview shows at most ten documents, and each cell is cut to 200 characters after its
// whitespace is simplified.
constexpr int kShownDocuments = 10;
constexpr int kShownCellLength = 200;

// The busy cursor while files are read and written (not while a dialog waits for the user).
class BusyCursor
{
public:
    // Qt's override cursors stack, so each BusyCursor removes exactly the one it pushed. This
    // holds even when the work throws, because the destructor still runs.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

GraphExportPage::GraphExportPage(UserMessages &messages, QWidget *parent) : QWidget(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("PageGraph"));
    // The default choosers run the real dialogs modally. Any result other than Accepted gives
    // nullopt, which stops the export without an error message.
    m_choosePairs = [this](const std::vector<GraphPair> &pairs) -> std::optional<std::vector<GraphPair>> {
        TFormGephi dialog(pairs, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.keptPairs();
    };
    m_choosePieces = [this](const FieldRelation &relation) -> std::optional<QSet<QString>> {
        TFormGephiChamp dialog(relation, this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.chosenPieces();
    };

    m_corpusCaption = new QLabel(this);
    m_corpusCaption->setWordWrap(true);
    m_grid = createTextRowsGrid(this);
    m_grid->setMaximumHeight(220);

    auto *fields = named<QGroupBox>(this, "GroupChampsGraphe");
    m_clusterField = new QComboBox(fields);
    m_relatedField = new QComboBox(fields);
    m_relatedCaption = named<QLabel>(fields, "LabelChampRelation");
    m_clusterField->setPlaceholderText(translated(u"aucun champ analysé"));
    m_relatedField->setPlaceholderText(translated(u"aucun autre champ d'index"));
    m_clusterField->setMinimumContentsLength(16);
    m_relatedField->setMinimumContentsLength(16);
    // Only a change of cluster field rebuilds the related list, because the related field has to
    // differ from the cluster field.
    connect(m_clusterField, &QComboBox::currentIndexChanged, this, [this] { clusterFieldChanged(); });
    auto *fieldsLayout = new QGridLayout(fields);
    fieldsLayout->addWidget(named<QLabel>(fields, "LabelChampClusters"), 0, 0);
    fieldsLayout->addWidget(m_clusterField, 0, 1);
    fieldsLayout->addWidget(m_relatedCaption, 1, 0);
    fieldsLayout->addWidget(m_relatedField, 1, 1);
    fieldsLayout->setColumnStretch(2, 1);

    auto *exports = named<QGroupBox>(this, "GroupExportGraphe");
    auto *exportChoice = new QButtonGroup(this);
    const char *exportNames[ExportCount] = {"RadioExportPaires", "RadioExportChamps", "RadioExportDiagramme"};
    for (int e = 0; e < ExportCount; ++e) {
        m_exports[e] = named<QRadioButton>(exports, exportNames[e]);
        exportChoice->addButton(m_exports[e], e);
    }
    // idClicked is emitted on clicks only, not on setChecked from code, so the constructor calls
    // exportChosen itself at its end.
    connect(exportChoice, &QButtonGroup::idClicked, this, [this] { exportChosen(); });
    auto *externalChoice = new QButtonGroup(this);
    m_external[int(ExternalLinks::TowardClusters)] = named<QRadioButton>(exports, "RadioLiensClusters");
    m_external[int(ExternalLinks::All)] = named<QRadioButton>(exports, "RadioLiensTous");
    for (QRadioButton *button : m_external)
        externalChoice->addButton(button);
    // Links toward clusters start checked, so the diagram export always has one link option set.
    m_external[0]->setChecked(true);
    auto *exportsLayout = new QVBoxLayout(exports);
    for (QRadioButton *button : m_exports)
        exportsLayout->addWidget(button);
    // The external-link options belong to the diagram export, just above them.
    auto *externalLayout = new QVBoxLayout;
    // The 24-pixel left margin indents these buttons under the diagram export they belong to.
    externalLayout->setContentsMargins(24, 0, 0, 0);
    for (QRadioButton *button : m_external)
        externalLayout->addWidget(button);
    exportsLayout->addLayout(externalLayout);
    exportsLayout->addStretch();
    // The options of one export come and go without moving the rest of the page.
    for (QWidget *optional : {static_cast<QWidget *>(m_relatedCaption), static_cast<QWidget *>(m_relatedField),
                              static_cast<QWidget *>(m_external[0]), static_cast<QWidget *>(m_external[1])}) {
        QSizePolicy policy = optional->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        optional->setSizePolicy(policy);
    }

    m_go = named<QPushButton>(this, "ButtonExporterGraphe");
    m_go->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_go->setMinimumHeight(34);
    connect(m_go, &QPushButton::clicked, this, [this] { exportGraph(); });
    m_result = new QPlainTextEdit(this);
    m_result->setReadOnly(true);
    m_result->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *choices = new QHBoxLayout;
    choices->addWidget(fields, 1);
    choices->addWidget(exports, 1);
    auto *goRow = new QHBoxLayout;
    goRow->addStretch();
    goRow->addWidget(m_go);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_corpusCaption);
    layout->addWidget(m_grid);
    layout->addLayout(choices);
    layout->addLayout(goRow);
    layout->addWidget(named<QLabel>(this, "LabelResultatGraphe"));
    layout->addWidget(m_result, 1);
    // No export is checked yet, so this call hides both the related field and the link options.
    exportChosen();
}

void GraphExportPage::setChoosers(PairChooser pairs, PieceChooser pieces)
{
    m_choosePairs = std::move(pairs);
    m_choosePieces = std::move(pieces);
}

QString GraphExportPage::resultText() const
{
    return m_result->toPlainText();
}

QString GraphExportPage::corpusCaption() const
{
    return m_corpusCaption->text();
}

bool GraphExportPage::showCorpus(const TProjet &project, const QString &corpusPath)
{
    // Everything from the previous corpus is cleared before the corpus is opened. A failed open
    // therefore leaves m_corpusPath empty, and exportGraph then returns false at once.
    m_project = project;
    m_corpusPath.clear();
    m_indexFields.clear();
    m_clusterField->clear();
    m_relatedField->clear();
    m_corpusCaption->clear();
    textRowsOf(m_grid)->clear();

    TXMLdocvx corpus;
    if (corpus.openCorpus(corpusPath) != TXMLdocvx::OpenOk) {
        // The reader is closed on the failure path as well as after a successful read.
        corpus.closeReader();
        m_messages.message(UserMessages::Kind::Warning,
                           translated(u"Le fichier est inaccessible. Causes possibles  - il est utilisé par une autre application, - le contenu du lecteur a changé"));
        return false;
    }
    QList<QStringList> rows;
    // The loop stops after ten documents or at the last one, whichever comes first; an empty
    // corpus gives a grid with headers and no rows.
    while (rows.size() < kShownDocuments && corpus.nextDocument()) {
        QStringList cells;
        for (const QString &value : corpus.values())
            cells << value.simplified().left(kShownCellLength);
        rows << cells;
    }
    textRowsOf(m_grid)->setRows(corpus.fields(), rows);
    corpus.closeReader();
    fitGridColumns(m_grid);

    m_corpusPath = corpusPath;
    m_corpusCaption->setText(translateFormat(QStringLiteral("Corpus choisi : %s"), corpusPath));
    m_indexFields = indexFieldsOf(corpusPath);
    const QStringList clusterFields = clusterFieldsOf(project, corpusPath);
    {
        // The blocker keeps clusterFieldChanged from running while items are added and before the
        // related list is filled. It is called once, below, when a cluster field ends up chosen.
        const QSignalBlocker quiet(m_clusterField);
        m_clusterField->addItems(clusterFields);
        // A single candidate is chosen at once. With several, none is current (index -1), so the
        // user has to pick one, and exportGraph checks that.
        m_clusterField->setCurrentIndex(clusterFields.size() == 1 ? 0 : -1);
    }
    m_relatedField->addItems(m_indexFields);
    m_relatedField->setCurrentIndex(m_indexFields.size() == 1 ? 0 : -1);
    // With a cluster field chosen, the related list is rebuilt without it. For example, index
    // fields A and B with cluster field A leave only B, which is then selected because it is
    // alone.
    if (m_clusterField->currentIndex() >= 0)
        clusterFieldChanged();
    return true;
}

void GraphExportPage::clusterFieldChanged()
{
    QStringList others = m_indexFields;
    others.removeAll(m_clusterField->currentText());
    m_relatedField->clear();
    m_relatedField->addItems(others);
    m_relatedField->setCurrentIndex(others.size() == 1 ? 0 : -1);
}

void GraphExportPage::exportChosen()
{
    // The related field is shown only for the cluster-field export, and the link options only for
    // the diagram export.
    m_relatedCaption->setVisible(m_exports[FieldsExport]->isChecked());
    m_relatedField->setVisible(m_exports[FieldsExport]->isChecked());
    for (QRadioButton *button : m_external)
        button->setVisible(m_exports[DiagramExport]->isChecked());
}

template <typename Work>
auto GraphExportPage::offThread(Work work) -> decltype(work())
{
    // The cursor and BackgroundRun last for the whole call. Capturing work by reference holds
    // because run returns work's result, so work has finished by then.
    const BusyCursor busy;
    BackgroundRun background(silentProgress(), m_messages);
    return background.run([&](ProgressSink &, UserMessages &) { return work(); });
}

bool GraphExportPage::exportGraph()
{
    // The helper shows an information message and returns false, so each check below ends in a
    // single return.
    const auto information = [this](const char16_t *text) {
        m_messages.message(UserMessages::Kind::Information, translated(text));
        return false;
    };
    // With no corpus shown there is nothing to export, and no message is given.
    if (m_corpusPath.isEmpty())
        return false;
    if (m_clusterField->currentIndex() < 0)
        return information(u"Vous n'avez pas choisi le champ sur lequel sont basés les clusters");
    // The buttons share an exclusive group, so at most one is checked. chosen stays -1 when none
    // is, which is the state when the page opens.
    int chosen = -1;
    for (int e = 0; e < ExportCount; ++e)
        if (m_exports[e]->isChecked())
            chosen = e;
    // The related-field check comes first, but it needs chosen to be the fields export, so a
    // chosen of -1 still reaches the next check.
    if (chosen == FieldsExport && m_relatedField->currentIndex() < 0)
        return information(u"Vous n'avez pas choisi le champ à mettre en relation");
    if (chosen < 0)
        return information(u"Vous devez choisir l'exportation à réaliser, dans le volet 2");

    std::optional<GraphFiles> files;
    QString title;
    // One export at a time: the button waits while the files are read and written.
    m_go->setEnabled(false);
    // The guard re-enables the button on every way out: after the early return for a missing
    // indexation, after a caught error and after success.
    const auto enableAgain = qScopeGuard([this] { m_go->setEnabled(true); });
    try {
        // The worker gets copies of the project, the path and the field, so it reads no widget,
        // because Qt widgets may only be used on the GUI thread.
        const TProjet project = m_project;
        const QString corpusPath = m_corpusPath;
        const QString clusterField = m_clusterField->currentText();
        const std::optional<GraphIndexation> indexation = offThread([&] {
            return openGraphIndexation(project, corpusPath, clusterField);
        });
        // nullopt from openGraphIndexation is reported as a field that exists but was never
        // clustered.
        if (!indexation) {
            m_messages.message(UserMessages::Kind::Error, translated(u"Le champ existe mais n'a pas fait l'objet d'une clusterisation"));
            return false;
        }
        files = runExport(Export(chosen), *indexation, &title);
    } catch (const SqliteError &error) {
        m_messages.message(UserMessages::Kind::Error, error.message());
    }
    if (!files)
        return false;
    const QString tab = QStringLiteral("\n\t");
    // The result shows the title, then the three file names each on its own tab-indented line,
    // then a blank line and the clustering folder after a » mark.
    m_result->setPlainText(title + tab + QFileInfo(files->first).fileName() + tab + QFileInfo(files->second).fileName() + tab
                           + QFileInfo(files->gexf).fileName() + QStringLiteral("\n\n»") + m_project.folderClustering);
    // The signal is emitted only when files were written.
    emit filesWritten();
    return true;
}

// Reads what the export needs, asks its dialog, writes the files; nothing when the user
// cancels or a file cannot be written (the error then shown).
std::optional<GraphFiles> GraphExportPage::runExport(Export which, const GraphIndexation &indexation, QString *title)
{
    // The read and write functions fill error. It is shown at the end only when no files resulted,
    // so a cancelled dialog, which returns early, shows nothing.
    QString error;
    std::optional<GraphFiles> files;
    switch (which) {
    case PairsExport: {
        // The pairs are read on a worker, and then the dialog runs on the GUI thread. BusyCursor
        // exists only inside offThread, so the user sees a normal cursor in the dialog.
        const std::vector<GraphPair> pairs = offThread([&] { return readGraphPairs(indexation); });
        const auto kept = m_choosePairs(pairs);
        if (!kept)
            return std::nullopt;
        // kept and indexation are captured by reference; both stay alive because offThread returns
        // only with the result.
        files = offThread([&] { return writePairsExport(indexation, *kept, &error); });
        *title = translated(u"Export paires : jeu de fichiers créé:");
        break;
    }
    case FieldsExport: {
        const QString relatedField = m_relatedField->currentText();
        const std::optional<FieldRelation> relation = offThread([&] {
            return readFieldRelation(indexation, relatedField, &error);
        });
        // A relation that could not be read skips the dialog; the break leads to the message that
        // shows error.
        if (!relation)
            break;
        const auto chosen = m_choosePieces(*relation);
        if (!chosen)
            return std::nullopt;
        files = offThread([&] { return writeRelationExport(indexation, *relation, *chosen, &error); });
        *title = translated(u"Relation champ-cluster : jeu de fichiers créé:");
        break;
    }
    case DiagramExport: {
        // The export uses all links only when that button is checked; in every other case it uses
        // links toward clusters.
        const ExternalLinks links = m_external[int(ExternalLinks::All)]->isChecked() ? ExternalLinks::All : ExternalLinks::TowardClusters;
        files = offThread([&] { return writeDiagramExport(indexation, links, &error); });
        *title = translated(u"Diagramme stratégique \"à plat\" : jeu de fichiers créé:");
        break;
    }
    // ExportCount names no export: files and error both stay empty, so nothing is shown.
    // exportGraph never passes it, because chosen stays below ExportCount.
    case ExportCount:
        break;
    }
    if (!files && !error.isEmpty())
        m_messages.message(UserMessages::Kind::Error, error);
    return files;
}
