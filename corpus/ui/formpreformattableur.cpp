/*
 * Builds and drives the spreadsheet converter dialog. The constructor lays out the heading, the
 * preview grid, the field list, the numbering box, the buttons and the progress panel.
 * openSpreadsheet reads the workbook into m_source, and fillPreview copies that source into the
 * grid and the field list. convert asks for a name, then convertTo runs convertSpreadsheet through
 * a BackgroundRun with m_busy set. While m_busy is set, a second conversion, closing and rejecting
 * are refused, and corpusWritten is emitted only for a successful run.
 */
#include "corpus/ui/formpreformattableur.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/ui/backgroundrun.h"
#include "app/ui/helpclient.h"
#include "app/ui/progrespanel.h"
#include "app/ui/projetedit.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"
#include "corpus/ui/preformatwidgets.h"

namespace {

constexpr int kHelpTopic = 181;

} // namespace

TFormPreformatTableur::TFormPreformatTableur(UserMessages *messages, QWidget *parent)
    : QDialog(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FormPreformatTableur"));
    setHelpTopic(this, kHelpTopic);
    // With no sink given, the dialog owns one built on message boxes, so m_messages always points
    // at a usable sink from here on.
    if (!m_messages) {
        m_ownMessages = messageBoxMessages(this);
        m_messages = m_ownMessages.get();
    }
    setMinimumSize(860, 560);
    setSizeGripEnabled(true);

    m_heading = new QLabel(this);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    auto *help = new QToolButton(this);
    help->setText(QStringLiteral("?"));
    help->setToolTip(preformatText(u"Aide"));
    connect(help, &QToolButton::clicked, this, [this] { showHelpTopic(kHelpTopic, this); });
    auto *top = new QHBoxLayout;
    top->addWidget(m_heading, 1);
    top->addWidget(help);

    m_preview = new QTableWidget(this);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setWordWrap(false);
    m_preview->setAlternatingRowColors(true);
    // Each row is the font height plus 6 pixels.
    m_preview->verticalHeader()->setDefaultSectionSize(m_preview->fontMetrics().height() + 6);

    m_fields = new TFieldList(this);
    m_fields->setColumnTitles(preformatText(u"Champs sources document tableur"),
                              preformatText(u"Champs retenus et renommés dans le XML"));
    m_fields->setRenameQuestion(preformatText(u"Modifier le nom du champ de sortie"), preformatText(u"Saisissez le nom du champ"));
    // Any change to which fields are kept decides again whether the convert button is enabled.
    connect(m_fields, &TFieldList::entriesChanged, this, [this] { updateButtons(); });
    m_numbering = new QCheckBox(preformatText(u"ajouter un champ de numérotation"), this);
    auto *hint = new QLabel(preformatText(u"Cochez les champs à garder ; un double clic renomme un champ."), this);
    hint->setWordWrap(true);
    m_progress = new TProgres(this);
    m_progress->setMaximumHeight(48);
    m_convert = new QPushButton(preformatText(u"Convertir en XML"), this);
    m_convert->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_convert->setDefault(true);
    // The click drops the document count; callers that need it call convert or convertTo
    // themselves.
    connect(m_convert, &QPushButton::clicked, this, [this] { convert(); });
    auto *close = new QPushButton(preformatText(u"fermer"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *side = new QVBoxLayout;
    side->addWidget(hint);
    side->addWidget(m_numbering);
    side->addStretch(1);
    side->addWidget(m_convert);
    side->addWidget(close);
    auto *lower = new QWidget(this);
    auto *lowerLayout = new QHBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    lowerLayout->addWidget(m_fields, 3);
    lowerLayout->addLayout(side, 1);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_preview);
    splitter->addWidget(lower);
    splitter->setChildrenCollapsible(false);
    // Starts with 300 pixels for the preview and 220 for the fields; neither pane can be collapsed
    // to nothing.
    splitter->setSizes({300, 220});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_progress);

    setWindowTitle(moduleCaption(QStringLiteral("Preformat Calc")));
    // The stored geometry is applied on the first show and saved on close or reject; the
    // destructor closes the state.
    m_windowState.Open(objectName(), iniFileName());
    updateButtons();
}

TFormPreformatTableur::~TFormPreformatTableur()
{
    m_windowState.Close();
}

bool TFormPreformatTableur::openSpreadsheet(const TProjet &project, const QString &path)
{
    m_project = project;
    m_path = path;
    m_heading->setText(translateFormat(QStringLiteral("Document source %s"), QDir::toNativeSeparators(path)));
    m_progress->reset();
    m_progress->status(preformatText(u"Lecture fichier tableur"));
    // The workbook is read on the interface thread, so the wait cursor is the only sign of work;
    // each set is paired with the restore below.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_source = ::openSpreadsheet(path);
    QApplication::restoreOverrideCursor();
    m_progress->reset();
    if (!m_source.ok) {
        // Replacing the source with a default one before refilling makes the grid and the field
        // list drop the previous workbook's columns; on failure the window is not shown.
        m_source = SpreadsheetSource();
        fillPreview();
        m_messages->message(UserMessages::Kind::Error, m_source.error.isEmpty() ? path : m_source.error);
        return false;
    }
    fillPreview();
    // Every newly opened workbook starts without the numbering field.
    m_numbering->setChecked(false);
    setWindowTitle(moduleCaption(QStringLiteral("Preformat Calc")));
    // Modality is set before show, which is when it takes effect.
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    return true;
}

void TFormPreformatTableur::fillPreview()
{
    m_preview->clear();
    // The header row sets the column count. Cells past it are dropped by the inner loop's bound,
    // and shorter rows leave empty cells.
    m_preview->setColumnCount(int(m_source.headers.size()));
    m_preview->setHorizontalHeaderLabels(m_source.headers);
    m_preview->setRowCount(int(m_source.previewRows.size()));
    for (int r = 0; r < m_source.previewRows.size(); ++r) {
        const QStringList &cells = m_source.previewRows[r];
        for (int c = 0; c < cells.size() && c < m_source.headers.size(); ++c)
            m_preview->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    // Columns fit their contents, then are capped at 260 pixels: a column that would be 400 pixels
    // wide becomes 260.
    m_preview->resizeColumnsToContents();
    for (int c = 0; c < m_preview->columnCount(); ++c)
        m_preview->setColumnWidth(c, std::min(m_preview->columnWidth(c), 260));
    // Replaces the field entries with the new source's fields, so any earlier renames are lost.
    m_fields->setEntries(m_source.fields);
}

void TFormPreformatTableur::setNumbering(bool numbering)
{
    m_numbering->setChecked(numbering);
}

void TFormPreformatTableur::updateButtons()
{
    // Enabled only when a workbook was read, at least one field is kept and no conversion is
    // running.
    m_convert->setEnabled(m_source.ok && m_fields->anyKept() && !m_busy);
}

SpreadsheetConversion TFormPreformatTableur::conversion() const
{
    // The output path stays empty; convertTo fills it in from the user's answer.
    return SpreadsheetConversion{m_path, {}, m_fields->entries(), m_numbering->isChecked()};
}

int TFormPreformatTableur::convert()
{
    if (!m_convert->isEnabled())
        return -1;
    // An empty answer means the question was dismissed, which gives -1.
    const QString answer = askOutputName(this, proposedOutputName(m_path));
    return answer.isEmpty() ? -1 : convertTo(answer);
}

int TFormPreformatTableur::convertTo(const QString &answer)
{
    // The button's conditions are checked again because tests and the program call this method
    // directly.
    if (m_busy || !m_source.ok || !m_fields->anyKept())
        return -1;
    SpreadsheetConversion request = conversion();
    request.outputPath = outputPathForAnswer(m_project, answer);
    // An empty output path stops here, before the busy state is set.
    if (request.outputPath.isEmpty())
        return -1;
    // Being busy makes closeEvent, reject and the button refuse while the conversion runs on the
    // interface thread.
    m_busy = true;
    updateButtons();
    m_progress->reset();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BackgroundRun background(*m_progress, *m_messages);
    // The task works on m_source and the prepared request by reference. A negative count marks
    // failure.
    const int documents = background.run([&](ProgressSink &progress, UserMessages &messages) {
        return convertSpreadsheet(m_project, m_source, request, progress, messages);
    });
    QApplication::restoreOverrideCursor();
    m_busy = false;
    updateButtons();
    // The signal is emitted only when documents were written.
    if (documents >= 0)
        emit corpusWritten(request.outputPath);
    return documents;
}

void TFormPreformatTableur::showEvent(QShowEvent *event)
{
    // The stored geometry is applied only once, so later shows keep where the user moved the
    // window.
    if (!m_placed) {
        m_placed = true;
        readForm(this, m_windowState);
    }
    QDialog::showEvent(event);
}

void TFormPreformatTableur::closeEvent(QCloseEvent *event)
{
    // The conversion runs on the interface thread: the window must outlive it.
    if (m_busy) {
        event->ignore();
        return;
    }
    if (m_windowState.isOpen())
        storeForm(this, m_windowState);
    QDialog::closeEvent(event);
}

void TFormPreformatTableur::reject()
{
    if (m_busy)
        return;
    // The state is stored only while visible, so a reject on a hidden dialog does not overwrite
    // it.
    if (m_windowState.isOpen() && isVisible())
        storeForm(this, m_windowState);
    QDialog::reject();
}
