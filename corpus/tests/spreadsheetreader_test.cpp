// Workbook reading: number formats, the used range of the first sheet of ".xlsx", ".ods" and
// ".xls" files, and files that cannot be read.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <limits>
#include <zip.h>

#include "corpus/spreadsheetreader.h"
#include "tests/support/testsupport.h"

namespace {

// Writes a ZIP file made of the given (entry name, content) pairs.
void writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    // ZIP_TRUNCATE empties any file already at path. ASSERT_* in this void helper returns only
    // from the helper: the calling test goes on with whatever was written so far.
    int errorCode = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
    ASSERT_NE(archive, nullptr);
    for (const auto &entry : entries) {
        // With freep 0, libzip does not take ownership of the QByteArray's data.
        zip_source_t *source = zip_source_buffer(archive, entry.second.constData(), entry.second.size(), 0);
        ASSERT_GE(zip_file_add(archive, entry.first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);   // reads the buffers, which live until here
}

// Reading must succeed, and every row must hold exactly columnCount cells, so the reader pads
// short rows. The table comes back even on failure, so the caller's comparison shows what was
// read.
SpreadsheetTable readOrFail(const QString &path)
{
    SpreadsheetTable table;
    QString error;
    EXPECT_TRUE(readSpreadsheet(path, table, error)) << error.toStdString();
    for (const QStringList &row : table.rows)
        EXPECT_EQ(row.size(), table.columnCount);
    return table;
}

// Turns a braced list of rows into a QList that EXPECT_EQ can compare with table.rows and print.
QList<QStringList> rows(std::initializer_list<QStringList> list)
{
    return QList<QStringList>(list);
}

// The workbook lists rId7 first, although its sheetId, 3, is higher than the other's, 1. The tests
// expect data.xml to be read, so the first sheet is the first one listed, not the lowest sheetId
// or Id. rId7's target is relative to xl/ and names xl/worksheets/data.xml; rId2's target starts
// with a slash.
const QByteArray kXlsxRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId7\" Type=\"worksheet\" Target=\"worksheets/data.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"worksheet\" Target=\"/xl/worksheets/other.xml\"/></Relationships>";

// The first sheet (rId7) starts at B2: its used range leaves column A and row 1 out.
const QByteArray kXlsxWorkbook =
    "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><workbookPr/><sheets>"
    "<sheet name=\"Articles\" sheetId=\"3\" r:id=\"rId7\"/><sheet name=\"Other\" sheetId=\"1\" r:id=\"rId2\"/>"
    "</sheets></workbook>";

// Read by index, the entries are 0 Titre, 1 Année, 2 Parution, 3 the rich-text entry and 4 Score.
// Entry 3 joins its two runs and keeps the space that ends the first run. Its phonetic rPh text is
// expected to be left out, which gives Cartes stratégiques.
const QByteArray kXlsxSharedStrings =
    "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<si><t>Titre</t></si><si><t>Ann\xC3\xA9" "e</t></si><si><t>Parution</t></si>"
    "<si><r><t>Cartes </t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">strat\xC3\xA9giques</t></r>"
    "<rPh><t>IGNORED</t></rPh></si><si><t>Score</t></si></sst>";

// Styles: 0 general, 1 custom "0.00", 2 built-in date 14, 3 custom date-time.
const QByteArray kXlsxStyles =
    "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"0.00\"/><numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd hh:mm\"/></numFmts>"
    "<cellStyleXfs><xf numFmtId=\"49\"/></cellStyleXfs>"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/><xf numFmtId=\"165\"/></cellXfs></styleSheet>";

// Cells start at B2, so the used range is B2:F4, 5 columns by 3 rows. E2 points at shared string
// 4, so Score comes fourth. D3 with s=2 takes built-in format 14 and shows 43531 as 07/03/2019. D4
// with s=3 shows 44561.75 as 2021-12-31 18:00, and E3 with s=1 shows 0.25 through 0.00. F3 is
// boolean 1 and reads TRUE, and B4 gives its cached value Co-mots. E4 has a style but no value and
// F4 is absent, so both are empty.
const QByteArray kXlsxSheet =
    "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
    "<row r=\"2\"><c r=\"B2\" t=\"s\"><v>0</v></c><c r=\"C2\" t=\"s\"><v>1</v></c><c r=\"D2\" t=\"s\"><v>2</v></c>"
    "<c r=\"E2\" t=\"s\"><v>4</v></c><c r=\"F2\" t=\"inlineStr\"><is><t>Lu</t></is></c></row>"
    "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>3</v></c><c r=\"C3\"><v>2019</v></c><c r=\"D3\" s=\"2\"><v>43531</v></c>"
    "<c r=\"E3\" s=\"1\"><v>0.25</v></c><c r=\"F3\" t=\"b\"><v>1</v></c></row>"
    "<row r=\"4\"><c r=\"B4\" t=\"str\"><f>CONCAT(\"Co\",\"-mots\")</f><v>Co-mots</v></c><c r=\"C4\"><v>2021.5</v></c>"
    "<c r=\"D4\" s=\"3\"><v>44561.75</v></c><c r=\"E4\" s=\"1\"/></row>"
    "</sheetData></worksheet>";

// Holds a cell at A1, so a reader that opened this sheet instead of the first one would put not
// the first sheet into the table.
const QByteArray kXlsxOtherSheet =
    "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>not the first sheet</t></is></c></row></sheetData></worksheet>";

// Repeated rows and cells, several paragraphs, spaces, annotations, a second table.
const QByteArray kOdsContent =
    "<?xml version=\"1.0\"?><office:document-content "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
    "<table:table table:name=\"Articles\"><table:table-column table:number-columns-repeated=\"1024\"/>"
    "<table:table-header-rows><table:table-row>"
    "<table:table-cell office:value-type=\"string\"><text:p>Titre</text:p></table:table-cell>"
    "<table:table-cell><text:p>Ann\xC3\xA9" "e</text:p></table:table-cell>"
    "<table:table-cell><text:p>Prix</text:p></table:table-cell>"
    "<table:table-cell table:number-columns-repeated=\"1020\"/></table:table-row></table:table-header-rows>"
    "<table:table-row table:number-rows-repeated=\"2\">"
    "<table:table-cell><text:p>Cartes<text:s text:c=\"2\"/><text:span>strat\xC3\xA9giques</text:span></text:p>"
    "<text:p>ligne<text:line-break/>suite</text:p></table:table-cell>"
    "<table:table-cell office:value-type=\"float\" office:value=\"2019\"><text:p>2019</text:p></table:table-cell>"
    "<table:table-cell office:value-type=\"currency\" office:value=\"12.5\"><office:annotation><text:p>a note</text:p>"
    "</office:annotation><text:p>12,50 \xE2\x82\xAC</text:p></table:table-cell>"
    "<table:table-cell table:number-columns-repeated=\"1020\"/></table:table-row>"
    "<table:table-row><table:table-cell table:number-columns-repeated=\"2\"><text:p>x</text:p></table:table-cell>"
    "<table:covered-table-cell/><table:table-cell table:number-columns-repeated=\"1021\"/></table:table-row>"
    "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell table:number-columns-repeated=\"1024\"/>"
    "</table:table-row></table:table>"
    "<table:table table:name=\"Other\"><table:table-row><table:table-cell><text:p>not the first sheet</text:p>"
    "</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>";

// The content of a one-sheet ".ods" whose table holds `rowsXml`.
QByteArray odsContent(const QByteArray &rowsXml)
{
    // Only the root, body and one unnamed table are written around the rows. writeOds stores this
    // as the archive's only entry, with no mimetype, and the tests that read such files expect
    // success.
    return "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet><table:table>"
           + rowsXml + "</table:table></office:spreadsheet></office:body></office:document-content>";
}

QString writeOds(const QTemporaryDir &dir, const char *name, const QByteArray &rowsXml)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    writeZip(path, {{QStringLiteral("content.xml"), odsContent(rowsXml)}});
    return path;
}

// An ".xlsx" whose first sheet holds `sheetData` and whose shared strings are `sharedStrings`.
QString writeXlsx(const QTemporaryDir &dir, const char *name, const QByteArray &sheetData, const QByteArray &sharedStrings = {})
{
    // No styles.xml is written, and the shared strings and worksheet have roots with no namespace
    // declarations; the tests built on this still expect the read to work. With no sharedStrings
    // argument, the shared strings part is an empty sst.
    const QString path = dir.filePath(QString::fromLatin1(name));
    writeZip(path, {{QStringLiteral("xl/workbook.xml"), kXlsxWorkbook},
                    {QStringLiteral("xl/_rels/workbook.xml.rels"), kXlsxRels},
                    {QStringLiteral("xl/sharedStrings.xml"), "<sst>" + sharedStrings + "</sst>"},
                    {QStringLiteral("xl/worksheets/data.xml"), "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>"}});
    return path;
}

QByteArray repeated(const QByteArray &piece, int count)
{
    return piece.repeated(count);
}

// A compound-file header followed by two 512-byte sectors, with the given sector shift and
// directory start sector.
QByteArray xlsHeader(quint16 sectorShift, quint32 directoryStart)
{
    // The buffer is three 512-byte blocks, 1536 bytes, zero-filled after the first eight bytes.
    // put16 stores the low byte first. The directory start is split into two 16-bit halves at 48
    // and 50, low half first, so 1000 gives E8 03 then 00 00.
    QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bytes.resize(512 * 3, '\0');
    const auto put16 = [&bytes](int at, quint16 value) {
        bytes[at] = char(value & 0xFF);
        bytes[at + 1] = char(value >> 8);
    };
    put16(28, 0xFFFE);
    put16(30, sectorShift);
    put16(32, 6);
    put16(44, 1);
    put16(48, quint16(directoryStart));
    put16(50, quint16(directoryStart >> 16));
    return bytes;
}

} // namespace

// formatSpreadsheetNumber takes a value and a number-format code and returns the text the cell
// would show. The last call passes a third argument, true, under which serial 1 is 02/01/1904
// instead of 01/01/1900.
TEST(SpreadsheetNumberFormat, ShowsNumbersAndDatesAsTheSpreadsheetDoes)
{
    struct Case
    {
        double value;
        const char *format;
        const char16_t *shown;
    };
    // Worked cases. 0.256 under 0.0% is multiplied by 100, giving 25.6%. The two trailing commas
    // in #,##0.0,, divide by 1000 twice, turning 1500000 into 1.5. The second section of the
    // parenthesised format shows -1234 with parentheses and no minus. -0.04 rounded to one decimal
    // shows 0.0 with no minus. 0 takes the third section. 0.999999 of a day is about 86399.9
    // seconds and rounds up to 00:00:00. 0.000694444 is about 60 seconds, shown as 01:00.
    const Case cases[] = {
        {2019, "General", u"2019"},
        {0.1, "General", u"0.1"},
        {-2.5, "General", u"-2.5"},
        {1234.5, "#,##0.00", u"1,234.50"},
        {0.256, "0.0%", u"25.6%"},
        {0.5, ".00", u".50"},
        {-1234, "#,##0 ;(#,##0)", u"(1,234)"},
        {-2.04, "0.0", u"-2.0"},
        {-0.04, "0.0", u"0.0"},
        {0, "0.00;-0.00;\"zéro\"", u"zéro"},
        {12345.678, "0.00E+00", u"1.23E+04"},
        {5, "\"n°\" 0", u"n° 5"},
        {1500000, "#,##0.0,,\" M\"", u"1.5 M"},
        {12.5, "[$€-40C] #,##0.00", u"€ 12.50"},
        {43531, "dd/mm/yyyy", u"07/03/2019"},
        {43531.75, "yyyy-mm-dd hh:mm", u"2019-03-07 18:00"},
        {43531.5, "d mmm yy", u"7 Mar 19"},
        {43531, "[$-409]mmmm d, yyyy", u"March 7, 2019"},
        {43531, "dddd", u"Thursday"},
        {0.5, "h:mm AM/PM", u"12:00 PM"},
        {0.000694444, "mm:ss", u"01:00"},
        {0.999999, "hh:mm:ss", u"00:00:00"},
        {1, "dd/mm/yyyy", u"01/01/1900"},
        // Values no format can show, and the extremes of the doubles.
        {std::numeric_limits<double>::infinity(), "0.00E+00", u"#NUM!"},
        {-std::numeric_limits<double>::infinity(), "#,##0.00", u"#NUM!"},
        {std::numeric_limits<double>::quiet_NaN(), "0%", u"#NUM!"},
        {1e308, "0%", u"#NUM!"},
        {5e-324, "0.00E+00", u"4.94E-324"},
        {1e20, "dd/mm/yyyy", u"1E+20"},
    };
    // The failure message names the format and value of the case that differs. 1e308 under 0% is
    // multiplied by 100, past the largest double, which gives #NUM!. 1e20 under a date format
    // comes out in scientific form instead of a date.
    for (const Case &c : cases)
        EXPECT_EQ(formatSpreadsheetNumber(c.value, QString::fromUtf8(c.format)), QString::fromUtf16(c.shown))
            << c.format << " " << c.value;
    EXPECT_EQ(formatSpreadsheetNumber(1, QStringLiteral("dd/mm/yyyy"), true), QStringLiteral("02/01/1904"));
}

// The archive stores other.xml before data.xml, so the first sheet has to be found through
// workbook.xml and its relationships, not by entry order.
TEST(SpreadsheetReader, XlsxFirstSheetUsedRangeWithSharedStringsAndStyles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("articles.xlsx"));
    writeZip(path, {{QStringLiteral("xl/worksheets/other.xml"), kXlsxOtherSheet},
                    {QStringLiteral("xl/workbook.xml"), kXlsxWorkbook},
                    {QStringLiteral("xl/_rels/workbook.xml.rels"), kXlsxRels},
                    {QStringLiteral("xl/sharedStrings.xml"), kXlsxSharedStrings},
                    {QStringLiteral("xl/styles.xml"), kXlsxStyles},
                    {QStringLiteral("xl/worksheets/data.xml"), kXlsxSheet}});
    const SpreadsheetTable table = readOrFail(path);
    EXPECT_EQ(table.columnCount, 5);
    EXPECT_EQ(table.rows, rows({{u"Titre"_qs, u"Année"_qs, u"Parution"_qs, u"Score"_qs, u"Lu"_qs},
                                {u"Cartes stratégiques"_qs, u"2019"_qs, u"07/03/2019"_qs, u"0.25"_qs, u"TRUE"_qs},
                                {u"Co-mots"_qs, u"2021.5"_qs, u"2021-12-31 18:00"_qs, QString(), QString()}}));
}

// The table declares 1024 columns and its rows end with 1020 repeated empty cells, yet the used
// range is 3 columns. Declared columns and trailing empty repeats do not widen it, and the final
// block of 1048570 empty rows adds no row.
TEST(SpreadsheetReader, OdsShowsTheDisplayedTextAndStopsAtTheUsedRange)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("articles.ods"));
    writeZip(path, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                    {QStringLiteral("content.xml"), kOdsContent}});
    const SpreadsheetTable table = readOrFail(path);
    EXPECT_EQ(table.columnCount, 3);
    // The row repeated twice gives two copies of this row. text:s c=2 gives two spaces, and each
    // separate paragraph or line-break gives a newline. The annotation's text is dropped, and the
    // currency cell shows its displayed 12,50 € rather than its office:value of 12.5. In the last
    // row, x repeats over two cells and the covered cell reads as empty.
    const QStringList article = {u"Cartes  stratégiques\nligne\nsuite"_qs, u"2019"_qs, u"12,50 €"_qs};
    EXPECT_EQ(table.rows, rows({{u"Titre"_qs, u"Année"_qs, u"Prix"_qs}, article, article,
                                {u"x"_qs, u"x"_qs, QString()}}));
}

TEST(SpreadsheetReader, XlsxFixtureWrittenAsASpreadsheetProgramDoes)
{
    // Cells are compared as displayed text, so each cell's own format decides the string, as with
    // 12.50 and 3.00 in the same column.
    const SpreadsheetTable table = readOrFail(fixturesFolder() + QStringLiteral("sources/articles.xlsx"));
    EXPECT_EQ(table.rows,
              rows({{u"Titre"_qs, u"Année"_qs, u"Score"_qs, u"Part"_qs, u"Parution"_qs, u"Modifié"_qs, u"Citations"_qs},
                    {u"Cartes stratégiques"_qs, u"2019"_qs, u"12.50"_qs, u"12.50%"_qs, u"07/03/2019"_qs, u"2019-03-08 14:30"_qs,
                     u"1,234,567"_qs},
                    {u"Co-mots"_qs, u"2021"_qs, u"3.00"_qs, u"TRUE"_qs, u"31/12/2021"_qs, QString(), u"0.1"_qs}}));
}

TEST(SpreadsheetReader, XlsFixtureMadeBySpreadsheetWriter)
{
    // A cell with an embedded newline keeps it, and an empty last cell still gives a fifth, empty
    // entry, so the row keeps its width.
    const SpreadsheetTable table = readOrFail(fixturesFolder() + QStringLiteral("sources/articles.xls"));
    EXPECT_EQ(table.columnCount, 5);
    EXPECT_EQ(table.rows,
              rows({{u"Titre"_qs, u"Année"_qs, u"Score"_qs, u"Parution"_qs, u"Résumé"_qs},
                    {u"Cartes stratégiques"_qs, u"2019"_qs, u"0.25"_qs, u"07/03/2019"_qs, u"Deux lignes\nde résumé"_qs},
                    {u"Co-mots"_qs, u"2021"_qs, u"-3.5"_qs, u"31/12/2021"_qs, QString()}}));
}

TEST(SpreadsheetReader, RefusesFilesItCannotRead)
{
    QTemporaryDir dir;
    // Writes raw bytes under a chosen name, since several cases differ only in extension or in a
    // few header bytes.
    auto file = [&dir](const char *name, const QByteArray &bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        writeWholeFile(path, bytes);
        return path;
    };
    const QString noWorkbook = dir.filePath(QStringLiteral("noworkbook.xlsx"));
    writeZip(noWorkbook, {{QStringLiteral("xl/styles.xml"), kXlsxStyles}});
    const QString noContent = dir.filePath(QStringLiteral("nocontent.ods"));
    writeZip(noContent, {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"}});
    const QString brokenXml = dir.filePath(QStringLiteral("broken.ods"));
    writeZip(brokenXml, {{QStringLiteral("content.xml"), kOdsContent.left(900)}});
    // Used ranges too large to hold: a stray cell far away, filled cells repeated to the sheet's end.
    const QString farCell = dir.filePath(QStringLiteral("farcell.xlsx"));
    // A1 and the cell on row 1048576 make the used range span down to that row, though only two
    // cells hold anything.
    writeZip(farCell, {{QStringLiteral("xl/workbook.xml"), kXlsxWorkbook}, {QStringLiteral("xl/_rels/workbook.xml.rels"), kXlsxRels},
                       {QStringLiteral("xl/worksheets/data.xml"),
                        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"1048576\">"
                        "<c r=\"XFD1048576\"><v>2</v></c></row></sheetData></worksheet>"}});
    const QString floodedOds = dir.filePath(QStringLiteral("flooded.ods"));
    // One x at the top, then 1048574 empty rows, then a row of 16384 repeated x. The used range is
    // 1 + 1048574 + 1 = 1048576 rows by 16384 columns.
    writeZip(floodedOds, {{QStringLiteral("content.xml"),
                           "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
                           "<table:table><table:table-row><table:table-cell><text:p>x</text:p></table:table-cell></table:table-row>"
                           "<table:table-row table:number-rows-repeated=\"1048574\"><table:table-cell/></table:table-row>"
                           "<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"><text:p>x</text:p>"
                           "</table:table-cell></table:table-row></table:table></office:spreadsheet></office:body></office:document-content>"}});
    // A declared entity: referenced many times it spells out gigabytes from a few bytes.
    const QByteArray entityDeclaration = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>";
    const QString entityXlsx = dir.filePath(QStringLiteral("entity.xlsx"));
    writeZip(entityXlsx, {{QStringLiteral("xl/workbook.xml"), kXlsxWorkbook}, {QStringLiteral("xl/_rels/workbook.xml.rels"), kXlsxRels},
                          {QStringLiteral("xl/sharedStrings.xml"), entityDeclaration + "<sst><si><t>&a;&a;&a;</t></si></sst>"},
                          {QStringLiteral("xl/worksheets/data.xml"), "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>"}});
    const QString entityOds = dir.filePath(QStringLiteral("entity.ods"));
    writeZip(entityOds, {{QStringLiteral("content.xml"),
                          odsContent("<table:table-row><table:table-cell><text:p>&a;&a;</text:p></table:table-cell></table:table-row>")
                              .replace("<?xml version=\"1.0\"?>", entityDeclaration)}});
    QByteArray truncatedBytes;
    {
        const QString whole = dir.filePath(QStringLiteral("whole.xlsx"));
        writeZip(whole, {{QStringLiteral("xl/workbook.xml"), kXlsxWorkbook}, {QStringLiteral("xl/worksheets/data.xml"), kXlsxSheet}});
        // Keeps the first 200 bytes of a valid archive: the start is right, but the rest,
        // including the archive's central directory at its end, is gone.
        truncatedBytes = readWholeFile(whole).left(200);
    }
    const QString cases[] = {
        dir.filePath(QStringLiteral("missing.xlsx")),
        file("garbage.xlsx", QByteArray(3000, 'z')),
        file("garbage.xls", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + QByteArray(600, '\0')),
        // Compound-file headers that do not hold together: sector size, directory beyond the end.
        file("sectors.xls", xlsHeader(30, 0)),
        file("directory.xls", xlsHeader(9, 1000)),
        file("empty.ods", QByteArray()),
        file("truncated.xlsx", truncatedBytes),
        file("table.csv", "a;b\n1;2\n"),
        noWorkbook,
        noContent,
        brokenXml,
        farCell,
        floodedOds,
        entityXlsx,
        entityOds,
    };
    // A password-protected workbook says so.
    {
        SpreadsheetTable table;
        QString error;
        // These are the same bytes as garbage.xls but named .xlsx, and here the error has to
        // mention a password.
        EXPECT_FALSE(readSpreadsheet(file("locked.xlsx", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + QByteArray(600, '\0')), table, error));
        EXPECT_TRUE(error.contains(QLatin1String("password"))) << error.toStdString();
    }
    // Each refusal must come with a message and leave rows empty, so no partly read table reaches
    // the caller.
    for (const QString &path : cases) {
        SpreadsheetTable table;
        QString error;
        EXPECT_FALSE(readSpreadsheet(path, table, error)) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
        EXPECT_TRUE(table.rows.isEmpty());
    }
}

TEST(SpreadsheetReader, DeeplyNestedTextReadsWithoutExhaustingTheStack)
{
    // 300,000 levels of nesting wrap one piece of text: in a shared string read through A1, in an
    // inline string in B1, and in nested spans of an .ods paragraph. Only the text is kept, so
    // each cell reads profond.
    constexpr int depth = 300'000;
    QTemporaryDir dir;
    const QByteArray nestedRuns = repeated("<r>", depth) + "<t>profond</t>" + repeated("</r>", depth);
    const QString xlsx = writeXlsx(dir, "nested.xlsx",
                                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                   "<c r=\"B1\" t=\"inlineStr\"><is>" + nestedRuns + "</is></c></row>",
                                   "<si>" + nestedRuns + "</si>");
    EXPECT_EQ(readOrFail(xlsx).rows, rows({{u"profond"_qs, u"profond"_qs}}));

    const QString ods = writeOds(dir, "nested.ods",
                                 "<table:table-row><table:table-cell><text:p>" + repeated("<text:span>", depth) + "profond"
                                     + repeated("</text:span>", depth) + "</text:p></table:table-cell></table:table-row>");
    EXPECT_EQ(readOrFail(ods).rows, rows({{u"profond"_qs}}));
}

TEST(SpreadsheetReader, RepetitionsAreBoundedOnceSpelledOut)
{
    QTemporaryDir dir;
    // 2 million spaces from 200 short elements: one cell longer than any cell may be.
    const QByteArray longCell = "<table:table-cell><text:p>x" + repeated("<text:s text:c=\"10000\"/>", 200)
                                + "</text:p></table:table-cell>";
    // 500,000 characters shown in 600 repeated columns: 300 million characters for the sheet.
    const QByteArray wideCell = "<table:table-cell table:number-columns-repeated=\"600\"><text:p>x"
                                + repeated("<text:s text:c=\"10000\"/>", 50) + "</text:p></table:table-cell>";
    // Besides the two .ods files, longshared.xlsx holds a single shared string of 1,000,001
    // characters used by one cell. Each file must fail with an error about characters and with
    // rows left empty.
    const QString refused[] = {
        writeOds(dir, "longcell.ods", "<table:table-row>" + longCell + "</table:table-row>"),
        writeOds(dir, "wide.ods", "<table:table-row>" + wideCell + "</table:table-row>"),
        writeXlsx(dir, "longshared.xlsx", "<row><c t=\"s\"><v>0</v></c></row>",
                  "<si><t>" + QByteArray(1'000'001, 'x') + "</t></si>"),
    };
    for (const QString &path : refused) {
        SpreadsheetTable table;
        QString error;
        EXPECT_FALSE(readSpreadsheet(path, table, error)) << path.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String("caract"))) << error.toStdString();
        EXPECT_TRUE(table.rows.isEmpty());
    }

    // Empty rows repeated to the sheet's end thousands of times over push a later row off
    // the sheet instead of wrapping it back to the top.
    const QString tail = writeOds(dir, "tail.ods",
                                  "<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell></table:table-row>"
                                      + repeated("<table:table-row table:number-rows-repeated=\"1048576\">"
                                                 "<table:table-cell table:number-columns-repeated=\"16384\"/></table:table-row>",
                                                 4096)
                                      + "<table:table-row><table:table-cell><text:p>b</text:p></table:table-cell></table:table-row>");
    EXPECT_EQ(readOrFail(tail).rows, rows({{u"a"_qs}}));
}

TEST(SpreadsheetReader, CellReferencesBeyondTheSheetAreLeftOut)
{
    // "MWLQKWY" is 2^32 + 3 in column letters: counted in 32 bits it would be column C.
    QTemporaryDir dir;
    // A1 is kept. MWLQKWY1 lies past the last column, and É1 begins with a letter outside A to Z,
    // so both cells are left out, leaving one row of one cell.
    const QString path = writeXlsx(dir, "references.xlsx",
                                   "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c>"
                                   "<c r=\"MWLQKWY1\" t=\"inlineStr\"><is><t>far</t></is></c>"
                                   "<c r=\"\u00C91\" t=\"inlineStr\"><is><t>accent</t></is></c></row>");
    EXPECT_EQ(readOrFail(path).rows, rows({{u"a"_qs}}));
}
