/*
 * Prepares the conversion of delimited or tagged text files into XML corpora on three pages:
 * choices with a preview of the first source, fields to keep and rename, then the conversion
 * itself. openSources loads the project's remembered options and the sources. Every choice setter
 * updates m_options and calls choicesChanged, which reloads the preview; fillPreviews refills the
 * grid or text, the tags and the fields, and updateButtons then enables the pages whose input is
 * ready. convert asks for an output name for a single source, or runs every source with an empty
 * path. runConversion runs them through BackgroundRun, shows the first corpus and emits
 * corpusWritten for each written file.
 */
#include "corpus/ui/formpreformat.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "app/feedback.h"
#include "app/ui/backgroundrun.h"
#include "app/ui/helpclient.h"
#include "app/ui/logviewer.h"
#include "app/ui/progrespanel.h"
#include "app/ui/projetedit.h"
#include "app/ui/windowstate.h"
#include "app/vxglobal.h"
#include "corpus/ui/preformatwidgets.h"

namespace {

constexpr int kHelpTopic = 175;
// The number of documents loaded into the result grid after a conversion.
constexpr int kResultDocuments = 10;
// The file name is appended to the project's log folder in showLogbook, with no separator added.
const QString kLogbook = QStringLiteral("logbook-preformat.html");

// These arrays run in parallel with the radio buttons: button e stands for kEncodings[e] and
// button s for kSeparators[s], and showChoices, setEncoding and setSeparator rely on the same
// index order.
const SourceEncoding kEncodings[3] = {SourceEncoding::Ansi, SourceEncoding::Ascii, SourceEncoding::Utf8};
const QChar kSeparators[3] = {u'\t', u',', u';'};
const char16_t *const kSeparatorNames[3] = {u"tabulation", u"virgule", u"point-virgule"};
const char *const kSeparatorObjectNames[3] = {"RadioTabulation", "RadioVirgule", "RadioPointVirgule"};

QGroupBox *groupOf(const char *name, const char16_t *title, QWidget *parent)
{
    auto *group = new QGroupBox(preformatText(title), parent);
    group->setObjectName(QLatin1String(name));
    return group;
}

} // namespace

TFormPreformat::TFormPreformat(UserMessages *messages, QWidget *parent) : QWidget(parent), m_messages(messages)
{
    setObjectName(QStringLiteral("FormPreformat"));
    setHelpTopic(this, kHelpTopic);
    setWindowFlag(Qt::Window);
    // Without a messages object, the form makes and owns a message-box one, so m_messages is set
    // for every later call.
    if (!m_messages) {
        m_ownMessages = messageBoxMessages(this);
        m_messages = m_ownMessages.get();
    }
    // The height follows the layout, so that no control is drawn over another.
    setMinimumWidth(900);
    resize(900, 640);

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("LabelSources"));
    m_heading->setWordWrap(true);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);

    auto *pageBar = new QHBoxLayout;
    auto *pageGroup = new QButtonGroup(this);
    const char16_t *pageCaptions[3] = {u"1. paramètres", u"2. champs", u"3. conversion"};
    const char *pageNames[3] = {"ButtonPageParametres", "ButtonPageChamps", "ButtonPageConversion"};
    // Button ids 0 to 2 are the Page values, and the stack gets its pages in the same order below,
    // so an id, a Page and a stack index always name the same page.
    for (int page = 0; page < 3; ++page) {
        m_pageButtons[page] = new QPushButton(preformatText(pageCaptions[page]), this);
        m_pageButtons[page]->setObjectName(QLatin1String(pageNames[page]));
        m_pageButtons[page]->setCheckable(true);
        m_pageButtons[page]->setMinimumWidth(130);
        pageGroup->addButton(m_pageButtons[page], page);
        pageBar->addWidget(m_pageButtons[page]);
    }
    connect(pageGroup, &QButtonGroup::idClicked, this, [this](int page) { showPage(Page(page)); });
    pageBar->addStretch(1);
    auto *help = new QToolButton(this);
    help->setObjectName(QStringLiteral("ButtonAide"));
    help->setText(QStringLiteral("?"));
    help->setToolTip(preformatText(u"Aide"));
    connect(help, &QToolButton::clicked, this, [this] { showHelpTopic(kHelpTopic, this); });
    pageBar->addWidget(help);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(createParametersPage());
    m_pages->addWidget(createFieldsPage());
    m_pages->addWidget(createConversionPage());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addLayout(pageBar);
    layout->addWidget(m_pages, 1);

    setWindowTitle(moduleCaption(QStringLiteral("Preformat")));
    m_windowState.Open(objectName(), iniFileName());
    // Disables the pages whose input is not ready yet.
    updateButtons();
}

TFormPreformat::~TFormPreformat()
{
    m_windowState.Close();
}

// Pages ---------------------------------------------------------------------------------------

QWidget *TFormPreformat::createParametersPage()
{
    auto *page = new QWidget(this);

    auto *structureBox = groupOf("GroupStructure", u"Structure du fichier source", page);
    m_delimited = new QRadioButton(preformatText(u"texte délimité"), structureBox);
    m_tagged = new QRadioButton(preformatText(u"texte balisé"), structureBox);
    m_delimited->setObjectName(QStringLiteral("RadioDelimite"));
    m_tagged->setObjectName(QStringLiteral("RadioBalise"));
    auto *structureLayout = new QVBoxLayout(structureBox);
    structureLayout->addWidget(m_delimited);
    structureLayout->addWidget(m_tagged);
    connect(m_delimited, &QRadioButton::clicked, this, [this] { setStructure(SourceStructure::Delimited); });
    connect(m_tagged, &QRadioButton::clicked, this, [this] { setStructure(SourceStructure::Tagged); });

    auto *encodingBox = groupOf("GroupEncodage", u"Encodage", page);
    auto *encodingLayout = new QHBoxLayout(encodingBox);
    for (int e = 0; e < 3; ++e) {
        m_encodings[e] = new QRadioButton(sourceEncodingName(kEncodings[e]), encodingBox);
        m_encodings[e]->setObjectName(QStringLiteral("RadioEncodage") + sourceEncodingName(kEncodings[e]));
        encodingLayout->addWidget(m_encodings[e]);
        connect(m_encodings[e], &QRadioButton::clicked, this, [this, e] { setEncoding(kEncodings[e]); });
    }

    auto *separatorBox = groupOf("GroupSeparateur", u"Séparateur de colonnes", page);
    m_separatorBox = separatorBox;
    // The three separators on one row leave the tag list room in a window of common height.
    auto *separatorLayout = new QVBoxLayout(separatorBox);
    auto *separatorRow = new QHBoxLayout;
    separatorLayout->addLayout(separatorRow);
    for (int s = 0; s < 3; ++s) {
        m_separators[s] = new QRadioButton(preformatText(kSeparatorNames[s]), separatorBox);
        m_separators[s]->setObjectName(QLatin1String(kSeparatorObjectNames[s]));
        separatorRow->addWidget(m_separators[s]);
        connect(m_separators[s], &QRadioButton::clicked, this, [this, s] { setSeparator(kSeparators[s]); });
    }
    m_quoted = new QCheckBox(preformatText(u"champs entre guillemets"), separatorBox);
    m_quoted->setObjectName(QStringLiteral("CheckGuillemets"));
    separatorLayout->addWidget(m_quoted);
    connect(m_quoted, &QCheckBox::clicked, this, [this](bool on) { setQuotedFields(on); });

    // Tags are dragged from the text view, or taken from its selection with the two buttons.
    auto *tagBox = groupOf("GroupBalises", u"Balises", page);
    m_tagBox = tagBox;
    m_documentTag = new QLineEdit(tagBox);
    m_documentTag->setObjectName(QStringLiteral("EditBaliseDocument"));
    m_documentTag->setReadOnly(true);
    m_documentTag->setAcceptDrops(true);
    // The filter catches drops of text on the document tag box (see eventFilter).
    m_documentTag->installEventFilter(this);
    m_tagList = new QListWidget(tagBox);
    m_tagList->setObjectName(QStringLiteral("ListBalisesChamps"));
    // Room for a few tags even when the window is at its smallest.
    m_tagList->setMinimumHeight(5 * m_tagList->fontMetrics().height() + 8);
    m_tagList->setAcceptDrops(true);
    m_tagList->viewport()->setAcceptDrops(true);
    // Drops arrive at the list's viewport, while keys arrive at the list itself, so both get the
    // filter and eventFilter tests them separately.
    m_tagList->viewport()->installEventFilter(this);
    m_tagList->installEventFilter(this);
    m_tagList->setToolTip(preformatText(u"Glissez ici une balise sélectionnée dans le texte ; la touche « - » retire la balise choisie."));
    auto *takeDocumentTag = new QPushButton(preformatText(u"sélection = balise document"), tagBox);
    auto *takeFieldTag = new QPushButton(preformatText(u"sélection + balise champ"), tagBox);
    auto *clearAll = new QPushButton(preformatText(u"tout effacer"), tagBox);
    takeDocumentTag->setObjectName(QStringLiteral("ButtonBaliseDocument"));
    takeFieldTag->setObjectName(QStringLiteral("ButtonBaliseChamp"));
    clearAll->setObjectName(QStringLiteral("ButtonToutEffacer"));
    connect(takeDocumentTag, &QPushButton::clicked, this, [this] { addSelectionAs(true); });
    connect(takeFieldTag, &QPushButton::clicked, this, [this] { addSelectionAs(false); });
    connect(clearAll, &QPushButton::clicked, this, [this] { clearTags(); });
    auto *tagLayout = new QVBoxLayout(tagBox);
    tagLayout->addWidget(new QLabel(preformatText(u"Balise document"), tagBox));
    tagLayout->addWidget(m_documentTag);
    tagLayout->addWidget(takeDocumentTag);
    tagLayout->addWidget(new QLabel(preformatText(u"Balises champs"), tagBox));
    tagLayout->addWidget(m_tagList, 1);
    tagLayout->addWidget(takeFieldTag);
    tagLayout->addWidget(clearAll);

    auto *choices = new QVBoxLayout;
    choices->addWidget(structureBox);
    choices->addWidget(encodingBox);
    choices->addWidget(separatorBox);
    choices->addWidget(tagBox, 1);
    choices->addStretch(0);

    m_grid = new QTableWidget(page);
    m_grid->setObjectName(QStringLiteral("GridApercu"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->setAlternatingRowColors(true);
    // Each row is one text line high plus 6 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_text = new QPlainTextEdit(page);
    m_text->setObjectName(QStringLiteral("TextApercu"));
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Index 0 is the grid for delimited text and index 1 is the plain text for tagged text;
    // fillPreviews switches between them.
    m_previews = new QStackedWidget(page);
    m_previews->addWidget(m_grid);
    m_previews->addWidget(m_text);
    m_previewInfo = new QLabel(page);
    m_previewInfo->setObjectName(QStringLiteral("LabelApercu"));
    m_previewInfo->setWordWrap(true);
    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(m_previewInfo);
    previewColumn->addWidget(m_previews, 1);

    auto *layout = new QHBoxLayout(page);
    layout->addLayout(choices, 0);
    layout->addLayout(previewColumn, 1);
    return page;
}

QWidget *TFormPreformat::createFieldsPage()
{
    auto *page = new QWidget(this);
    m_fields = new TFieldList(page);
    m_fields->setObjectName(QStringLiteral("ListChamps"));
    m_fields->setColumnTitles(preformatText(u"Champ source"), preformatText(u"Champ XML"));
    // Editing the field list can change whether the fields and conversion pages are available.
    connect(m_fields, &TFieldList::entriesChanged, this, [this] { updateButtons(); });
    m_all = new QCheckBox(preformatText(u"tous"), page);
    m_all->setObjectName(QStringLiteral("CheckTous"));
    // Applies to every field; fillPreviews unchecks it each time the list is refilled.
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) { m_fields->setAllKept(on); });
    m_numbering = new QCheckBox(preformatText(u"ajouter un champ de numérotation"), page);
    m_numbering->setObjectName(QStringLiteral("CheckNumerotation"));
    auto *hint = new QLabel(preformatText(u"Cochez les champs à garder ; un double clic renomme un champ."), page);
    hint->setWordWrap(true);

    auto *side = new QVBoxLayout;
    side->addWidget(hint);
    side->addWidget(m_all);
    side->addWidget(m_numbering);
    side->addStretch(1);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(m_fields, 2);
    layout->addLayout(side, 1);
    return page;
}

QWidget *TFormPreformat::createConversionPage()
{
    auto *page = new QWidget(this);
    m_convert = new QPushButton(preformatText(u"Convertir en XML"), page);
    m_convert->setObjectName(QStringLiteral("ButtonConvertir"));
    m_convert->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    connect(m_convert, &QPushButton::clicked, this, [this] { convert(); });
    auto *logbook = new QPushButton(preformatText(u"logbook"), page);
    logbook->setObjectName(QStringLiteral("ButtonLogbook"));
    connect(logbook, &QPushButton::clicked, this, [this] { showLogbook(); });
    m_progress = new TProgres(page);
    m_progress->setObjectName(QStringLiteral("Progres"));
    m_progress->setMaximumHeight(48);
    m_result = new TXMLGridDisplay(page);
    m_result->setObjectName(QStringLiteral("GridResultat"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_convert);
    buttons->addWidget(logbook);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(m_progress);
    layout->addWidget(m_result, 1);
    return page;
}

// Choices ---------------------------------------------------------------------------------------

void TFormPreformat::openSources(const TProjet &project, const QStringList &sourcePaths)
{
    m_project = project;
    m_sourcePaths = sourcePaths;
    // The project's last choices come back; quoting follows the type of the first source.
    const std::optional<TextSourceOptions> remembered = rememberedTextOptions(project);
    // A remembered option set counts as a chosen structure, so its preview loads at once; without
    // one, the user must first pick a structure.
    m_structureChosen = remembered.has_value();
    m_options = remembered.value_or(TextSourceOptions());
    // The quoting choice always comes from the first source, replacing any remembered value.
    m_options.quotedFields = quotedFieldsByDefault(sourcePath());
    // The old preview is dropped, so the fillPreviews below shows nothing from the previous
    // sources.
    m_preview = TextPreview();

    // While m_settingUp is set, choicesChanged returns at once; it is cleared before the explicit
    // call at the end, which loads the preview once the window is up.
    m_settingUp = true;
    showChoices();
    m_numbering->setChecked(false);
    m_all->setChecked(false);
    m_settingUp = false;

    QStringList names;
    for (const QString &path : sourcePaths)
        names << QFileInfo(path).fileName();
    // One source shows its full native path; several show their count and file names.
    m_heading->setText(sourcePaths.size() == 1
                           ? QDir::toNativeSeparators(sourcePath())
                           : translateFormat(QStringLiteral("%d fichiers sources, convertis avec les mêmes choix : %s"),
                                             int(sourcePaths.size()), names.join(QLatin1String(", "))));
    m_convert->setText(sourcePaths.size() == 1
                           ? preformatText(u"Convertir en XML")
                           : translateFormat(QStringLiteral("Convertir les %d fichiers en XML"), int(sourcePaths.size())));
    m_progress->reset();
    m_result->clearGrid();
    fillPreviews();
    setWindowTitle(moduleCaption(QStringLiteral("Preformat")));
    showPage(ParametersPage);
    show();
    raise();
    activateWindow();
    choicesChanged();
}

// Puts the controls in line with m_options and m_structureChosen.
void TFormPreformat::showChoices()
{
    // Auto-exclusivity is switched off while setting the state so that both buttons can be
    // unchecked when no structure is chosen. Example: structure chosen and Tagged checks only
    // m_tagged; no structure chosen leaves both unchecked.
    for (QRadioButton *radio : {m_delimited, m_tagged}) {
        radio->setAutoExclusive(false);
        radio->setChecked(m_structureChosen && (radio == m_tagged) == (m_options.structure == SourceStructure::Tagged));
        radio->setAutoExclusive(true);
    }
    // A value that is not in the arrays leaves every button of its group unchecked.
    for (int e = 0; e < 3; ++e)
        m_encodings[e]->setChecked(kEncodings[e] == m_options.encoding);
    for (int s = 0; s < 3; ++s)
        m_separators[s]->setChecked(kSeparators[s] == m_options.separator);
    m_quoted->setChecked(m_options.quotedFields);
    m_documentTag->setText(m_options.documentTag);
}

void TFormPreformat::setStructure(SourceStructure structure)
{
    m_structureChosen = true;
    m_options.structure = structure;
    (structure == SourceStructure::Tagged ? m_tagged : m_delimited)->setChecked(true);
    choicesChanged();
}

void TFormPreformat::setEncoding(SourceEncoding encoding)
{
    m_options.encoding = encoding;
    for (int e = 0; e < 3; ++e)
        m_encodings[e]->setChecked(kEncodings[e] == encoding);
    choicesChanged();
}

void TFormPreformat::setSeparator(QChar separator)
{
    m_options.separator = separator;
    for (int s = 0; s < 3; ++s)
        m_separators[s]->setChecked(kSeparators[s] == separator);
    choicesChanged();
}

void TFormPreformat::setQuotedFields(bool quoted)
{
    m_options.quotedFields = quoted;
    m_quoted->setChecked(quoted);
    choicesChanged();
}

void TFormPreformat::setNumbering(bool numbering)
{
    m_numbering->setChecked(numbering);
}

void TFormPreformat::choicesChanged()
{
    if (m_settingUp)
        return;
    // Separators stay available until a structure is chosen, and afterwards only for delimited
    // text; tags are available only once tagged text is chosen.
    m_separatorBox->setEnabled(!m_structureChosen || m_options.structure == SourceStructure::Delimited);
    m_tagBox->setEnabled(m_structureChosen && m_options.structure == SourceStructure::Tagged);
    reloadPreview();
}

void TFormPreformat::reloadPreview()
{
    // Without a structure or a source nothing is loaded, and the previous preview stays.
    if (!m_structureChosen || m_sourcePaths.isEmpty())
        return;
    // The preview is read synchronously, so the wait cursor shows for the whole read and is
    // restored right after it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_preview = loadTextPreview(sourcePath(), m_options);
    QApplication::restoreOverrideCursor();
    if (!m_preview.error.isEmpty())
        m_messages->message(UserMessages::Kind::Error, m_preview.error);
    fillPreviews();
}

void TFormPreformat::fillPreviews()
{
    const bool tagged = m_options.structure == SourceStructure::Tagged;
    // The preview shows only when a structure is chosen and the file is convertible; otherwise the
    // grid, the text and the fields are emptied.
    const bool shown = m_structureChosen && m_preview.convertible;
    // The cast gives both branches of the conditional the same type.
    m_previews->setCurrentWidget(tagged ? static_cast<QWidget *>(m_text) : m_grid);

    // Clearing the items and setting both counts to zero leaves an empty grid whenever nothing is
    // shown.
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(0);
    if (shown && !tagged) {
        m_grid->setColumnCount(m_preview.columnCount);
        m_grid->setRowCount(int(m_preview.rows.size()));
        for (int r = 0; r < m_preview.rows.size(); ++r) {
            const QStringList &cells = m_preview.rows[r];
            // Cells beyond columnCount are ignored, and rows shorter than columnCount leave their
            // last cells empty.
            for (int c = 0; c < m_preview.columnCount && c < cells.size(); ++c)
                m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
        }
        m_grid->resizeColumnsToContents();
        // Each column is capped at 260 pixels: a column measured at 400 becomes 260, while one
        // measured at 120 stays 120.
        for (int c = 0; c < m_grid->columnCount(); ++c)
            m_grid->setColumnWidth(c, std::min(m_grid->columnWidth(c), 260));
    }
    m_text->setPlainText(shown && tagged ? m_preview.lines.join(u'\n') : QString());
    m_previewInfo->setText(previewHint());

    // The tag list is rebuilt from m_options.fieldTags, so a list row and a tag have the same
    // index, which removeFieldTag relies on.
    m_tagList->clear();
    m_tagList->addItems(m_options.fieldTags);
    // The fields come from the new preview, so every reload replaces the renames and choices made
    // on the fields page.
    m_fields->setEntries(shown ? m_preview.fields : QList<TextFieldEntry>());
    m_all->setChecked(false);
    updateButtons();
}

// What the user reads over the preview: the next step, or which file the preview shows.
QString TFormPreformat::previewHint() const
{
    // The first case that applies wins; for example, a multi-file source that looks like UTF8
    // shows the encoding hint rather than the file count.
    if (m_sourcePaths.isEmpty())
        return QString();
    if (!m_structureChosen)
        return preformatText(u"Choisissez la structure du fichier source pour voir ses premières lignes.");
    if (!m_preview.error.isEmpty())
        return QString();
    if (!m_preview.convertible)
        return preformatText(u"Moins de 3 lignes : ce fichier ne peut pas être converti.");
    if (m_preview.looksLikeUtf8)
        return preformatText(u"Ce fichier semble encodé en UTF8 : choisissez UTF8 pour lire ses accents.");
    if (m_sourcePaths.size() > 1)
        return translateFormat(QStringLiteral("Premières lignes de %s ; les choix faits ici valent pour les %d fichiers."),
                               QFileInfo(sourcePath()).fileName(), int(m_sourcePaths.size()));
    return QString();
}

void TFormPreformat::setDocumentTag(const QString &tag)
{
    // The tag is trimmed before it is stored and shown.
    m_options.documentTag = tag.trimmed();
    m_documentTag->setText(m_options.documentTag);
}

bool TFormPreformat::addFieldTag(const QString &tag)
{
    QList<TextFieldEntry> entries = m_fields->entries();
    // The free function updates the options and the entries together; when it refuses, false is
    // returned and no widget changes. On success, the new tag is the last of fieldTags.
    if (!::addFieldTag(m_options, entries, tag.trimmed()))
        return false;
    m_tagList->addItem(m_options.fieldTags.last());
    m_fields->setEntries(entries);
    return true;
}

void TFormPreformat::removeFieldTag(int index)
{
    // An out-of-range index, including the -1 that currentRow gives when no row is current, is
    // ignored.
    if (index < 0 || index >= m_options.fieldTags.size())
        return;
    QList<TextFieldEntry> entries = m_fields->entries();
    ::removeFieldTag(m_options, entries, index);
    // takeItem only unlinks the item, so it is deleted here.
    delete m_tagList->takeItem(index);
    m_fields->setEntries(entries);
}

void TFormPreformat::clearTags()
{
    m_options.documentTag.clear();
    m_options.fieldTags.clear();
    m_documentTag->clear();
    m_tagList->clear();
    // Clearing the tags also empties the field list.
    m_fields->setEntries({});
}

void TFormPreformat::addSelectionAs(bool documentTag)
{
    const QString selection = m_text->textCursor().selectedText();
    // A selection made only of whitespace is ignored; both setters trim what they get.
    if (selection.trimmed().isEmpty())
        return;
    if (documentTag)
        setDocumentTag(selection);
    else
        addFieldTag(selection);
}

// Drops of selected text on the tag boxes, and the keys that remove a tag.
bool TFormPreformat::eventFilter(QObject *watched, QEvent *event)
{
    const bool onDocumentTag = watched == m_documentTag;
    const bool onTagList = watched == m_tagList->viewport();
    // The drag is accepted only when it carries text and the tag box is enabled; returning true in
    // every case keeps the widget's own drag handling out.
    if ((onDocumentTag || onTagList) && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
        auto *drag = static_cast<QDropEvent *>(event);
        if (drag->mimeData()->hasText() && m_tagBox->isEnabled())
            drag->acceptProposedAction();
        return true;
    }
    // A drop arrives only after an accepted drag, so the text and the enabled tag box were checked
    // above.
    if ((onDocumentTag || onTagList) && event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString text = drop->mimeData()->text();
        if (onDocumentTag)
            setDocumentTag(text);
        else
            addFieldTag(text);
        drop->acceptProposedAction();
        return true;
    }
    if (watched == m_tagList && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Backspace or minus removes the current tag; other keys reach the list as usual.
        if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Minus) {
            removeFieldTag(m_tagList->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Pages and conversion -----------------------------------------------------------------------------

void TFormPreformat::updateButtons()
{
    // The fields page needs a chosen structure, field entries, and either a convertible preview or
    // tagged text.
    const bool fieldsReady = m_structureChosen && (m_preview.convertible || m_options.structure == SourceStructure::Tagged)
                             && !m_fields->entries().isEmpty();
    m_pageButtons[FieldsPage]->setEnabled(fieldsReady);
    // Conversion needs a convertible preview, at least one kept field, and no run under way.
    const bool convertible = m_structureChosen && m_preview.convertible && m_fields->anyKept() && !m_busy;
    m_pageButtons[ConversionPage]->setEnabled(convertible);
    m_convert->setEnabled(convertible);
    // The conversion page is left when it becomes unavailable, except during a run, which shows
    // that page while its button is disabled.
    if (!convertible && !m_busy && currentPage() == ConversionPage)
        showPage(ParametersPage);
}

void TFormPreformat::showPage(Page page)
{
    m_pages->setCurrentIndex(page);
    // Checking the button keeps the page bar in step when the page is changed from code.
    m_pageButtons[page]->setChecked(true);
}

TFormPreformat::Page TFormPreformat::currentPage() const
{
    return Page(m_pages->currentIndex());
}

TextConversion TFormPreformat::conversion() const
{
    TextConversion conversion;
    // The request names the first source; convertTextSources also receives the whole list of
    // sources.
    conversion.sourcePath = sourcePath();
    conversion.options = m_options;
    conversion.fields = m_fields->entries();
    conversion.numbering = m_numbering->isChecked();
    return conversion;
}

int TFormPreformat::convert()
{
    // A disabled button means that the choices are not ready or a run is under way; -1 means
    // nothing was run.
    if (!m_convert->isEnabled())
        return -1;
    // Several sources skip the name prompt and run with an empty output path.
    if (m_sourcePaths.size() > 1)
        return convertAll();
    const QString answer = askOutputName(this, proposedOutputName(sourcePath()));
    return answer.isEmpty() ? -1 : convertTo(answer);
}

int TFormPreformat::convertTo(const QString &answer)
{
    const QString outputPath = outputPathForAnswer(m_project, answer);
    // An answer that gives no output path returns -1 without running anything.
    return outputPath.isEmpty() ? -1 : runConversion(outputPath);
}

int TFormPreformat::convertAll()
{
    return runConversion(QString());
}

int TFormPreformat::runConversion(const QString &firstOutputPath)
{
    // Checked again because convertTo and convertAll can be called without convert.
    if (m_busy || !m_structureChosen || !m_preview.convertible || !m_fields->anyKept())
        return -1;
    TextConversion request = conversion();
    request.outputPath = firstOutputPath;

    m_busy = true;
    // With m_busy set, this disables the convert button and the conversion page button for the
    // run.
    updateButtons();
    showPage(ConversionPage);
    m_progress->reset();
    m_result->clearGrid();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // run returns the lambda's result; the lambda captures m_project, request and the sources by
    // reference, so they must stay unchanged until run returns.
    BackgroundRun background(*m_progress, *m_messages);
    const QList<TextSourceOutcome> outcomes = background.run([&](ProgressSink &progress, UserMessages &messages) {
        return convertTextSources(m_project, request, m_sourcePaths, progress, messages);
    });
    QApplication::restoreOverrideCursor();
    m_busy = false;
    updateButtons();
    // Stays -1 when no source gave a corpus.
    int documents = -1;
    for (const TextSourceOutcome &outcome : outcomes) {
        // A negative count marks a source that gave no corpus; it is skipped.
        if (outcome.documents < 0)
            continue;
        // On the first source that succeeded, the result grid loads its corpus and the options are
        // remembered once.
        if (documents < 0) {
            documents = 0;
            m_result->loadCorpus(outcome.outputPath, kResultDocuments);
            m_progress->status(translateFormat(QStringLiteral("Premiers documents de %s"),
                                               QFileInfo(outcome.outputPath).fileName()));
            // Choices that gave a corpus are the ones the next source of the project starts with.
            rememberTextOptions(m_project, m_options);
        }
        // The counts add up: outcomes of 12, -1 and 5 return 17, and the grid shows the first
        // file.
        documents += outcome.documents;
        emit corpusWritten(outcome.outputPath);
    }
    return documents;
}

void TFormPreformat::showLogbook()
{
    const QString path = m_project.folderLog + kLogbook;
    // An empty log folder or a missing file gives a warning that names the file.
    if (m_project.folderLog.isEmpty() || !QFileInfo::exists(path)) {
        m_messages->message(UserMessages::Kind::Warning, preformatText(u"Le fichier est inaccessible.") + u'\n' + kLogbook);
        return;
    }
    showLogbookWindow(path);
}

// Window ----------------------------------------------------------------------------------------

void TFormPreformat::showEvent(QShowEvent *event)
{
    // The saved geometry is applied only on the first show.
    if (!m_placed) {
        m_placed = true;
        readForm(this, m_windowState);
    }
    QWidget::showEvent(event);
}

void TFormPreformat::closeEvent(QCloseEvent *event)
{
    // The conversion runs on the interface thread: the window must outlive it.
    if (m_busy) {
        // A close during a conversion is only refused; this window has no cancel to request.
        event->ignore();
        return;
    }
    // The geometry is stored only when the state store was opened.
    if (m_windowState.isOpen())
        storeForm(this, m_windowState);
    QWidget::closeEvent(event);
}
