/*
 * Builds the progress panel (a thin bar, a one-column tree of keyed steps and a status row with a
 * hidden cancel button), the dialog that hosts it, and a guard that hides that dialog while a
 * message is up. Steps are found by a linear search over the tree's top-level items on their key
 * role, so the first step with a given key is the only one reachable. The engine calls setMaximum,
 * setPosition, stepStarted, stepDone and status. Without a positive maximum, the bar shows how
 * many steps are Done out of the step count. m_running names the step whose label a status line
 * overwrites, and each engine call ends in repaintNow.
 */
#include "app/ui/progrespanel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/ui/backgroundrun.h"
#include "app/ui/translateform.h"

namespace {

// Item data roles that hold each step's key and its state, stored as an int.
constexpr int keyRole = Qt::UserRole;
constexpr int stateRole = Qt::UserRole + 1;
constexpr int iconSize = 16;
// The minimum gap between two forced event passes in repaintNow, so at most 25 per second.
constexpr int repaintIntervalMs = 40;

// Drawn rather than taken from the style, so that the three states read the same everywhere:
// an empty ring, a blue disc with a white arrow, a green disc with a white tick.
QIcon stateIcon(int state)
{
    // One icon per state, drawn on first use and reused afterwards. The index must be 0..2, which
    // addStep and setStateAndLabel ensure with qBound.
    static QIcon icons[3];
    if (!icons[state].isNull())
        return icons[state];
    // Drawn at twice the logical size with a device pixel ratio of 2, so a 16-pixel icon is a
    // 32x32 pixmap and stays sharp on dense screens.
    const qreal ratio = 2;
    QPixmap pixmap(int(iconSize * ratio), int(iconSize * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by 1.5 so that the ring's 1.5-wide stroke stays inside the 16x16 square.
    const QRectF disc(1.5, 1.5, iconSize - 3, iconSize - 3);
    if (state == TProgres::Waiting) {
        painter.setPen(QPen(QColor(0xa0, 0xa6, 0xad), 1.5));
        painter.drawEllipse(disc);
    } else if (state == TProgres::Running) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x6f, 0xd0));
        painter.drawEllipse(disc);
        QPainterPath arrow;
        arrow.moveTo(6.2, 4.6);
        arrow.lineTo(11.6, 8);
        arrow.lineTo(6.2, 11.4);
        arrow.closeSubpath();
        painter.setBrush(Qt::white);
        painter.drawPath(arrow);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2e, 0x9a, 0x4c));
        painter.drawEllipse(disc);
        painter.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({QPointF(4.8, 8.2), QPointF(7.1, 10.5), QPointF(11.4, 5.7)}));
    }
    // The painter must release the pixmap before it is wrapped in the cached icon.
    painter.end();
    icons[state] = QIcon(pixmap);
    return icons[state];
}

// Tree views ask their delegate for row heights without the column's width; a label that
// wraps needs it to know how many lines it takes.
class WrappingDelegate : public QStyledItemDelegate
{
public:
    explicit WrappingDelegate(QTreeWidget *view) : QStyledItemDelegate(view), m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem sized(option);
        // Gives the base class the viewport's width to wrap the text against. The height is one
        // line, and the base sizeHint grows it to as many lines as the label needs.
        sized.rect = QRect(0, 0, m_view->viewport()->width(), option.fontMetrics.height());
        return QStyledItemDelegate::sizeHint(sized, index);
    }

private:
    QTreeWidget *m_view;
};

} // namespace

TProgres::TProgres(QWidget *parent) : QWidget(parent)
{
    m_bar = new QProgressBar(this);
    // A 0..1 range at value 0 is an empty bar until steps or an engine maximum arrive. A 0..0
    // range would make QProgressBar show its busy indicator instead.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(10);

    m_steps = new QTreeWidget(this);
    m_steps->setHeaderHidden(true);
    m_steps->setRootIsDecorated(false);
    m_steps->setColumnCount(1);
    m_steps->setIconSize(QSize(iconSize, iconSize));
    m_steps->setSelectionMode(QAbstractItemView::NoSelection);
    m_steps->setFocusPolicy(Qt::NoFocus);
    m_steps->setFrameShape(QFrame::NoFrame);
    // A label longer than the panel is wide goes on to the next line rather than being cut.
    m_steps->setWordWrap(true);
    m_steps->setTextElideMode(Qt::ElideNone);
    m_steps->setItemDelegate(new WrappingDelegate(m_steps));
    m_steps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row heights follow the width: a narrower panel wraps onto more lines.
    connect(m_steps->header(), &QHeaderView::sectionResized, m_steps, [this] { m_steps->doItemsLayout(); });
    m_steps->setStyleSheet(QStringLiteral("QTreeWidget { background: transparent; } QTreeWidget::item { padding: 2px 0; }"));

    m_status = new QLabel(this);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setStyleSheet(QStringLiteral("color: #555b63;"));
    // A long path must not widen the window.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    m_cancel = new QPushButton(translated(u"Annuler"), this);
    m_cancel->hide();

    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status, 1);
    statusRow->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_bar);
    layout->addWidget(m_steps, 1);
    layout->addLayout(statusRow);
    // Starts the clock, so a repaintNow within 40 ms of construction pumps no events.
    m_sinceRepaint.start();
}

void TProgres::reset()
{
    // Also forgets m_running, so a status line after reset relabels no step, and the bar goes back
    // to counting steps.
    m_steps->clear();
    m_running.clear();
    m_engineMaximum = false;
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_status->clear();
}

void TProgres::addStep(const QString &key, const QString &label, int state)
{
    // Appended at the end. A duplicate key is still added, but item() only ever finds the first
    // step with that key.
    auto *step = new QTreeWidgetItem(m_steps, {label});
    step->setData(0, keyRole, key);
    step->setData(0, stateRole, state);
    // Only the icon index is bounded. The stored state keeps the value given, and state() returns
    // it unchanged.
    step->setIcon(0, stateIcon(qBound(0, state, 2)));
    if (state == Running)
        m_running = key;
    showStepCount();
}

void TProgres::setState(const QString &key, int state)
{
    // Keeps the step's current label and changes only its state.
    if (QTreeWidgetItem *step = item(key))
        setStateAndLabel(key, step->text(0), state);
}

void TProgres::setStateAndLabel(const QString &key, const QString &label, int state)
{
    QTreeWidgetItem *step = item(key);
    if (!step)
        return;
    step->setText(0, label);
    step->setData(0, stateRole, state);
    step->setIcon(0, stateIcon(qBound(0, state, 2)));
    QFont font = step->font(0);
    // Bold only while running, so a step that moves on to Done or back to Waiting loses the bold.
    font.setBold(state == Running);
    step->setFont(0, font);
    if (state == Running)
        m_steps->scrollToItem(step);
    // Recounts the Done steps for the bar; this does nothing while the engine's maximum is in use.
    showStepCount();
}

QStringList TProgres::keys() const
{
    QStringList list;
    for (int i = 0; i < m_steps->topLevelItemCount(); ++i)
        list << m_steps->topLevelItem(i)->data(0, keyRole).toString();
    return list;
}

int TProgres::state(const QString &key) const
{
    const QTreeWidgetItem *step = item(key);
    return step ? step->data(0, stateRole).toInt() : -1;
}

QString TProgres::label(const QString &key) const
{
    const QTreeWidgetItem *step = item(key);
    return step ? step->text(0) : QString();
}

QString TProgres::statusText() const
{
    return m_status->text();
}

void TProgres::setMaximum(qint64 maximum)
{
    // Zero or a negative value means the engine gives no total, and the bar falls back to the step
    // count.
    m_engineMaximum = maximum > 0;
    if (m_engineMaximum) {
        // QProgressBar takes int, so a maximum of 5000000000 becomes 2147483647; positions are
        // clamped to the same range.
        m_bar->setRange(0, int(std::min<qint64>(maximum, INT_MAX)));
        m_bar->setValue(0);
    } else {
        showStepCount();
    }
    repaintNow();
}

void TProgres::setPosition(qint64 position)
{
    // Positions without a maximum (a count of documents read so far) cannot be shown as a share.
    if (!m_engineMaximum)
        return;
    // Clamped to 0..maximum, so a position past the end shows a full bar and never an out-of-range
    // value.
    m_bar->setValue(int(std::clamp<qint64>(position, 0, m_bar->maximum())));
    repaintNow();
}

void TProgres::stepStarted(const QString &key)
{
    // An unknown key leaves m_running pointing at the step that was running before.
    if (!item(key))
        return;
    m_running = key;
    setState(key, Running);
    repaintNow();
}

void TProgres::stepDone(const QString &key)
{
    // Cleared only when the finished step is the running one, so a later status line does not
    // relabel a step that is done.
    if (key == m_running)
        m_running.clear();
    setState(key, Done);
    repaintNow();
}

void TProgres::status(const QString &text)
{
    m_status->setText(text);
    // For example, status("120 descripteurs") while step "index" runs makes that text the step's
    // label, and it stays after stepDone. An empty text clears the status line but leaves the
    // label.
    if (!text.isEmpty() && !m_running.isEmpty())
        setStateAndLabel(m_running, text, Running);
    emit statusChanged(text);
    repaintNow();
}

QTreeWidgetItem *TProgres::item(const QString &key) const
{
    for (int i = 0; i < m_steps->topLevelItemCount(); ++i)
        if (m_steps->topLevelItem(i)->data(0, keyRole).toString() == key)
            return m_steps->topLevelItem(i);
    return nullptr;
}

void TProgres::showStepCount()
{
    if (m_engineMaximum)
        return;
    int done = 0;
    for (int i = 0; i < m_steps->topLevelItemCount(); ++i)
        done += m_steps->topLevelItem(i)->data(0, stateRole).toInt() == Done;
    // At least 1, so an empty list gives 0..1 rather than the busy 0..0. For example, 2 Done out
    // of 5 steps gives a range of 0..5 at value 2.
    m_bar->setRange(0, std::max(1, m_steps->topLevelItemCount()));
    m_bar->setValue(done);
}

void TProgres::repaintNow()
{
    // An operation on a worker thread leaves the event loop turning by itself.
    if (BackgroundRun::active() || m_sinceRepaint.elapsed() < repaintIntervalMs)
        return;
    // Restarted only when events are actually processed, so the 40 ms gap is measured between real
    // passes.
    m_sinceRepaint.restart();
    // User input waits: a click during the run could start a second one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TProgressWindow::TProgressWindow(const QString &defaultTitle, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      m_defaultTitle(defaultTitle)
{
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowTitle(defaultTitle);
    m_panel = new TProgres(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    resize(440, 260);
}

void TProgressWindow::start(const QString &title)
{
    m_running = true;
    setWindowTitle(title);
    m_panel->reset();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    // finish pops this cursor only while m_running is set, so a finish without a start leaves the
    // cursor stack alone.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TProgressWindow::finish()
{
    if (m_running)
        QApplication::restoreOverrideCursor();
    m_running = false;
    // Empties the panel so that the hidden window holds nothing from the finished work.
    m_panel->reset();
    hide();
    setWindowTitle(m_defaultTitle);
}

// Visibility is read once here. A null window counts as not shown, and nothing is then hidden,
// pushed or restored.
TProgressAside::TProgressAside(QWidget *progressWindow)
    : m_window(progressWindow), m_wasShown(progressWindow && progressWindow->isVisible())
{
    if (m_wasShown) {
        m_window->hide();
        // The message's own wait: the user reads and answers with the normal pointer.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
}

TProgressAside::~TProgressAside()
{
    // The destructor undoes only what the constructor did: it pops the arrow cursor, then shows
    // the window again.
    if (!m_wasShown)
        return;
    QApplication::restoreOverrideCursor();
    m_window->show();
}
