/*
 * Shows the text summary of a corpus in a separate top-level window filled by a read-only,
 * wrapping text pane. showCorpus builds the text through corpusSummaryText, fills the pane and
 * raises the window. The window's geometry is restored once, on the first show, and saved on each
 * close, through m_windowState opened in the constructor.
 */
#include "app/ui/corpussummary.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/dashboard.h"
#include "app/ui/helpclient.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"

// Qt::Window makes it a top-level window even when it has a parent.
TFormAnalyseCorpus::TFormAnalyseCorpus(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FormAnalyseCorpus"));
    setHelpTopic(this, 226);
    setMinimumSize(420, 240);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    m_windowState.Open(objectName(), iniFileName());
}

TFormAnalyseCorpus::~TFormAnalyseCorpus() = default;

bool TFormAnalyseCorpus::showCorpus(const QString &corpusPath)
{
    // The cursor is restored before either return, so a failed read does not leave the wait cursor
    // on.
    QApplication::setOverrideCursor(Qt::WaitCursor);   // a large corpus takes a moment to read
    const QString summary = corpusSummaryText(corpusPath);
    QApplication::restoreOverrideCursor();
    // An empty summary means the corpus could not be read; the title, text and visibility stay as
    // they were.
    if (summary.isEmpty())
        return false;
    setWindowTitle(translateText(QStringLiteral("Analyse sommaire de corpus")));
    m_text->setPlainText(summary);
    show();
    raise();
    activateWindow();
    return true;
}

QString TFormAnalyseCorpus::summaryText() const
{
    return m_text->toPlainText();
}

void TFormAnalyseCorpus::showEvent(QShowEvent *event)
{
    // The saved geometry is applied only on the first show, so later shows keep wherever the user
    // has since moved the window.
    if (!m_placed) {
        m_placed = true;
        readForm(this, m_windowState);
    }
    QWidget::showEvent(event);
}

void TFormAnalyseCorpus::closeEvent(QCloseEvent *event)
{
    storeForm(this, m_windowState);
    QWidget::closeEvent(event);
}
