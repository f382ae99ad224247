/*
 * Shared helpers of the Viewer windows: the MIME data and drag of a single word, a screen-centred
 * flash notice, and copying a picture to the clipboard and a project file. The notice is one label
 * created on first use and kept through a QPointer. A single-shot timer hides it, and each new
 * notice restarts that timer. copyImageToClipboard always ends by showing the "copié !" notice
 * through showFlashNotice.
 */
#include "viewer/ui/viewerservices.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>

#include "app/vxglobal.h"

namespace {

// The QPointer turns null once the label is deleted (at aboutToQuit), so the next notice builds a
// fresh one.
QPointer<QLabel> &flashLabel()
{
    static QPointer<QLabel> label;
    return label;
}

QTimer &flashTimer()
{
    // Built on the first call and parented to qApp, so it dies with the application; the hide slot
    // checks the label because it may already be gone.
    static QTimer *timer = [] {
        auto *t = new QTimer(qApp);
        t->setSingleShot(true);
        QObject::connect(t, &QTimer::timeout, qApp, [] {
            if (flashLabel())
                flashLabel()->hide();
        });
        return t;
    }();
    return *timer;
}

} // namespace

QString wordMimeType()
{
    return QStringLiteral("application/x-tavirene-word");
}

QMimeData *wordMimeData(const QString &word)
{
    auto *data = new QMimeData;
    // The custom type carries the word for the Viewer's own drop targets, and the plain text lets
    // other targets accept it too.
    data->setData(wordMimeType(), word.toUtf8());
    data->setText(word);
    return data;
}

void startWordDrag(QWidget *source, const QString &word)
{
    if (word.isEmpty())
        return;
    // The drag is parented to `source`; exec blocks until drop or cancel, and copy is the action
    // proposed by default.
    auto *drag = new QDrag(source);
    drag->setMimeData(wordMimeData(word));
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void showFlashNotice(const QString &text)
{
    if (!flashLabel()) {
        auto *label = new QLabel;
        label->setObjectName(QStringLiteral("flashNotice"));
        // A tool-tip window shown without activation, so the notice does not steal focus from the
        // window that asked for it.
        label->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("QLabel { background: #1e50c8; color: white; font-weight: bold; "
                                            "padding: 14px 28px; }"));
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, label, &QObject::deleteLater);
        flashLabel() = label;
    }
    QLabel *label = flashLabel();
    label->setText(translateText(text));
    // The size must fit the new text before centring, because the centring works from the label's
    // own rect.
    label->adjustSize();
    // Without a primary screen the label keeps its last position.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect place = label->rect();
        place.moveCenter(screen->geometry().center());
        label->move(place.topLeft());
    }
    label->show();
    label->raise();
    // Starting a running single-shot timer resets it, so each notice stays the full kFlashNoticeMs
    // even when notices come quickly.
    flashTimer().start(kFlashNoticeMs);
}

QWidget *flashNoticeWindow()
{
    return flashLabel();
}

QString capturedImageFile(const QString &folderRoot)
{
    QString folder = folderRoot;
    // Example: "D:/proj" gives "D:/proj/Graphic.png"; an empty root gives the bare, relative
    // "Graphic.png".
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("Graphic.png");
}

bool copyImageToClipboard(const QImage &image, const QString &folderRoot)
{
    QGuiApplication::clipboard()->setImage(image);
    bool written = false;
    if (!folderRoot.isEmpty()) {
        QSaveFile file(capturedImageFile(folderRoot));
        // QSaveFile replaces the target only on commit, so a failed save leaves any earlier
        // Graphic.png untouched; with an empty folder nothing is written and the result is false,
        // though the clipboard and notice still happen.
        written = file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
    }
    showFlashNotice(QStringLiteral("copié !"));
    return written;
}
