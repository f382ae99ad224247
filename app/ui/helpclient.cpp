#include "app/ui/helpclient.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLocalSocket>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include "app/helpmessages.h"
#include "app/vxglobal.h"

namespace {

std::function<bool()> &programStarter()
{
    static std::function<bool()> starter = [] { return QProcess::startDetached(helpProgramFile(), {}); };
    return starter;
}

// Waits `ms` milliseconds while the interface keeps processing its events.
void waitProcessingEvents(int ms)
{
    const QDeadlineTimer deadline(ms);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(qMax<qint64>(1, deadline.remainingTime())));
    while (!deadline.hasExpired());
}

// Delivers one message to the Help window; its answer, or std::nullopt when no such window
// exists (Help not running, or its title is not the one looked for).
std::optional<quint32> sendToHelp(const HelpMessage &message)
{
    QLocalSocket socket;
    QEventLoop loop;
    QByteArray received;
    QObject::connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        received += socket.readAll();
        if (received.size() >= 4)
            loop.quit();
    });
    QObject::connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] { loop.quit(); });
    QObject::connect(&socket, &QLocalSocket::disconnected, &loop, [&] { loop.quit(); });
    QTimer::singleShot(2000, &loop, [&] { loop.quit(); });
    socket.connectToServer(helpServerName());
    if (socket.state() != QLocalSocket::ConnectedState && !socket.waitForConnected(500))
        return std::nullopt;
    socket.write(encodeHelpMessage(message));
    socket.flush();
    if (received.size() < 4)
        loop.exec();
    if (received.size() < 4)
        return std::nullopt;
    const quint32 answer = quint32(uchar(received[0])) | quint32(uchar(received[1])) << 8
        | quint32(uchar(received[2])) << 16 | quint32(uchar(received[3])) << 24;
    if (answer == 0)
        return std::nullopt;
    return answer;
}

// Delivers a setting to a Help program just started: sent again every 100 ms until its window
// answers, for five seconds at most, as the program may take longer than its first wait to
// listen (its page, its web engine). Without this the first messages could be lost and Help
// would stay in French with its first title.
bool sendOnceListening(const HelpMessage &message)
{
    const QDeadlineTimer deadline(5000);
    while (!sendToHelp(message)) {
        if (deadline.hasExpired())
            return false;
        waitProcessingEvents(100);
    }
    return true;
}

bool helpWindowFound(const QString &title)
{
    return sendToHelp({HelpCode::probe, title, {}}).has_value();
}

const char helpTopicProperty[] = "tavireneHelpTopic";

class HelpKey : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1
            || static_cast<QKeyEvent *>(event)->modifiers() != Qt::NoModifier || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const int topic = helpTopicOf(widget);
        if (topic < 0)
            return false;
        showHelpTopic(topic, widget->window());
        return true;
    }
};

} // namespace

void setHelpTopic(QWidget *widget, int topic)
{
    widget->setProperty(helpTopicProperty, topic);
}

int helpTopicOf(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        const QVariant topic = widget->property(helpTopicProperty);
        if (topic.isValid())
            return topic.toInt();
    }
    return -1;
}

void installHelpKey()
{
    static HelpKey *key = nullptr;
    if (!key) {
        key = new HelpKey(qApp);
        qApp->installEventFilter(key);
    }
}

QString helpProgramFile()
{
    const QString beside = exeFolder() + QStringLiteral("Help");
    if (QFileInfo(beside).isExecutable())
        return beside;
    return exeFolder() + QStringLiteral("../../help/ui/Help");   // tavirene run from the build tree
}

void setHelpProgramStarter(std::function<bool()> starter)
{
    programStarter() = std::move(starter);
}

bool showHelpTopic(int topic, QWidget *owner)
{
    Q_UNUSED(owner);
    const QString title = helpWindowTitle(languageFlag());
    bool found = false;
    for (int tries = 0; tries < 5 && !found; ++tries) {
        found = helpWindowFound(title);
        QCoreApplication::processEvents();
    }
    if (!found) {
        if (!programStarter()())
            return false;
        waitProcessingEvents(333);
        if (sendOnceListening({HelpCode::setLanguage, {}, languageCode()})) {
            waitProcessingEvents(333);
            sendOnceListening({HelpCode::setTitle, {}, title});
            waitProcessingEvents(32);
        }
    }
    for (int tries = 0; tries < 2; ++tries) {
        const auto answer = sendToHelp({HelpCode::openTopic, title, QString::number(topic)});
        waitProcessingEvents(16);
        if (answer)
            return *answer == 1;
    }
    return false;
}

void closeHelp(QWidget *owner)
{
    Q_UNUSED(owner);
    const QString title = helpWindowTitle(languageFlag());
    for (int tries = 0; tries < 5; ++tries) {
        sendToHelp({HelpCode::quit, title, {}});
        QCoreApplication::processEvents();
    }
}
