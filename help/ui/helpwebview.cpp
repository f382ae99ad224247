// The web view of the help page, where the build has the web engine and it can start: the
// page's own script opens the chapters and searches.
#include "help/ui/helpview.h"

#ifdef TAVIRENE_HELP_WEBENGINE

#include <QGuiApplication>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <unistd.h>

#include "help/helppage.h"

namespace {

// Only the help page's own files are shown: a link to the web stays unopened.
class THelpWebPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override { return url.isLocalFile(); }
};

class THelpWebView : public QWebEngineView, public THelpView
{
public:
    THelpWebView(QWidget *parent, HelpChapterShown chapterShown, std::function<void()> scriptFailed,
                 std::function<void()> engineFailed)
        : QWebEngineView(parent), m_scriptFailed(std::move(scriptFailed))
    {
        setObjectName(QStringLiteral("VuePage"));
        setPage(new THelpWebPage(this));
        // The page's script writes the chapter it shows into the address ("#cN").
        connect(this, &QWebEngineView::urlChanged, this, [chapterShown](const QUrl &url) {
            bool isChapter = false;
            const int chapter = url.fragment().startsWith(u'c') ? url.fragment().mid(1).toInt(&isChapter) : 0;
            if (isChapter && chapterShown)
                chapterShown(chapter);
        });
        connect(this, &QWebEngineView::renderProcessTerminated, this,
                [engineFailed](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                    if (status != QWebEnginePage::NormalTerminationStatus && engineFailed)
                        engineFailed();
                });
        connect(this, &QWebEngineView::loadFinished, this, [this](bool) {
            m_loaded = true;
            if (!m_pending.isEmpty())
                run(std::exchange(m_pending, QString()));
        });
    }

    QWidget *widget() override { return this; }

    void loadPage(const QString &fileName) override
    {
        m_loaded = false;
        m_pending.clear();
        setUrl(QUrl::fromLocalFile(fileName));
    }

    void openChapter(int chapter) override { run(openChapterScript(chapter)); }
    void search(const QString &text) override { run(searchScript(text)); }

private:
    // A call made while the page loads runs once it has loaded.
    void run(const QString &script)
    {
        if (!m_loaded) {
            m_pending = script;
            return;
        }
        page()->runJavaScript(script, [this](const QVariant &ran) {
            if (ran != QVariant(true) && m_scriptFailed)
                m_scriptFailed();
        });
    }

    std::function<void()> m_scriptFailed;
    bool m_loaded = false;
    QString m_pending;
};

// The web engine needs a window system with its graphics, and its sandbox refuses to run as
// root unless the user has turned it off.
bool webEngineCanStart()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    if (qEnvironmentVariable("TAVIRENE_HELP_VIEW") == QLatin1String("plain"))
        return false;
    return geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX");
}

} // namespace

THelpView *newWebHelpView(QWidget *parent, HelpChapterShown chapterShown, std::function<void()> scriptFailed,
                          std::function<void()> engineFailed)
{
    if (!webEngineCanStart())
        return nullptr;
    return new THelpWebView(parent, std::move(chapterShown), std::move(scriptFailed), std::move(engineFailed));
}

#else

THelpView *newWebHelpView(QWidget *, HelpChapterShown, std::function<void()>, std::function<void()>)
{
    return nullptr;
}

#endif
