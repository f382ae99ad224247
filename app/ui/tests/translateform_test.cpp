// Control captions from the translation table.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/ui/translateform.h"
#include "app/vxglobal.h"

namespace {

// Makes a named child. Only labels and buttons get a design-time caption, so the test can see
// whether translation replaced or emptied it.
template <typename T>
T *namedWithCaption(QWidget *parent, const char *name)
{
    auto *widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    if constexpr (std::is_base_of_v<QLabel, T> || std::is_base_of_v<QAbstractButton, T>)
        widget->setText(QStringLiteral("design-time caption"));
    return widget;
}

} // namespace

TEST(TranslateForm, CaptionsComeFromTheWindowsPrefixAndMissingRowsLeaveThemEmpty)
{
    // The label takes the "formx" row and never the "FormX_2" one, so the window name is looked up
    // without its "_2" suffix and without regard to case.
    setTranslationTable({{QStringLiteral("formx.Label1"), QStringLiteral("Nom du projet")},
                         {QStringLiteral("FormX.Button1"), QStringLiteral("Valider")},
                         {QStringLiteral("FormX.Box1"), QStringLiteral("Options")},
                         {QStringLiteral("FormX.Page1"), QStringLiteral("Projets")},
                         {QStringLiteral("FormX.MenuAbout"), QStringLiteral(u"à propos")},
                         {QStringLiteral("FormX_2.Label1"), QStringLiteral("never used")}});
    QWidget window;
    window.setObjectName(QStringLiteral("FormX_2"));
    auto *label = namedWithCaption<QLabel>(&window, "Label1");
    auto *button = namedWithCaption<QPushButton>(&window, "Button1");
    // CheckAbsent has no row, so its design-time caption is emptied.
    auto *check = namedWithCaption<QCheckBox>(&window, "CheckAbsent");
    auto *box = namedWithCaption<QGroupBox>(&window, "Box1");
    auto *edit = namedWithCaption<QLineEdit>(&window, "Edit1");
    edit->setText(QStringLiteral("typed text"));
    auto *tabs = namedWithCaption<QTabWidget>(&window, "Tabs");
    // A tab page is matched by its object name, and its row sets the tab's text.
    auto *page = namedWithCaption<QWidget>(tabs, "Page1");
    tabs->addTab(page, QStringLiteral("design"));
    QMenu menu(&window);
    auto *about = new QAction(QStringLiteral("design"), &menu);
    about->setObjectName(QStringLiteral("MenuAbout"));
    // An action with no row is turned into a separator.
    auto *untranslated = new QAction(QStringLiteral("design"), &menu);
    untranslated->setObjectName(QStringLiteral("MenuGone"));
    menu.addAction(about);
    menu.addAction(untranslated);

    translateForm(&window);
    EXPECT_EQ(label->text(), QStringLiteral("Nom du projet"));
    EXPECT_EQ(button->text(), QStringLiteral("Valider"));
    EXPECT_EQ(check->text(), QString());
    EXPECT_EQ(box->title(), QStringLiteral("Options"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Projets"));
    EXPECT_EQ(edit->text(), QStringLiteral("typed text"));   // not a caption
    EXPECT_EQ(about->text(), QStringLiteral(u"à propos"));
    EXPECT_FALSE(about->isSeparator());
    EXPECT_TRUE(untranslated->isSeparator());
    // The table is cleared so that the following tests start without it.
    setTranslationTable({});
}
