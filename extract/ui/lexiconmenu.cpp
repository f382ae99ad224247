/*
 * Builds the workbench's lexicon menu button and the report integrity dialog. Each menu action
 * keeps its own TShownLexicon. When it fires, it checks that the workbench is open, then passes
 * showLexiconWindow the lexicon folder, the current project's corpus folder and the bench's
 * in-memory report. The integrity dialog holds a reference to the report, so the report must
 * outlive the dialog. showReportIntegrity runs the check through a BarProgress, which maps the
 * check's 64-bit counts onto the int range of the bar.
 */
#include "extract/ui/lexiconmenu.h"

#include <QDialogButtonBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/projet.h"
#include "app/ui/translateform.h"
#include "extract/lexiconedit.h"
#include "extract/ui/lexiconwindow.h"
#include "extract/ui/workbenchpage.h"

QPushButton *createLexiconMenuButton(TWorkbenchPage &page, UserMessages &messages, std::function<void()> showStatus,
                                     QWidget *parent)
{
    auto *button = new QPushButton(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                   translated(u"lexiques..."), parent);
    button->setObjectName(QStringLiteral("ButtonAfficheLexiques"));
    button->setToolTip(translated(u"afficher, vérifier et exporter les lexiques"));
    auto *menu = new QMenu(button);
    // `which` is captured by value, but `page` and `messages` are captured by reference, so both
    // must outlive the menu and its actions.
    const auto entry = [&](const char16_t *caption, TShownLexicon which) {
        QObject::connect(menu->addAction(translated(caption)), &QAction::triggered, &page, [&page, &messages, which] {
            if (!page.isOpen())
                return;
            // With no current project, the corpus folder passed on is an empty string.
            const std::optional<TProjet> project = currentProject();
            showLexiconWindow(which, page.bench().lexiconFolder(), project ? project->folderCorpusXML : QString(),
                              messages, &page, page.bench().report());
        });
    };
    entry(u"Afficher les groupes \"validés\"", TShownLexicon::Validated);
    entry(u"Afficher les groupes \"vus\"", TShownLexicon::Seen);
    entry(u"Afficher et vérifier le lexique de report", TShownLexicon::Report);
    entry(u"Afficher un lexique de période ...", TShownLexicon::Period);
    menu->addSeparator();
    QObject::connect(menu->addAction(translated(u"status")), &QAction::triggered, &page, std::move(showStatus));
    button->setMenu(menu);
    return button;
}

namespace {

class BarProgress : public ProgressSink
{
public:
    explicit BarProgress(QProgressBar *bar) : m_bar(bar) {}
    // The bar takes int positions: large counts are scaled down.
    void setMaximum(qint64 maximum) override
    {
        // The scale is the number of whole millions in the maximum, plus one, so maximum / scale
        // always stays under 1,000,000 and fits an int. For example, 2,500,000 gives a scale of 3
        // and a bar maximum of 833,333, while anything below 1,000,000 gives a scale of 1.
        m_scale = std::max<qint64>(1, maximum / 1'000'000 + 1);
        m_bar->setMaximum(int(maximum / m_scale));
    }
    // Positions are divided by the same scale as the maximum, so the bar reaches its end when the
    // check does.
    void setPosition(qint64 position) override { m_bar->setValue(int(position / m_scale)); }

private:
    QProgressBar *m_bar;
    qint64 m_scale = 1;
};

} // namespace

TReportIntegrityWindow::TReportIntegrityWindow(const TLexiqueReport &report, QWidget *parent)
    : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("VerificationReport"));
    setWindowTitle(translated(u"Vérification de l’'intégrité du lexique de report"));
    m_bar = new QProgressBar(this);
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_text, 1);
    layout->addWidget(close);
    resize(700, 450);
}

void TReportIntegrityWindow::run()
{
    BarProgress progress(m_bar);
    m_text->setPlainText(reportIntegrityReport(m_report, progress).join(QLatin1Char('\n')));
}

QString TReportIntegrityWindow::text() const
{
    return m_text->toPlainText();
}

void showReportIntegrity(const TLexiqueReport &report, QWidget *parent)
{
    // The window is shown before run(), so it is already on screen while the check fills the bar
    // and the text. exec() then keeps it open modally until Close.
    TReportIntegrityWindow window(report, parent);
    window.show();
    window.run();
    window.exec();
}
