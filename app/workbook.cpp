/*
 * Holds spreadsheets in memory and writes them either as an OpenDocument spreadsheet or as an
 * Office Open XML workbook. WorkbookSheet keeps 1-based rows of cells with trailing empty cells
 * trimmed, plus column widths in characters. Both writers pass each cell through writableCell and
 * each text through xmlSafeText. The public write functions run a format writer on a temporary
 * file in the target's folder and rename it over the target only when the writer succeeds. The
 * OpenDocument file is built here as XML inside a zip archive; the other format is produced by
 * libxlsxwriter.
 */
#include "app/workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <sys/stat.h>
#include <cstdio>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

// The longest text a cell of either format holds.
constexpr int kMaxCellText = 32767;
// The largest sheet a spreadsheet program opens.
constexpr int kMaxRows = 1048576;
// setCell, setColumnWidth and parseCellReference refuse rows or columns beyond these limits, and
// the Office Open XML writer stops at them.
constexpr int kMaxColumns = 16384;

// What a spreadsheet shows for a value that is no number.
const QString kNotANumber = QStringLiteral("#NUM!");

// XML 1.0 carries no control character but tab, line feed and carriage return, and no lone
// surrogate; a text from a corpus may hold them, so they are left out of the file.
QString xmlSafeText(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A high surrogate followed by a low one is copied as a pair. A half of a pair found alone
        // is skipped, and so are U+FFFE and U+FFFF.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            safe += c;
            safe += text[++i];
        } else if (c.isSurrogate() || (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                   || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
            continue;
        } else {
            safe += c;
        }
    }
    return safe.left(kMaxCellText);
}

// A number or, when it is none (infinite, not a number), the text a spreadsheet shows for it.
WorkbookCell writableCell(const WorkbookCell &cell)
{
    // Infinity and NaN are written as the text "#NUM!" in both formats.
    if (cell.type == WorkbookCell::Type::Number && !std::isfinite(cell.number))
        return WorkbookCell::ofText(kNotANumber);
    return cell;
}

// Writes through a temporary file in the target's folder, renamed over the target once
// complete: a failed write leaves the previous file as it was.
template <typename WriteTo>
bool writeThroughTemporary(const QString &path, QString &error, WriteTo writeTo)
{
    const QFileInfo target(path);
    // The temporary file sits in the target's folder so that the final rename stays within one
    // file system; its leading dot hides it from ordinary directory listings.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        error = temporary.errorString();
        return false;
    }
    const QString temporaryPath = temporary.fileName();
    // The file is closed so the writer can open the path itself. While auto-remove is on,
    // QTemporaryFile still deletes the file on return, which is what happens when writeTo fails.
    temporary.close();
    if (!writeTo(temporaryPath, error))
        return false;
    // From here the file must outlive this object because it is renamed; if the rename fails, it
    // is removed explicitly.
    temporary.setAutoRemove(false);
    // A temporary file is private to its owner; the workbook gets the mode of the file it
    // replaces, or the one a new file gets.
    struct stat existing;
    const QByteArray targetName = QFile::encodeName(path);
    mode_t mode = 0;
    if (::stat(targetName.constData(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and put straight back. With a
        // mask of 022, a new workbook gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(QFile::encodeName(temporaryPath).constData(), mode);
    // rename replaces an existing target in one step, so readers see either the old file or the
    // new one.
    if (std::rename(QFile::encodeName(temporaryPath).constData(), targetName.constData()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporaryPath);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// OpenDocument spreadsheet

const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyleNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTableNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kFoNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kOfNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:of:1.2");
const QString kManifestNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
const QByteArray kOdsMimeType = QByteArrayLiteral("application/vnd.oasis.opendocument.spreadsheet");

// A cell's text as OpenDocument paragraphs: white space collapses in a paragraph, so a
// leading or trailing space and every space after the first of a run are written as space
// elements, tabs as tab elements, and each line becomes a paragraph.
void writeOdsParagraphs(QXmlStreamWriter &xml, const QString &text)
{
    // Carriage returns are dropped and each line feed starts a new paragraph; an empty text still
    // yields one empty paragraph.
    const QStringList lines = QString(text).remove(u'\r').split(u'\n');
    for (const QString &line : lines) {
        xml.writeStartElement(kTextNs, QStringLiteral("p"));
        QString run;        // plain text not yet written
        int spaces = 0;     // spaces to write as one element after `run`
        auto flush = [&] {
            if (!run.isEmpty())
                xml.writeCharacters(run);
            run.clear();
            if (spaces > 0) {
                xml.writeEmptyElement(kTextNs, QStringLiteral("s"));
                if (spaces > 1)
                    xml.writeAttribute(kTextNs, QStringLiteral("c"), QString::number(spaces));
            }
            spaces = 0;
        };
        // Starting as if after a space makes a leading space count toward a space element, so it
        // is not written as plain text.
        bool afterSpace = true;   // a paragraph's first space would be dropped
        for (QChar c : line) {
            // The first space after a non-space stays in the plain run and further spaces are
            // counted: "a  b" writes "a ", one space element, then "b".
            if (c == u' ') {
                if (afterSpace)
                    ++spaces;
                else
                    run += c;
                afterSpace = true;
                continue;
            }
            if (spaces > 0)
                flush();
            // A tab flushes the pending text and becomes a tab element; the next space is then
            // kept as plain text again.
            if (c == u'\t') {
                flush();
                xml.writeEmptyElement(kTextNs, QStringLiteral("tab"));
            } else {
                run += c;
            }
            afterSpace = false;
        }
        // A single trailing space is moved out of the run into a space element: "ab " writes "ab"
        // followed by one space element.
        if (spaces == 0 && run.endsWith(u' ')) {
            run.chop(1);
            spaces = 1;
        }
        flush();
        xml.writeEndElement();
    }
}

// A formula of the usual form ("=SUM(A1:B2)") in OpenFormula form ("of:=SUM([.A1:.B2])").
QString openFormula(const QString &formula)
{
    // A reference is converted only when the character before it is not a letter, digit, '_', '.'
    // or '"', and the character after it is not a letter, digit, '_' or '('. This leaves names
    // such as LOG10( unchanged. Only upper-case column letters match.
    static const QRegularExpression reference(
        QStringLiteral("(?<![A-Za-z0-9_.\"])(\\$?[A-Z]{1,3}\\$?[0-9]+)(?::(\\$?[A-Z]{1,3}\\$?[0-9]+))?(?![A-Za-z0-9_(])"));
    // "=SUM(A1:B2)+C3" becomes "of:=SUM([.A1:.B2])+[.C3]"; a formula without the leading '=' gets
    // the same prefix.
    QString body = formula.startsWith(u'=') ? formula.mid(1) : formula;
    QString converted;
    qsizetype last = 0;
    auto matches = reference.globalMatch(body);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        converted += body.mid(last, match.capturedStart() - last);
        converted += QStringLiteral("[.") + match.captured(1);
        if (match.hasCaptured(2) && !match.captured(2).isEmpty())
            converted += QStringLiteral(":.") + match.captured(2);
        converted += u']';
        last = match.capturedEnd();
    }
    converted += body.mid(last);
    return QStringLiteral("of:=") + converted;
}

void writeOdsCell(QXmlStreamWriter &xml, const WorkbookCell &source, int repeated)
{
    const WorkbookCell cell = writableCell(source);
    xml.writeStartElement(kTableNs, QStringLiteral("table-cell"));
    if (repeated > 1)
        xml.writeAttribute(kTableNs, QStringLiteral("number-columns-repeated"), QString::number(repeated));
    switch (cell.type) {
    case WorkbookCell::Type::Empty: break;
    case WorkbookCell::Type::Number: {
        // The stored value has 17 significant digits, enough to read back the same double, while
        // the shown paragraph has 15: 0.1 is stored as 0.10000000000000001 and shown as 0.1.
        const QString value = QString::number(cell.number, 'g', 17);
        xml.writeAttribute(kOfficeNs, QStringLiteral("value-type"), QStringLiteral("float"));
        xml.writeAttribute(kOfficeNs, QStringLiteral("value"), value);
        writeOdsParagraphs(xml, QString::number(cell.number, 'g', 15));
        break;
    }
    case WorkbookCell::Type::Text:
        xml.writeAttribute(kOfficeNs, QStringLiteral("value-type"), QStringLiteral("string"));
        writeOdsParagraphs(xml, xmlSafeText(cell.text));
        break;
    case WorkbookCell::Type::Formula:
        // A formula cell is written with the formula attribute only, with no value type and no
        // paragraph.
        xml.writeAttribute(kTableNs, QStringLiteral("formula"), openFormula(xmlSafeText(cell.text)));
        break;
    }
    xml.writeEndElement();
}

QString odsColumnStyleName(double characters)
{
    // The name holds the width in tenths of a character, rounded: 12.34 characters give "co123".
    // Widths within the same tenth therefore share one style, and the map keeps the last width
    // inserted under that name.
    return QStringLiteral("co") + QString::number(qRound(characters * 10));
}

QByteArray odsContent(const Workbook &workbook)
{
    QByteArray content;
    QXmlStreamWriter xml(&content);
    xml.writeStartDocument();
    xml.writeNamespace(kOfficeNs, QStringLiteral("office"));
    xml.writeNamespace(kStyleNs, QStringLiteral("style"));
    xml.writeNamespace(kTextNs, QStringLiteral("text"));
    xml.writeNamespace(kTableNs, QStringLiteral("table"));
    xml.writeNamespace(kFoNs, QStringLiteral("fo"));
    xml.writeNamespace(kOfNs, QStringLiteral("of"));
    xml.writeStartElement(kOfficeNs, QStringLiteral("document-content"));
    xml.writeAttribute(kOfficeNs, QStringLiteral("version"), QStringLiteral("1.2"));

    // One column style per distinct width; a character of the default font is about 0.19 cm.
    QMap<QString, double> columnStyles;
    for (const WorkbookSheet &sheet : workbook.sheets)
        for (double width : sheet.columnWidths())
            columnStyles.insert(odsColumnStyleName(width), width);
    xml.writeStartElement(kOfficeNs, QStringLiteral("automatic-styles"));
    for (auto style = columnStyles.cbegin(); style != columnStyles.cend(); ++style) {
        xml.writeStartElement(kStyleNs, QStringLiteral("style"));
        xml.writeAttribute(kStyleNs, QStringLiteral("name"), style.key());
        xml.writeAttribute(kStyleNs, QStringLiteral("family"), QStringLiteral("table-column"));
        xml.writeEmptyElement(kStyleNs, QStringLiteral("table-column-properties"));
        xml.writeAttribute(kStyleNs, QStringLiteral("column-width"),
                           QString::number(style.value() * 0.19, 'f', 2) + QStringLiteral("cm"));
        xml.writeEndElement();
    }
    xml.writeEndElement();

    xml.writeStartElement(kOfficeNs, QStringLiteral("body"));
    xml.writeStartElement(kOfficeNs, QStringLiteral("spreadsheet"));
    for (const WorkbookSheet &sheet : workbook.sheets) {
        xml.writeStartElement(kTableNs, QStringLiteral("table"));
        xml.writeAttribute(kTableNs, QStringLiteral("name"), xmlSafeText(sheet.name()));
        // At least one column element is written even for a sheet with no cells. Widths of columns
        // past the last used one get a style but no column element.
        const int columns = std::max(1, sheet.lastColumn());
        for (int c = 1; c <= columns; ++c) {
            xml.writeEmptyElement(kTableNs, QStringLiteral("table-column"));
            if (sheet.columnWidths().contains(c))
                xml.writeAttribute(kTableNs, QStringLiteral("style-name"), odsColumnStyleName(sheet.columnWidths().value(c)));
        }
        int emptyRows = 0;
        // A run of empty rows is written as one repeated row holding one empty cell. A run is
        // written only when a non-empty row follows it, so empty rows at the end of a sheet are
        // not written.
        auto writeEmptyRows = [&] {
            if (emptyRows == 0)
                return;
            xml.writeStartElement(kTableNs, QStringLiteral("table-row"));
            if (emptyRows > 1)
                xml.writeAttribute(kTableNs, QStringLiteral("number-rows-repeated"), QString::number(emptyRows));
            xml.writeEmptyElement(kTableNs, QStringLiteral("table-cell"));
            xml.writeEndElement();
            emptyRows = 0;
        };
        for (const QList<WorkbookCell> &row : sheet.rows()) {
            if (row.isEmpty()) {
                ++emptyRows;
                continue;
            }
            writeEmptyRows();
            xml.writeStartElement(kTableNs, QStringLiteral("table-row"));
            // Consecutive empty cells collapse into one repeated cell, and a non-empty cell is
            // always written alone: the row [5, empty, empty, "x"] gives three cell elements, the
            // middle one repeated twice.
            for (qsizetype c = 0; c < row.size();) {
                qsizetype next = c + 1;
                if (row[c].isEmpty())
                    while (next < row.size() && row[next].isEmpty())
                        ++next;
                writeOdsCell(xml, row[c], int(next - c));
                c = next;
            }
            xml.writeEndElement();
        }
        if (sheet.rows().isEmpty()) {
            emptyRows = 1;   // a table holds at least one row
            writeEmptyRows();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return content;
}

QByteArray odsManifest()
{
    QByteArray manifest;
    QXmlStreamWriter xml(&manifest);
    xml.writeStartDocument();
    xml.writeNamespace(kManifestNs, QStringLiteral("manifest"));
    xml.writeStartElement(kManifestNs, QStringLiteral("manifest"));
    xml.writeAttribute(kManifestNs, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeEmptyElement(kManifestNs, QStringLiteral("file-entry"));
    xml.writeAttribute(kManifestNs, QStringLiteral("full-path"), QStringLiteral("/"));
    xml.writeAttribute(kManifestNs, QStringLiteral("version"), QStringLiteral("1.2"));
    xml.writeAttribute(kManifestNs, QStringLiteral("media-type"), QString::fromLatin1(kOdsMimeType));
    xml.writeEmptyElement(kManifestNs, QStringLiteral("file-entry"));
    xml.writeAttribute(kManifestNs, QStringLiteral("full-path"), QStringLiteral("content.xml"));
    xml.writeAttribute(kManifestNs, QStringLiteral("media-type"), QStringLiteral("text/xml"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return manifest;
}

QString zipError(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// Adds `bytes` (kept alive by the caller until the archive closes) as entry `name`.
bool addZipEntry(zip_t *archive, const char *name, const QByteArray &bytes, bool stored)
{
    // The last argument 0 tells libzip not to free the buffer. The bytes are read only when the
    // archive is written, so they must live until then; writeOdsFile keeps them in locals for that
    // reason.
    zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source)
        return false;
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        // A source passes to the archive only when zip_file_add succeeds, so on failure it is
        // freed here.
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(archive, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) == 0;
}

bool writeOdsFile(const Workbook &workbook, const QString &path, QString &error)
{
    int errorCode = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    if (!archive) {
        zip_error_t zipErrorValue;
        zip_error_init_with_code(&zipErrorValue, errorCode);
        error = QString::fromUtf8(zip_error_strerror(&zipErrorValue));
        zip_error_fini(&zipErrorValue);
        return false;
    }
    const QByteArray content = odsContent(workbook);
    const QByteArray manifest = odsManifest();
    // The media type comes first and uncompressed, so that a reader knows the file by its
    // first bytes.
    if (!addZipEntry(archive, "mimetype", kOdsMimeType, true) || !addZipEntry(archive, "content.xml", content, false)
        || !addZipEntry(archive, "META-INF/manifest.xml", manifest, false) || zip_close(archive) != 0) {
        // Entries are written at zip_close, so many write failures show up there. A failed close
        // leaves the archive open, and zip_discard frees it without writing.
        error = zipError(archive);
        zip_discard(archive);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Office Open XML workbook

// The format refuses sheet names that begin or end with an apostrophe.
QString xlsxSheetName(const QString &name)
{
    QString safe = xmlSafeText(name);
    // "'Total'" becomes "_Total_"; other name rules are left to workbook_add_worksheet, whose
    // refusal ends the write.
    if (safe.startsWith(u'\''))
        safe[0] = u'_';
    if (safe.endsWith(u'\''))
        safe[safe.size() - 1] = u'_';
    return safe;
}

bool writeXlsxFile(const Workbook &workbook, const QString &path, QString &error)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book) {
        error = QStringLiteral("cannot create the workbook");
        return false;
    }
    lxw_error failure = LXW_NO_ERROR;
    // Only the first error is kept, but writing goes on so that workbook_close is still reached.
    auto note = [&failure](lxw_error result) {
        if (failure == LXW_NO_ERROR)
            failure = result;
    };
    for (const WorkbookSheet &sheet : workbook.sheets) {
        lxw_worksheet *worksheet = workbook_add_worksheet(book, xlsxSheetName(sheet.name()).toUtf8().constData());
        if (!worksheet) {
            error = QStringLiteral("the sheet name \"%1\" is refused").arg(sheet.name());
            workbook_close(book);
            // workbook_close frees the workbook, and then the file at path is removed; through
            // writeXlsxWorkbook, that path is the temporary one.
            QFile::remove(path);
            return false;
        }
        for (auto width = sheet.columnWidths().cbegin(); width != sheet.columnWidths().cend(); ++width)
            note(worksheet_set_column(worksheet, lxw_col_t(width.key() - 1), lxw_col_t(width.key() - 1), width.value(), nullptr));
        const QList<QList<WorkbookCell>> &rows = sheet.rows();
        for (qsizetype r = 0; r < rows.size() && r < kMaxRows; ++r) {
            for (qsizetype c = 0; c < rows[r].size() && c < kMaxColumns; ++c) {
                const WorkbookCell cell = writableCell(rows[r][c]);
                const auto row = lxw_row_t(r);
                const auto column = lxw_col_t(c);
                switch (cell.type) {
                case WorkbookCell::Type::Empty: break;
                case WorkbookCell::Type::Number: note(worksheet_write_number(worksheet, row, column, cell.number, nullptr)); break;
                case WorkbookCell::Type::Text:
                    note(worksheet_write_string(worksheet, row, column, xmlSafeText(cell.text).toUtf8().constData(), nullptr));
                    break;
                case WorkbookCell::Type::Formula:
                    note(worksheet_write_formula(worksheet, row, column, xmlSafeText(cell.text).toUtf8().constData(), nullptr));
                    break;
                }
            }
        }
    }
    // workbook_close writes the file; its error counts only when no earlier call failed.
    note(workbook_close(book));
    if (failure != LXW_NO_ERROR) {
        error = QString::fromUtf8(lxw_strerror(failure));
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------

WorkbookCell WorkbookSheet::cell(int row, int column) const
{
    // Any position outside the stored cells, including row or column 0, reads as an empty cell.
    if (row < 1 || column < 1 || row > m_rows.size() || column > m_rows[row - 1].size())
        return {};
    return m_rows[row - 1][column - 1];
}

void WorkbookSheet::setCell(int row, int column, const WorkbookCell &cell)
{
    // Positions outside 1..kMaxRows and 1..kMaxColumns are ignored without notice.
    if (row < 1 || column < 1 || row > kMaxRows || column > kMaxColumns)
        return;
    // Clearing a cell that was never stored changes nothing. Otherwise, trailing empty cells of
    // that row and trailing empty rows are trimmed, so lastRow and lastColumn keep measuring the
    // non-empty cells: row [x, empty, y] cleared at column 3 becomes [x].
    if (cell.isEmpty()) {
        if (row > m_rows.size() || column > m_rows[row - 1].size())
            return;
        QList<WorkbookCell> &cells = m_rows[row - 1];
        cells[column - 1] = cell;
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        while (!m_rows.isEmpty() && m_rows.last().isEmpty())
            m_rows.removeLast();
        return;
    }
    // Growing adds empty rows and cells before the new cell, never after it.
    if (row > m_rows.size())
        m_rows.resize(row);
    QList<WorkbookCell> &cells = m_rows[row - 1];
    if (column > cells.size())
        cells.resize(column);
    cells[column - 1] = cell;
}

void WorkbookSheet::clear()
{
    m_rows.clear();
}

int WorkbookSheet::lastRow() const
{
    return int(m_rows.size());
}

int WorkbookSheet::lastColumn() const
{
    qsizetype last = 0;
    for (const QList<WorkbookCell> &row : m_rows)
        last = std::max(last, row.size());
    return int(last);
}

void WorkbookSheet::setColumnWidth(int column, double characters)
{
    // Out-of-range columns and widths that are zero, negative or NaN are ignored.
    if (column >= 1 && column <= kMaxColumns && characters > 0)
        m_columnWidths.insert(column, characters);
}

WorkbookCell workbookCellOf(const QVariant &value)
{
    // Integer and floating-point types become numbers held as double, so integers beyond 2^53 lose
    // exactness. Every other type goes through toString, and an empty result, as from an invalid
    // variant, gives an empty cell.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return WorkbookCell::ofNumber(value.toDouble());
    default: break;
    }
    const QString text = value.toString();
    return text.isEmpty() ? WorkbookCell() : WorkbookCell::ofText(text);
}

bool parseCellReference(const QString &reference, int &row, int &column)
{
    static const QRegularExpression form(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?([0-9]{1,7})$"));
    const QRegularExpressionMatch match = form.match(reference.trimmed());
    if (!match.hasMatch())
        return false;
    int letters = 0;
    // The letters are read as a base-26 number with digits 1 to 26: "AB" is 1 × 26 + 2 = 28, and
    // "XFD" is 16384, the last column allowed.
    for (QChar c : match.captured(1).toUpper())
        letters = letters * 26 + (c.unicode() - u'A' + 1);
    const int number = match.captured(2).toInt();
    // The pattern accepts lower-case letters and up to seven digits. Row 0, rows above kMaxRows
    // and columns above "XFD" are refused, and row and column stay unchanged on failure.
    if (number < 1 || number > kMaxRows || letters > kMaxColumns)
        return false;
    row = number;
    column = letters;
    return true;
}

QString cellReferenceName(int row, int column)
{
    QString letters;
    // This is the inverse of parseCellReference: for column 28, (28 - 1) % 26 gives 'B', then c =
    // 27 / 26 = 1 gives 'A', so (5, 28) yields "AB5". A column of 0 or less gives the row number
    // alone.
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

bool writeOdsWorkbook(const Workbook &workbook, const QString &path, QString &error)
{
    return writeThroughTemporary(path, error, [&workbook](const QString &temporary, QString &reason) {
        return writeOdsFile(workbook, temporary, reason);
    });
}

bool writeXlsxWorkbook(const Workbook &workbook, const QString &path, QString &error)
{
    return writeThroughTemporary(path, error, [&workbook](const QString &temporary, QString &reason) {
        return writeXlsxFile(workbook, temporary, reason);
    });
}
