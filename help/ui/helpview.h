// The right side of the Help window: the help page of one language, with its two functions,
// opening a chapter and searching. The web view runs the page's own script; the plain view,
// for where the web engine cannot start, reads the page's chapters itself (help/helppage.h).
#pragma once

#include <QWidget>
#include <functional>

class THelpView
{
public:
    virtual ~THelpView() = default;
    virtual QWidget *widget() = 0;
    // Shows the page file (a missing file shows an empty page).
    virtual void loadPage(const QString &fileName) = 0;
    virtual void openChapter(int chapter) = 0;
    virtual void search(const QString &text) = 0;
    // The text the view shows, for tests and the plain view's search (empty for the web view).
    virtual QString shownText() const { return {}; }
};

// `chapterShown` is called with the chapter a link of the page opened.
using HelpChapterShown = std::function<void(int chapter)>;

// The plain view.
THelpView *newPlainHelpView(QWidget *parent, HelpChapterShown chapterShown);
// The web view when this build has the web engine and it can start here, else nullptr.
// `scriptFailed` is called when the page could not run a call, `engineFailed` when the
// engine's page process ended (the window then falls back on the plain view).
THelpView *newWebHelpView(QWidget *parent, HelpChapterShown chapterShown, std::function<void()> scriptFailed,
                          std::function<void()> engineFailed);
