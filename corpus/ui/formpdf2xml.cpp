/*
 * Turns a list of PDF files into one corpus file through the conversion engine, with one progress
 * step per file. openPdfFiles stores the project and files and shows the window. extractPdfSet
 * asks for an output name, then extractTo runs the engine on the interface thread. For the run, an
 * application-wide filter drops input to every widget except the cancel button, and a progress
 * sink relays the engine's progress to the panel and pumps pending events, so a cancel click can
 * set the flag the sink returns. m_busy blocks a second run, a reopen and a close while a run is
 * going on.
 */
#include "corpus/ui/formpdf2xml.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/ui/helpclient.h"
#include "app/ui/progrespanel.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"
#include "corpus/ui/preformatwidgets.h"

namespace {

constexpr int kHelpTopic = 182;
// The page-limit list offers 0 (all pages) followed by 1 to this value, so setPageLimit can select
// only these six values.
constexpr int kMaxPageLimit = 5;
// status() pumps events at most once per this many milliseconds, so that frequent status texts do
// not each spend time in processEvents; cancelRequested pumps them on every call.
constexpr int kEventsIntervalMs = 50;

// While a run works on the interface thread, the only input that gets through is for the
// cancel button: a click elsewhere could start another operation under the run.
class OnlyCancelInput : public QObject
{
public:
    // The filter is on the application object, so it sees events for every object before they are
    // delivered; the constructor installs it and the destructor removes it, so it lasts exactly as
    // long as its scope in extractTo.
    explicit OnlyCancelInput(QWidget *cancel) : m_cancel(cancel) { qApp->installEventFilter(this); }
    ~OnlyCancelInput() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            // Returning true swallows the event: input aimed at any widget other than the cancel
            // button is dropped, while input to the cancel button and to objects that are not
            // widgets goes through.
            return watched != m_cancel && watched->isWidgetType();
        default:
            return false;
        }
    }

private:
    QWidget *m_cancel;
};

// The engine's progress goes to the panel; between files the pending events run, so that
// the cancel button can be pressed.
class CancellableProgress : public ProgressSink
{
public:
    // The sink keeps references to the panel and to the form's cancel flag, so it must not outlive
    // either; the timer starts here, so a status within the first 50 ms pumps no events.
    CancellableProgress(TProgres &panel, const bool &cancel) : m_panel(panel), m_cancel(cancel) { m_sinceEvents.start(); }

    void setMaximum(qint64 maximum) override { m_panel.setMaximum(maximum); }
    void setPosition(qint64 position) override { m_panel.setPosition(position); }
    void stepStarted(const QString &key) override { m_panel.stepStarted(key); }
    void stepDone(const QString &key) override { m_panel.stepDone(key); }
    void status(const QString &text) override
    {
        m_panel.status(text);
        runEvents(false);
    }
    bool cancelRequested() override
    {
        // Events are pumped before the flag is read, so a cancel click queued since the last
        // status has already set it.
        runEvents(true);
        return m_cancel;
    }

private:
    void runEvents(bool always)
    {
        if (!always && m_sinceEvents.elapsed() < kEventsIntervalMs)
            return;
        m_sinceEvents.restart();
        QCoreApplication::processEvents();
    }

    TProgres &m_panel;
    // Held by reference so that each read sees the current value, which requestCancel changes
    // while processEvents runs.
    const bool &m_cancel;
    QElapsedTimer m_sinceEvents;
};

} // namespace

TFormPDF2XML::TFormPDF2XML(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormPDF2XML"));
    setHelpTopic(this, kHelpTopic);
    setWindowFlag(Qt::Window);
    setMinimumSize(720, 480);

    m_heading = new QLabel(this);
    m_heading->setWordWrap(true);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *help = new QToolButton(this);
    help->setText(QStringLiteral("?"));
    help->setToolTip(preformatText(u"Aide"));
    connect(help, &QToolButton::clicked, this, [this] { showHelpTopic(kHelpTopic, this); });
    auto *top = new QHBoxLayout;
    top->addWidget(m_heading, 1);
    top->addWidget(help, 0, Qt::AlignTop);

    m_pageLimit = new QComboBox(this);
    // Item data 0 means all pages; extractTo reads the data, not the text, into options.pageLimit.
    m_pageLimit->addItem(preformatText(u"Toutes"), 0);
    for (int pages = 1; pages <= kMaxPageLimit; ++pages)
        m_pageLimit->addItem(QString::number(pages), pages);
    m_tagged = new QCheckBox(preformatText(u"créer un corpus texte balisé (en plus du corpus XML)"), this);
    m_extract = new QPushButton(preformatText(u"extraire le texte depuis les PDF"), this);
    m_extract->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    connect(m_extract, &QPushButton::clicked, this, [this] { extractPdfSet(); });
    m_cancel = new QPushButton(preformatText(u"annuler"), this);
    m_cancel->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    // The cancel button is visible only during a run, from extractTo until the engine returns.
    m_cancel->setVisible(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { requestCancel(); });

    auto *choices = new QHBoxLayout;
    choices->addWidget(new QLabel(preformatText(u"Pages lues par fichier"), this));
    choices->addWidget(m_pageLimit);
    choices->addSpacing(16);
    choices->addWidget(m_tagged);
    choices->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_extract);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);

    m_progress = new TProgres(this);
    auto *errorBox = new QGroupBox(preformatText(u"Erreurs"), this);
    m_errors = new QListWidget(errorBox);
    m_errors->setWordWrap(true);
    m_errors->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *errorLayout = new QVBoxLayout(errorBox);
    errorLayout->addWidget(m_errors);
    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *lists = new QHBoxLayout;
    lists->addWidget(m_progress, 3);
    lists->addWidget(errorBox, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    layout->addLayout(lists, 1);
    layout->addWidget(m_status);

    setWindowTitle(moduleCaption(QStringLiteral("PDF Convert")));
    // The saved geometry is applied on the first show (showEvent) and written back in closeEvent.
    m_windowState.Open(objectName(), iniFileName());
    // Only openPdfFiles enables extraction, and only when it gets at least one file.
    m_extract->setEnabled(false);
}

TFormPDF2XML::~TFormPDF2XML()
{
    m_windowState.Close();
}

void TFormPDF2XML::openPdfFiles(const TProjet &project, const QStringList &files)
{
    // A call made during a run is ignored, so the files and steps of that run stay unchanged.
    if (m_busy)
        return;
    m_project = project;
    m_files = files;
    m_heading->setText(translateFormat(QStringLiteral("Vous avez choisi %d fichier(s) dans"), int(files.size())) + u'\n'
                       + QDir::toNativeSeparators(project.folderCorpusSource));
    listFiles();
    m_errors->clear();
    m_status->clear();
    m_extract->setEnabled(!files.isEmpty());
    setWindowTitle(moduleCaption(QStringLiteral("PDF Convert")));
    show();
    raise();
    activateWindow();
}

// One step per file, named as the engine names it.
void TFormPDF2XML::listFiles()
{
    m_progress->reset();
    for (const QString &file : m_files) {
        const QString name = QFileInfo(file).fileName();
        // The key and the label are both the bare file name; markFailedFiles finds a file's errors
        // by looking for this key in the error text.
        m_progress->addStep(name, name);
    }
}

// A file the run could not read, or read empty, keeps the error as its step's label.
void TFormPDF2XML::markFailedFiles(const QStringList &errors)
{
    for (const QString &key : m_progress->keys()) {
        for (const QString &error : errors) {
            // This is a substring test: the step keeps its state and takes the error as its label,
            // and when several errors contain the key, the last one in the list becomes the label.
            if (error.contains(key))
                m_progress->setStateAndLabel(key, error, m_progress->state(key));
        }
    }
}

void TFormPDF2XML::setPageLimit(int pages)
{
    // findData returns -1 for a value that no item holds, for example 7 or -1, and the selection
    // then stays as it is.
    const int index = m_pageLimit->findData(pages);
    if (index >= 0)
        m_pageLimit->setCurrentIndex(index);
}

void TFormPDF2XML::setTaggedText(bool tagged)
{
    m_tagged->setChecked(tagged);
}

void TFormPDF2XML::requestCancel()
{
    // Only the flag is set here; the engine sees it through CancellableProgress::cancelRequested.
    m_cancelRequested = true;
}

QString TFormPDF2XML::statusText() const
{
    return m_status->text();
}

PdfConversionResult TFormPDF2XML::extractPdfSet()
{
    if (m_files.isEmpty() || m_busy)
        return {};
    // The proposed name depends on the file count; an empty answer means the name was refused, and
    // an empty result is returned without running anything.
    const QString answer = askOutputName(this, proposedPdfCorpusName(int(m_files.size())));
    return answer.isEmpty() ? PdfConversionResult() : extractTo(answer);
}

PdfConversionResult TFormPDF2XML::extractTo(const QString &answer)
{
    PdfConversionOptions options;
    options.files = m_files;
    options.outputPath = outputPathForAnswer(m_project, answer);
    options.pageLimit = m_pageLimit->currentData().toInt();
    options.taggedText = m_tagged->isChecked();
    // These tests are repeated here because extractTo is public and can be called without
    // extractPdfSet; an empty output path means the answer could not be used.
    if (m_files.isEmpty() || m_busy || options.outputPath.isEmpty())
        return {};

    m_busy = true;
    // The flag is cleared here so that a cancel left over from an earlier run, or set by
    // closeEvent, does not stop this one.
    m_cancelRequested = false;
    m_errors->clear();
    m_status->clear();
    // The steps are rebuilt so that no state from the previous run remains.
    listFiles();
    m_extract->setEnabled(false);
    m_cancel->setVisible(true);
    PdfConversionResult result;
    {
        // The block destroys the filter and the sink before the buttons are restored and m_busy is
        // cleared, so normal input resumes only after the engine has returned.
        OnlyCancelInput onlyCancel(m_cancel);
        CancellableProgress progress(*m_progress, m_cancelRequested);
        // The leading :: calls the free engine function rather than this member of the same name;
        // the call blocks until every file is done or cancelled.
        result = ::extractPdfSet(options, progress);
    }
    m_cancel->setVisible(false);
    m_extract->setEnabled(true);
    m_busy = false;

    // Errors are listed whether or not a corpus was written.
    m_errors->addItems(result.errors);
    markFailedFiles(result.errors);
    if (!result.written) {
        m_status->setText(result.error);
        return result;
    }
    m_status->setText(result.status);
    // The signal is emitted only when a corpus file was written.
    emit corpusWritten(options.outputPath);
    return result;
}

void TFormPDF2XML::showEvent(QShowEvent *event)
{
    // The saved geometry is applied only on the first show, so later shows keep the window where
    // the user left it.
    if (!m_placed) {
        m_placed = true;
        readForm(this, m_windowState);
    }
    QWidget::showEvent(event);
}

void TFormPDF2XML::closeEvent(QCloseEvent *event)
{
    // The run works on the interface thread: closing asks it to stop after the current file.
    if (m_busy) {
        // A close during a run asks the engine to stop and is refused; the window stays open, and
        // a later close after the run ends goes through.
        m_cancelRequested = true;
        event->ignore();
        return;
    }
    // The geometry is stored only when the state store was opened.
    if (m_windowState.isOpen())
        storeForm(this, m_windowState);
    QWidget::closeEvent(event);
}
