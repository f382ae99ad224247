/*
 * Shows the corpus documents that contain a chosen group one at a time, and keeps the three
 * display styles in the settings file. A corpus is first indexed, by indexCorpus or by openCorpus,
 * which then also clears the pane; this sets the document count. lookUp searches the in-memory
 * image for the group and shows the first hit. showCurrent reads that document by number, writes
 * each field under a heading, then paints the base style, the grey headings and the group spans,
 * in that order, so later formats win. The arrows, the Escape or back key and the font dialog all
 * lead back to showCurrent or to backRequested.
 */
#include "extract/ui/documentview.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/feedback.h"
#include "app/inifile.h"
#include "app/ui/translateform.h"
#include "app/vxglobal.h"
#include "extract/ui/virtualkeys.h"

namespace {

// Every style key lives in this section, with the style number appended: style 1's size is read
// from docFontSize1.
const QString kSection = QStringLiteral("Annotate");

// A colour of the settings file: the 0x00BBGGRR integer of the original program.
QColor colorOfSetting(int value)
{
    // Blue is in the high byte and red in the low one. For example, 0xA04000 gives red 0x00, green
    // 0x40 and blue 0xA0.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int settingOfColor(const QColor &color)
{
    // This is the inverse of colorOfSetting, and alpha is dropped. Red 0x90 with green and blue at
    // 0 is stored as 0x000090.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// Only the font and the foreground are set, so mergeCharFormat in showCurrent changes just those
// properties of the painted range.
QTextCharFormat formatOf(const TDocumentStyle &style)
{
    QTextCharFormat format;
    format.setFont(style.font);
    format.setForeground(style.color);
    return format;
}

} // namespace

// The defaults keep the text plain and make the two highlights differ: bold dark red for a
// whole group, bold blue for a single word.
TDocumentStyle readDocumentStyle(int style)
{
    const IniFile ini(iniFileName());
    const QString n = QString::number(style);
    const auto key = [&](const char *name) { return QLatin1String(name) + n; };
    TDocumentStyle value;
    value.font.setFamily(ini.readString(kSection, key("docFontName"), QStringLiteral("Arial")));
    // A stored size below 6 points is raised to 6, so a zero or negative value still gives
    // readable text.
    value.font.setPointSize(std::max(6, ini.readInteger(kSection, key("docFontSize"), 10)));
    // Bold is on by default for both highlight styles and off for the document text.
    value.font.setBold(ini.readBool(kSection, key("docFontBold"), style != 0));
    value.font.setItalic(ini.readBool(kSection, key("docFontItalic"), false));
    // Style 0 has no underline key at all. By default style 1 is underlined and style 2 is not.
    if (style != 0)
        value.font.setUnderline(ini.readBool(kSection, key("docFontUnderline"), style == 1));
    // This table is indexed by the style number, so only 0, 1 and 2 are expected here.
    const int defaultColor[3] = {0x000000, 0x000090, 0xA04000};
    value.color = colorOfSetting(ini.readInteger(kSection, key("docFontColor"), defaultColor[style]));
    return value;
}

// Writes the same keys that readDocumentStyle reads, including the missing underline key for style
// 0, so a stored style reads back unchanged.
void writeDocumentStyle(int style, const TDocumentStyle &value)
{
    IniFile ini(iniFileName());
    const QString n = QString::number(style);
    const auto key = [&](const char *name) { return QLatin1String(name) + n; };
    ini.writeString(kSection, key("docFontName"), value.font.family());
    ini.writeInteger(kSection, key("docFontSize"), value.font.pointSize());
    ini.writeBool(kSection, key("docFontBold"), value.font.bold());
    ini.writeBool(kSection, key("docFontItalic"), value.font.italic());
    if (style != 0)
        ini.writeBool(kSection, key("docFontUnderline"), value.font.underline());
    ini.writeInteger(kSection, key("docFontColor"), settingOfColor(value.color));
    ini.updateFile();
}

// Builds the title, the row of buttons and the read-only pane, then loads the three saved styles.
// Both arrows start disabled because nothing has been found yet.
TDocumentView::TDocumentView(UserMessages &messages, QWidget *parent) : QWidget(parent), m_messages(messages)
{
    m_title = new QLabel(this);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_line = new QLabel(this);
    m_pane = new QTextEdit(this);
    m_pane->setReadOnly(true);
    // The view filters the pane's keys, so Escape or the back key leaves the page while the pane
    // has focus.
    m_pane->installEventFilter(this);
    m_previous = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), translated(u"précédent"), this);
    m_next = new QPushButton(style()->standardIcon(QStyle::SP_ArrowForward), translated(u"suivant"), this);
    auto *back = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), translated(u"retour aux lexiques"), this);
    auto *aspect = new QPushButton(translated(u"fonte"), this);
    connect(m_previous, &QPushButton::clicked, this, &TDocumentView::previous);
    connect(m_next, &QPushButton::clicked, this, &TDocumentView::next);
    connect(back, &QPushButton::clicked, this, &TDocumentView::backRequested);
    connect(aspect, &QPushButton::clicked, this, &TDocumentView::chooseStyles);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    // The position line takes the spare width between the arrows and the two buttons on the right.
    buttons->addWidget(m_line, 1);
    buttons->addWidget(aspect);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addLayout(buttons);
    layout->addWidget(m_pane, 1);
    // The styles are loaded only here. After this, chooseStyles updates both m_styles and the
    // file.
    for (int s = 0; s < 3; ++s)
        m_styles[s] = readDocumentStyle(s);
    applyStyles();
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
}

void TDocumentView::openCorpus(const QString &corpusPath)
{
    // indexCorpus touches no widget. clearShown then empties whatever was shown for the previous
    // corpus.
    indexCorpus(corpusPath);
    clearShown();
}

void TDocumentView::indexCorpus(const QString &corpusPath)
{
    // The count is reset before the open, so a failed open leaves m_documentCount at 0, which
    // lookUp treats as no corpus.
    m_corpus.closeReader();
    m_corpus.reset();
    m_documentCount = 0;
    if (m_corpus.openCorpus(corpusPath) == TXMLdocvx::OpenOk) {
        m_documentCount = m_corpus.indexDocuments();
        // Once indexing is done the reader is closed; showCurrent later reads single documents by
        // number.
        m_corpus.closeReader();
    }
}

void TDocumentView::closeCorpus()
{
    m_corpus.closeReader();
    m_corpus.reset();
    m_documentCount = 0;
    clearShown();
}

void TDocumentView::clearShown()
{
    // An empty found list makes next, previous and the repaint in chooseStyles do nothing until
    // the next lookUp.
    m_found = {};
    m_position = 0;
    m_pane->clear();
    m_line->clear();
    m_title->clear();
}

QString TDocumentView::titleText() const
{
    return m_title->text();
}

QString TDocumentView::lineText() const
{
    return m_line->text();
}

bool TDocumentView::lookUp(const TGroupe &group)
{
    // A count of 0 means that no corpus was indexed or that its open failed.
    if (m_documentCount == 0) {
        m_messages.message(UserMessages::Kind::Warning,
                           translated(u"Vous devez avoir préalablement validé le choix du fichier des documents et la balise"));
        return false;
    }
    // The search runs on the image held by documentImage. The XML is read only to display a hit.
    m_found = findDocumentsWithGroup(documentImage(), group);
    // The group text is kept for the title and for the message shown when nothing is found.
    m_groupText = groupText(group);
    m_position = 0;
    if (m_found.documents.isEmpty()) {
        m_messages.message(UserMessages::Kind::Information,
                           translateFormat(QStringLiteral("Aucun document ne contient \"%s\""), m_groupText));
        // The title and the pane keep what they showed before; only the line reports that nothing
        // was found.
        m_line->setText(translated(u"Aucun document"));
        return false;
    }
    m_title->setText(translateFormat(QStringLiteral("Documents du corpus contenant le groupe %s"), m_groupText));
    showCurrent();
    return true;
}

void TDocumentView::next()
{
    // The position stops at the last document. With 3 found, positions run from 0 to 2, and next
    // at 2 does nothing.
    if (m_position + 1 < m_found.documents.size()) {
        ++m_position;
        showCurrent();
    }
}

void TDocumentView::previous()
{
    if (m_position > 0) {
        --m_position;
        showCurrent();
    }
}

void TDocumentView::showCurrent()
{
    const qsizetype count = m_found.documents.size();
    // The arrows are set on every call, so they follow the position after next, previous or a new
    // lookUp.
    m_previous->setEnabled(m_position > 0);
    m_next->setEnabled(m_position + 1 < count);
    if (count == 0) {
        m_line->setText(translated(u"Il n'y a pas de documents"));
        return;
    }
    // The number is shown to the user as it is but read at number - 1, so number 12 reads the
    // document at index 11.
    const int number = m_found.documents[m_position];
    m_corpus.readDocument(number - 1);

    // The text first, so that the positions of the headings and of the group are known.
    QString text;
    // Each pair holds a heading's start offset in the text and its length, used for the grey
    // painting below.
    QList<std::pair<int, int>> headings;
    for (int f = 0; f < m_corpus.fieldCount(); ++f) {
        const QString heading = QStringLiteral("*** %1 ***").arg(m_corpus.fields()[f]);
        // The start is recorded before the heading is appended. A first field named title gives
        // the heading "*** title ***" at 0 with length 13.
        headings.append({int(text.size()), int(heading.size())});
        text += heading + u'\n' + m_corpus.fieldValue(f).remove(QChar(0)) + u'\n';
    }
    // Every text starts with a heading, so trimming only cuts the end: positions stay put.
    const QString shown = text.trimmed();
    m_pane->setPlainText(shown);

    QTextCursor cursor(m_pane->document());
    // paint skips empty spans and any span that runs past the trimmed text, instead of clamping
    // it.
    const auto paint = [&](int start, int length, const QTextCharFormat &format) {
        if (start < 0 || length <= 0 || start + length > shown.size())
            return;
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
    };
    // The base style covers the whole text, the headings override it, and the group spans come
    // last so they win where they overlap a heading.
    paint(0, int(shown.size()), formatOf(m_styles[0]));
    QTextCharFormat headingFormat;
    headingFormat.setForeground(QColor(0x80, 0x80, 0x80));
    headingFormat.setFontWeight(QFont::Bold);
    for (const auto &[start, length] : std::as_const(headings))
        paint(start, length, headingFormat);
    // The spans are computed on the same trimmed text the pane holds, so their offsets match what
    // is painted.
    const QList<THighlight> spans = groupHighlights(shown, m_found);
    for (const THighlight &span : spans)
        paint(span.start, span.length, formatOf(m_styles[span.style]));
    // Painting moved only the local cursor. The pane's own cursor goes back to the top so each
    // document opens at its start.
    m_pane->moveCursor(QTextCursor::Start);
    m_pane->ensureCursorVisible();

    m_line->setText(translateFormat(QStringLiteral("Article %d de %d article(s) concernés(s) [n° %d]"), m_position + 1,
                                    int(count), number));
    // No span means the document was found through the image, but the group's words do not match
    // the displayed text as written.
    if (spans.isEmpty())
        m_messages.message(UserMessages::Kind::Information,
                           translated(u"Je ne trouve pas le terme, il existe néanmoins dans le texte mais orthographié différemment"));
}

bool TDocumentView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pane && event->type() == QEvent::KeyPress) {
        // Keys are compared as virtual key codes, the same form that setBackKey receives.
        const int key = virtualKeyOf(static_cast<QKeyEvent *>(event));
        // A back key of 0 means none is set, so it never matches.
        if (key == kVirtualEscape || (m_backKey != 0 && key == m_backKey)) {
            emit backRequested();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDocumentView::applyStyles()
{
    // Only the pane's base font is set here. Colours and highlights come from the painting in
    // showCurrent.
    m_pane->setFont(m_styles[0].font);
}

// "Aspect visuel des groupes retrouvés": a sample line per style, each with its font button.
void TDocumentView::chooseStyles()
{
    QDialog dialog(this);
    dialog.setWindowTitle(translated(u"Aspect visuel des groupes retrouvés"));
    // The dialog edits copies, so Cancel leaves m_styles and the settings file as they were.
    TDocumentStyle styles[3] = {m_styles[0], m_styles[1], m_styles[2]};
    const char16_t *samples[3] = {u"texte du document", u"groupe retrouvé", u"mot du groupe"};
    auto *grid = new QGridLayout(&dialog);
    for (int s = 0; s < 3; ++s) {
        auto *sample = new QLabel(translated(samples[s]), &dialog);
        // The lambda holds the copies by reference; it runs only while exec runs inside this
        // function.
        const auto showSample = [sample, &styles, s] {
            sample->setFont(styles[s].font);
            QPalette palette = sample->palette();
            palette.setColor(QPalette::WindowText, styles[s].color);
            sample->setPalette(palette);
        };
        showSample();
        auto *button = new QPushButton(translated(u"fonte"), &dialog);
        connect(button, &QPushButton::clicked, &dialog, [&dialog, &styles, s, showSample] {
            bool ok = false;
            // Cancelling the font dialog also skips the colour dialog. Cancelling only the colour
            // dialog keeps the new font and the old colour.
            const QFont font = QFontDialog::getFont(&ok, styles[s].font, &dialog);
            if (!ok)
                return;
            styles[s].font = font;
            const QColor color = QColorDialog::getColor(styles[s].color, &dialog);
            if (color.isValid())
                styles[s].color = color;
            showSample();
        });
        grid->addWidget(sample, s, 0);
        grid->addWidget(button, s, 1);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    grid->addWidget(buttons, 3, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // All three styles are stored after OK, whether they changed or not.
    for (int s = 0; s < 3; ++s) {
        m_styles[s] = styles[s];
        writeDocumentStyle(s, styles[s]);
    }
    applyStyles();
    // The shown document is repainted only when a lookup has found something to show.
    if (!m_found.documents.isEmpty())
        showCurrent();
}
