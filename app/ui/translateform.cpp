/*
 * Sets the visible text of each named control under a window from the translation table. keyPrefix
 * takes the key's first part from the window's object name. caption joins that prefix with a
 * control's object name and looks the key up. translateForm walks all descendants and writes the
 * caption into the property that each control type shows.
 */
#include "app/ui/translateform.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include "app/vxglobal.h"

namespace {

QString keyPrefix(const QWidget *window)
{
    const QString name = window->objectName();
    // A window named "Options_2" gives the prefix "Options"; a name without '_' is used whole.
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    return underscore < 0 ? name : name.left(underscore);
}

QString caption(const QString &prefix, const QObject *control)
{
    return translationValue(prefix + QLatin1Char('.') + control->objectName());
}

} // namespace

void translateForm(QWidget *window)
{
    const QString prefix = keyPrefix(window);
    for (QObject *child : window->findChildren<QObject *>()) {
        // Qt's own inner widgets (scroll buttons of tab bars, "qt_..." parts) are not ours.
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_"))
            || qobject_cast<QTabBar *>(child->parent()))
            continue;
        if (auto *label = qobject_cast<QLabel *>(child)) {
            label->setText(caption(prefix, label));
        } else if (auto *button = qobject_cast<QAbstractButton *>(child)) {
            button->setText(caption(prefix, button));
        } else if (auto *group = qobject_cast<QGroupBox *>(child)) {
            group->setTitle(caption(prefix, group));
        } else if (auto *action = qobject_cast<QAction *>(child)) {
            if (action->menu())   // a sub-menu's action is named after the menu
                continue;
            const QString text = caption(prefix, action);
            action->setText(text);
            // Any action whose caption is empty or "-" becomes a separator, and an action with
            // text stops being one.
            action->setSeparator(text.isEmpty() || text == QLatin1String("-"));
        } else if (auto *menu = qobject_cast<QMenu *>(child)) {
            menu->setTitle(caption(prefix, menu));
        } else if (auto *tabs = qobject_cast<QTabWidget *>(child)) {
            // Each page's caption is looked up under the page widget's object name; pages without
            // a name keep their tab text.
            for (int i = 0; i < tabs->count(); ++i)
                if (!tabs->widget(i)->objectName().isEmpty())
                    tabs->setTabText(i, caption(prefix, tabs->widget(i)));
        }
    }
}
