// The cluster documents window and the sub-corpus command.
#include "viewer/ui/clusterdocumentswindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSplitter>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>

#include "app/feedback.h"
#include "app/ui/helpclient.h"
#include "app/vxglobal.h"
#include "viewer/ui/viewerservices.h"
#include "viewer/viewerdataset.h"

namespace {

constexpr int kIconSize = 48;
constexpr int kIconGap = 5;
constexpr int kLeft = 10;

// Questions and messages of the sub-corpus command in message boxes.
class BoxMessages : public UserMessages
{
public:
    explicit BoxMessages(QWidget *parent) : m_parent(parent) {}
    // Each kind is shown in the message box of matching severity, titled "Tavirene". Anything that
    // is neither an error nor a warning is shown as information.
    void message(Kind kind, const QString &text) override
    {
        if (kind == Kind::Error)
            QMessageBox::critical(m_parent, QStringLiteral("Tavirene"), text);
        else if (kind == Kind::Warning)
            QMessageBox::warning(m_parent, QStringLiteral("Tavirene"), text);
        else
            QMessageBox::information(m_parent, QStringLiteral("Tavirene"), text);
    }
    bool ask(const QString &question, bool) override
    {
        // writeSubCorpus runs under a wait cursor. The cursor is lifted while the user answers and
        // put back afterwards, so the rest of the work still shows it.
        QApplication::restoreOverrideCursor();
        const bool yes = QMessageBox::question(m_parent, QStringLiteral("Tavirene"), question) == QMessageBox::Yes;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return yes;
    }

private:
    QWidget *m_parent;
};

QPixmap documentIcon()
{
    QPixmap icon(kIconSize, kIconSize);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    // The page is a 48-pixel transparent square with its top right corner cut between (32, 2) and
    // (42, 12). A darker fold triangle fills the cut, and three rules are drawn at y 30, 35 and
    // 40. The pane draws this pixmap once and reuses it for every icon.
    const QPolygonF page({QPointF(6, 2), QPointF(32, 2), QPointF(42, 12), QPointF(42, 46), QPointF(6, 46)});
    painter.setPen(QPen(QColor(90, 110, 140), 1.5));
    painter.setBrush(QColor(236, 243, 252));
    painter.drawPolygon(page);
    painter.setBrush(QColor(200, 214, 234));
    painter.drawPolygon(QPolygonF({QPointF(32, 2), QPointF(32, 12), QPointF(42, 12)}));
    painter.setPen(QPen(QColor(175, 190, 210), 1));
    for (int y = 30; y <= 40; y += 5)
        painter.drawLine(12, y, 36, y);
    return icon;
}

QString htmlParagraph(const QString &text, const QColor &colour)
{
    // The text is escaped before newlines become <br>, so any markup in a field value is shown
    // literally. The empty paragraph after it spaces the blocks, since both paragraphs have no
    // margin.
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return QStringLiteral("<p style=\"color:%1; margin:0\">%2</p><p style=\"margin:0\">&nbsp;</p>").arg(colour.name(), html);
}

} // namespace

// The icons of the documents, a header before each count of constructor terms; a click on an
// icon shows its document.
class DocumentIconPane : public QWidget
{
public:
    DocumentIconPane(std::function<void(int)> clicked, QWidget *parent)
        : QWidget(parent), m_clicked(std::move(clicked)), m_icon(documentIcon())
    {
    }

    void setDocuments(const std::vector<TDoc> &documents)
    {
        m_documents = documents;
        arrange();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // Only a width change can move the wrap point. arrange itself changes the minimum height,
        // so height changes are left alone.
        if (event->size().width() != event->oldSize().width())
            arrange();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(QColor(60, 60, 60));
        for (const auto &[position, text] : m_headers)
            painter.drawText(position, text);
        painter.setPen(Qt::black);
        for (std::size_t i = 0; i < m_places.size(); ++i) {
            painter.drawPixmap(m_places[i], m_icon);
            // The document number starts 9 pixels in and its top sits 20 pixels down from the
            // icon's corner, on the page below the fold.
            painter.drawText(m_places[i] + QPoint(9, 20) + QPoint(0, painter.fontMetrics().ascent()),
                             QString::number(m_documents[i].document));
        }
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        // The first icon whose 48-pixel square holds the point wins. A click between icons or on a
        // header does nothing.
        for (std::size_t i = 0; i < m_places.size(); ++i)
            if (QRect(m_places[i], QSize(kIconSize, kIconSize)).contains(at)) {
                m_clicked(m_documents[i].document);
                return;
            }
    }

private:
    // Icons flow from the left and wrap before the right edge; a header starts a new line.
    void arrange()
    {
        m_places.clear();
        m_headers.clear();
        const QFontMetrics metrics(font());
        // An icon wraps to a new line once x passes the width minus two icons and 10 pixels.
        // Example: a width of 500 gives 394, so x runs 10, 63, …, 381 for eight icons. The ninth
        // would sit at 434, so it starts a row 53 pixels lower.
        const int wrapAt = width() - 2 * kIconSize - 10;
        int x = kLeft;
        int y = 0;
        int rowBottom = 0;
        // A count of -1 forces a header before the first document. Documents are expected grouped
        // by count: every change of count opens a new header and a new line.
        int count = -1;
        for (const TDoc &doc : m_documents) {
            if (doc.count != count) {
                count = doc.count;
                // The first header sits 5 pixels from the top and later ones 20 below the previous
                // row. Icons start 10 pixels under the header's text height.
                const int headerTop = rowBottom + (m_headers.empty() ? 5 : 20);
                m_headers.append({QPoint(kLeft, headerTop + metrics.ascent()),
                                  translateFormat(QStringLiteral("Documents contenant %d termes constructeurs"), count)});
                x = kLeft;
                y = headerTop + metrics.height() + 10;
            } else if (x > wrapAt) {
                x = kLeft;
                y += kIconSize + kIconGap;
            }
            m_places.push_back(QPoint(x, y));
            rowBottom = y + kIconSize;
            x += kIconSize + kIconGap;
        }
        // The minimum height makes the resizable scroll area show a scroll bar once the rows
        // outgrow the view. With no documents it is 10.
        setMinimumHeight(rowBottom + 10);
        update();
    }

    std::function<void(int)> m_clicked;
    QPixmap m_icon;
    std::vector<TDoc> m_documents;
    std::vector<QPoint> m_places;
    QList<QPair<QPoint, QString>> m_headers;
};

TFormDocumentsCluster::TFormDocumentsCluster(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TFormDocumentsCluster"));
    setHelpTopic(this, 109);   // the results and the Viewer
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);
    m_corpusLine = new QLabel(this);
    QFont bold = m_corpusLine->font();
    bold.setBold(true);
    m_corpusLine->setFont(bold);
    layout->addWidget(m_corpusLine);
    m_termsLabel = new QLabel(this);
    m_termsLabel->setWordWrap(true);
    layout->addWidget(m_termsLabel);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    m_iconScroll = new QScrollArea(splitter);
    m_iconScroll->setWidgetResizable(true);
    m_icons = new DocumentIconPane([this](int document) { showDocument(document); }, m_iconScroll);
    m_icons->setObjectName(QStringLiteral("documentIcons"));
    m_iconScroll->setWidget(m_icons);
    m_text = new QTextEdit(splitter);
    m_text->setObjectName(QStringLiteral("clusterDocumentText"));
    m_text->setReadOnly(true);
    splitter->addWidget(m_iconScroll);
    splitter->addWidget(m_text);
    // This is six icon steps plus two icon widths. Since the wrap point is the pane width minus
    // 106 pixels, about six icons fit in a row at the narrowest width.
    m_iconScroll->setMinimumWidth(6 * (kIconSize + kIconGap) + 2 * kIconSize);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
}

void TFormDocumentsCluster::showClusterDocuments(const TProjet &project, const TViewerDataSet &dataSet,
                                                 int period, int clusterNumber)
{
    // period and clusterNumber are 0-based positions, and at() throws if either is out of range.
    // The overload receives period + 1 for its title.
    const TViewerPeriod &model = dataSet.periods().at(std::size_t(period));
    const TCluster &cluster = model.clusters.at(std::size_t(clusterNumber));
    showClusterDocuments(period + 1, ClusterPeriodSource::of(project, model),
                         constructorTerms(cluster, model.descriptors), model.clusterName(clusterNumber), clusterNumber);
}

void TFormDocumentsCluster::showClusterDocuments(int periodNumber, const ClusterPeriodSource &source,
                                                 const QStringList &terms, const QString &clusterName,
                                                 int clusterNumber)
{
    m_source = source;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor covers listing the cluster's documents and opening their corpus. A listing
    // error is reported only after the cursor is restored, and whatever documents were listed are
    // still shown.
    m_list = listClusterDocuments(source, clusterNumber, terms);
    m_corpus.open(source.corpusFile());
    QApplication::restoreOverrideCursor();
    if (!m_list.error.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Tavirene"), m_list.error);

    setWindowTitle(translateFormat(QStringLiteral("%d documents du cluster n°%d \"%s\" de la période n°%d \"%s\""),
                                   int(m_list.documents.size()), clusterNumber, clusterName, periodNumber,
                                   source.corpusName));
    m_corpusLine->setText(translateFormat(QStringLiteral("Corpus %s contenant un total de %d documents"),
                                          QFileInfo(m_list.corpusFile).fileName(), m_list.corpusDocumentCount));
    QString termsText = translateFormat(QStringLiteral("Les %d termes constructeurs du cluster :\n"), int(terms.size()));
    for (const QString &term : terms)
        termsText = QStringLiteral("%1 %2").arg(termsText, term);
    m_termsLabel->setText(termsText);

    m_icons->setDocuments(m_list.documents);
    m_text->clear();
    m_shownDocument = 0;
    if (!m_list.documents.empty())
        showDocument(m_list.documents.front().document);
    // show, raise and activateWindow bring the window to the front even when it is already open
    // from an earlier cluster.
    show();
    raise();
    activateWindow();
}

void TFormDocumentsCluster::showDocument(int document)
{
    m_shownDocument = document;
    QString html = htmlParagraph(translateFormat(QStringLiteral("Document n° %d"), document), QColor(85, 160, 85));
    // Under a green heading with the number, each field of the document gives a grey name
    // paragraph and then its value in black.
    for (const auto &[name, value] : m_corpus.document(document))
        html += htmlParagraph(name, QColor(163, 163, 163)) + htmlParagraph(value, Qt::black);
    m_text->setHtml(html);
    // The cursor returns to the start, so each document opens at its top rather than where the
    // previous one was scrolled.
    m_text->moveCursor(QTextCursor::Start);
    m_text->ensureCursorVisible();
}

SubCorpusResult TFormDocumentsCluster::writeSubCorpus(QWidget *parent, const TProjet &project,
                                                      const TViewerPeriod &period, int clusterNumber)
{
    const TCluster &cluster = period.clusters.at(std::size_t(clusterNumber));
    // Questions from the sub-corpus writer go to message boxes over parent. While asking, they
    // lift the wait cursor set on the next line.
    BoxMessages messages(parent);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The leading :: calls the free function of the same name, not this member.
    const SubCorpusResult result = ::writeSubCorpus(ClusterPeriodSource::of(project, period), clusterNumber,
                                                    period.clusterName(clusterNumber),
                                                    constructorTerms(cluster, period.descriptors), messages);
    QApplication::restoreOverrideCursor();
    // Only a written sub-corpus gets the "Achevé." notice. Other outcomes reach the caller through
    // the returned result.
    if (result.outcome == SubCorpusOutcome::Written)
        showFlashNotice(QStringLiteral("Achevé."));
    return result;
}
