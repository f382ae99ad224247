/*
 * Builds the preferences page: a language choice of two radio buttons in a button group (id 0
 * French, id 1 English), a combo of history lengths and a read-only tree of system facts. Each
 * user choice is written straight to the settings: a new language is stored and then m_restart
 * runs, which by default starts a new copy of the program and quits this one, and a history choice
 * stores the matching entry of historyLengthValues. The checked language is set from languageFlag
 * each time the page is shown, and F1 opens the page's help topic.
 */
#include "app/ui/preferences.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QSysInfo>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/inifile.h"
#include "app/ui/helpclient.h"
#include "app/ui/mainwindow.h"
#include "app/ui/translateform.h"
#include "app/vxglobal.h"

namespace {

constexpr int preferencesHelpTopic = 211;

// Starts a new instance of the program and ends this one once its windows have closed (the
// shell flushes the settings file when it closes).
void restartProgram()
{
    // The new copy gets this one's arguments minus the program path, so options such as --project
    // carry over.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    QApplication::closeAllWindows();
    // Queued, so the quit runs from the event loop after the closes and the settings flush have
    // been handled.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

QString userName()
{
    // The first non-empty of USER, USERNAME and LOGNAME, else the home folder's name.
    for (const char *variable : {"USER", "USERNAME", "LOGNAME"})
        if (const QString name = qEnvironmentVariable(variable); !name.isEmpty())
            return name;
    return QDir::home().dirName();
}

} // namespace

const QList<int> &historyLengthValues()
{
    // Combo index i stores values[i]; the first choice, 0, is the one labelled as no limit.
    static const QList<int> values = {0, 1, 10, 20, 50};
    return values;
}

TFormPreferences::TFormPreferences(QWidget *parent) : QWidget(parent), m_restart(restartProgram)
{
    setObjectName(QStringLiteral("FormPreferences"));

    auto *languageBox = new QGroupBox(this);
    languageBox->setObjectName(QStringLiteral("GroupLangue"));
    auto *french = new QRadioButton(languageBox);
    auto *english = new QRadioButton(languageBox);
    m_languages = new QButtonGroup(this);
    m_languages->addButton(french, 0);
    m_languages->addButton(english, 1);
    auto *languageRow = new QHBoxLayout(languageBox);
    languageRow->addWidget(french);
    languageRow->addWidget(english);
    languageRow->addStretch(1);

    auto *historyBox = new QGroupBox(this);
    historyBox->setObjectName(QStringLiteral("GroupHistorique"));
    m_history = new QComboBox(historyBox);
    auto *historyRow = new QHBoxLayout(historyBox);
    historyRow->addWidget(m_history);
    historyRow->addStretch(1);

    m_system = new QTreeWidget(this);
    m_system->setHeaderHidden(true);
    m_system->setSelectionMode(QAbstractItemView::NoSelection);
    m_system->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(languageBox);
    layout->addWidget(historyBox);
    layout->addWidget(m_system, 1);

    translateForm(this);
    french->setText(translateText(QStringLiteral("français")));
    english->setText(translateText(QStringLiteral("anglais")));
    for (const QString &choice : {QStringLiteral("Pas de limite"), QStringLiteral("1 session"), QStringLiteral("10 sessions"),
                                  QStringLiteral("20 sessions"), QStringLiteral("50 sessions")})
        m_history->addItem(translateText(choice));
    // A stored length not in the list (indexOf gives -1), such as 30, shows the first choice.
    const int stored = historyLengthValues().indexOf(logbookHistoryMax());
    m_history->setCurrentIndex(stored < 0 ? 0 : stored);
    fillSystemTree();

    // idClicked and activated fire only on user action, so setChecked in showEvent and the
    // setCurrentIndex above never store a value or restart.
    connect(m_languages, &QButtonGroup::idClicked, this, &TFormPreferences::chooseLanguage);
    connect(m_history, &QComboBox::activated, this, &TFormPreferences::chooseHistoryLength);
}

void TFormPreferences::fillSystemTree()
{
    // Cleared first, so a second fill does not double the lines.
    m_system->clear();
    const QStringList lines = {
        translateFormat(QStringLiteral("OS %s"), QSysInfo::prettyProductName()),
        translateFormat(QStringLiteral("Machine %s"), QSysInfo::machineHostName()),
        translateFormat(QStringLiteral("%d cores"), QThread::idealThreadCount()),
        translateFormat(QStringLiteral("Utilisateur %s"), userName()),
        QStringLiteral("Version Tavirene  ") + TFormMain::programVersion(),
    };
    for (const QString &line : lines)
        new QTreeWidgetItem(m_system, {line});
    auto *folders = new QTreeWidgetItem(m_system, {translateText(QStringLiteral("Répertoires"))});
    new QTreeWidgetItem(folders, {translateText(QStringLiteral("installation :")) + u' ' + exeFolder()});
    new QTreeWidgetItem(folders, {translateText(QStringLiteral("configuration :")) + u' ' + userFolder()});
    m_system->expandAll();
}

void TFormPreferences::showEvent(QShowEvent *event)
{
    // A flag other than 0 or 1 finds no button and leaves the check as it was.
    if (QAbstractButton *current = m_languages->button(languageFlag()))
        current->setChecked(true);
    QWidget::showEvent(event);
}

void TFormPreferences::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1)
        showHelpTopic(preferencesHelpTopic, this);
    else
        QWidget::keyPressEvent(event);
}

void TFormPreferences::chooseLanguage(int flag)
{
    // Re-choosing the language in use writes nothing and does not restart.
    if (flag == languageFlag())
        return;
    // Id 1 stores "en"; any other id stores "fr".
    writeSetting(QStringLiteral("langue"), QStringLiteral("langue"), flag == 1 ? QStringLiteral("en") : QStringLiteral("fr"));
    m_restart();
}

void TFormPreferences::chooseHistoryLength(int choice)
{
    // An out-of-range choice such as -1 writes nothing; choice 2 writes 10 with "logbooks" and
    // "html".
    if (choice >= 0 && choice < historyLengthValues().size())
        writeSettingInteger(QStringLiteral("logbooks"), QStringLiteral("html"), historyLengthValues()[choice]);
}
