// Workbooks written without an office program: what the wrapper does with sheets and cells,
// and the ".ods" and ".xlsx" files read back by the project's own spreadsheet reader (and,
// where it is installed, converted by an office suite) with the same sheets, cells and types.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QScopeGuard>
#include <sys/stat.h>
#include <zip.h>

#include "app/hojacalc.h"
#include "corpus/spreadsheetreader.h"

namespace {

// Gives an empty array when the file cannot be opened, so the caller's assertion can show the
// converter's log.
QByteArray readWholeFileOrEmpty(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads one member of a zip archive by name with libzip; an archive that cannot be opened or a
// missing member gives an empty array.
QByteArray zipMember(const QString &path, const char *name)
{
    int errorCode = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &errorCode);
    if (!archive)
        return {};
    QByteArray content;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0) {
        // The buffer is sized from the member's uncompressed size before zip_fread fills it.
        content.resize(qsizetype(stat.size));
        zip_file_t *file = zip_fopen(archive, name, 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
    }
    // The archive was opened read-only, so it is discarded without writing anything back.
    zip_discard(archive);
    return content;
}

// "A1" -> whether the file stores that cell of the sheet as a number, for every valued cell
// of sheet `sheetIndex` (from 0): the value type of an ".ods" cell, the type of an ".xlsx" one.
QMap<QString, bool> storedAsNumber(const QString &path, int sheetIndex)
{
    QMap<QString, bool> numbers;
    if (path.endsWith(QStringLiteral(".xlsx"))) {
        // Worksheet parts are numbered from 1, hence sheetIndex + 1.
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetIndex + 1);
        QXmlStreamReader xml(zipMember(path, part.toUtf8().constData()));
        // Each "c" element is a cell whose r attribute is its reference; a cell with no t
        // attribute holds a number in this format.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"c")
                numbers.insert(xml.attributes().value(QLatin1String("r")).toString(),
                               xml.attributes().value(QLatin1String("t")).isEmpty());
        return numbers;
    }
    // In an ".ods" file every sheet is in content.xml, so sheets, rows and columns are found by
    // counting elements.
    QXmlStreamReader xml(zipMember(path, "content.xml"));
    // table starts at -1 so that the first table element makes it 0; row counts from 1 and column
    // from 0.
    int table = -1, row = 0, column = 0;
    while (!xml.atEnd()) {
        const auto type = xml.readNext();
        if (type != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"table") {
            ++table;
            row = 0;
        } else if (xml.name() == u"table-row") {
            ++row;
            column = 0;
        } else if (xml.name() == u"table-cell" && table == sheetIndex) {
            const auto attributes = xml.attributes();
            // An absent repeat attribute reads as 0, and qMax makes each cell element take at
            // least one column.
            const int repeated = qMax(1, attributes.value(QLatin1String("table:number-columns-repeated")).toInt());
            const auto valueType = attributes.value(QLatin1String("office:value-type"));
            // Cells without a value type are empty and are left out, so callers pass a default to
            // value().
            if (!valueType.isEmpty())
                numbers.insert(cellReferenceName(row, column + 1), valueType == u"float");
            column += repeated;
        }
    }
    return numbers;
}

// The texts a cell may hold that the file formats store in their own ways.
const QStringList kAwkwardTexts = {
    QStringLiteral("  deux espaces devant"),
    QStringLiteral("fin d'espaces  "),
    QStringLiteral("a   b"),
    QStringLiteral("ligne 1\nligne 2"),
    QStringLiteral("col\tonne"),
    QStringLiteral("<&> \"guillemets\" 'apostrophes'"),
    QStringLiteral("Étude × fréquence ; œuvre"),
    QStringLiteral("0042"),   // digits kept as a text
};

// Runs each test for both workbook kinds, each with a temporary folder of its own.
class WorkbookFiles : public ::testing::TestWithParam<WorkbookKind>
{
protected:
    // Four named sheets as the clustering export makes them, the first with a header row,
    // numbers (integers, reals, negatives) and awkward texts, the third left empty.
    QString writeSample(const QString &baseName)
    {
        // Selecting sheet 4 first creates sheets up to 4, so the four renames below have sheets to
        // act on.
        THojaCalc calc(GetParam());
        calc.SelectSheetByIndex(4);
        const QStringList names = {QStringLiteral("Descripteurs"), QStringLiteral("Paires"), QStringLiteral("Clusters"),
                                   QStringLiteral("Tendances")};
        for (int i = 0; i < names.size(); ++i) {
            calc.SelectSheetByIndex(i + 1);
            calc.RenameActiveSheet(names[i]);
        }
        // The lower-case name still finds "Descripteurs", as sheet names are matched without
        // regard to case by default.
        calc.SelectSheetByName(QStringLiteral("descripteurs"));
        // Cell positions are given as row then column, both from 1.
        calc.SetCellText(1, 1, QStringLiteral("Freq"));
        calc.SetCellText(1, 2, QStringLiteral("Texte"));
        calc.SetCellText(1, 3, QStringLiteral("PM"));
        for (int i = 0; i < kAwkwardTexts.size(); ++i) {
            // Integers go through SetCellValue and reals through SetCellNumber, so both number
            // paths are written; the PM column runs 0, -0.125, -0.25 and so on.
            calc.SetCellValue(i + 2, 1, QVariant(qint64(1000 - i)));
            calc.SetCellText(i + 2, 2, kAwkwardTexts[i]);
            calc.SetCellNumber(i + 2, 3, -0.125 * i);
        }
        calc.SetColumnWidth(2, 30);
        calc.SelectSheetByName(QStringLiteral("Tendances"));
        // A bare reference writes to the active sheet, here "Tendances".
        calc.SetCellTextByName(QStringLiteral("B3"), QStringLiteral("seule"));
        // A sheet-qualified reference writes to another sheet without changing the active one.
        calc.SetCellTextByName(QStringLiteral("Paires!A1"), QStringLiteral("ND1"));
        // FileName gives the path actually written, which gains the extension of the written
        // format.
        EXPECT_TRUE(calc.SaveDocumentAs(m_dir.filePath(baseName)));
        return calc.FileName();
    }

    QTemporaryDir m_dir;
};

TEST_P(WorkbookFiles, ReadBackWithTheSameSheetsCellsAndTypes)
{
    const QString path = writeSample(QStringLiteral("classeur"));
    EXPECT_EQ(path, m_dir.filePath(GetParam() == WorkbookKind::OfficeSuite ? QStringLiteral("classeur.ods")
                                                                             : QStringLiteral("classeur.xlsx")));
    QStringList names;
    QString error;
    ASSERT_TRUE(readWorkbookSheetNames(path, names, error)) << error.toStdString();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Descripteurs"), QStringLiteral("Paires"), QStringLiteral("Clusters"),
                                  QStringLiteral("Tendances")}));

    SpreadsheetTable table;
    ASSERT_TRUE(readWorkbookSheet(path, 0, table, error)) << error.toStdString();
    // A header row plus one row for each awkward text.
    ASSERT_EQ(table.rows.size(), kAwkwardTexts.size() + 1);
    EXPECT_EQ(table.rows[0], (QStringList{QStringLiteral("Freq"), QStringLiteral("Texte"), QStringLiteral("PM")}));
    for (int i = 0; i < kAwkwardTexts.size(); ++i) {
        // Integers read back as plain digits with no decimal part.
        EXPECT_EQ(table.rows[i + 1][0], QString::number(1000 - i));
        EXPECT_EQ(table.rows[i + 1][1], kAwkwardTexts[i]) << i;
        EXPECT_EQ(table.rows[i + 1][2], QString::number(-0.125 * i)) << i;
    }
    const QMap<QString, bool> numbers = storedAsNumber(path, 0);
    // The default of true makes a missing A1 fail the check, so the header must be stored as text.
    EXPECT_FALSE(numbers.value(QStringLiteral("A1"), true));
    for (int row = 2; row <= kAwkwardTexts.size() + 1; ++row) {
        EXPECT_TRUE(numbers.value(cellReferenceName(row, 1))) << row;
        // The texts, "0042" among them, must be stored as texts and not turned into numbers.
        EXPECT_FALSE(numbers.value(cellReferenceName(row, 2), true)) << row;
        EXPECT_TRUE(numbers.value(cellReferenceName(row, 3))) << row;
    }

    ASSERT_TRUE(readWorkbookSheet(path, 1, table, error));
    // Paires holds only the A1 written through the qualified reference.
    EXPECT_EQ(table.rows, QList<QStringList>{{QStringLiteral("ND1")}});
    ASSERT_TRUE(readWorkbookSheet(path, 2, table, error));
    // The sheet left empty reads back with no rows.
    EXPECT_TRUE(table.rows.isEmpty());
    ASSERT_TRUE(readWorkbookSheet(path, 3, table, error));
    EXPECT_EQ(table.rows, QList<QStringList>{{QStringLiteral("seule")}});   // the used range: B3 alone
}

TEST_P(WorkbookFiles, OfficeSuiteConvertsEverySheet)
{
    // The check needs LibreOffice's soffice on the PATH and is skipped without it.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        GTEST_SKIP() << "soffice not found: install libreoffice-calc-nogui (scripts/debian-packages.txt) to run this check";
    const QString path = writeSample(QStringLiteral("classeur"));
    const QString out = m_dir.filePath(QStringLiteral("csv"));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Comma-separated, quoted, UTF-8, every text cell quoted (numbers stay bare), all sheets.
    process.start(office, {QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,false,false,false,-1"),
                           QStringLiteral("--outdir"), out, path});
    // Waits up to 120000 ms, two minutes, for the conversion.
    ASSERT_TRUE(process.waitForFinished(120000)) << "soffice did not finish";
    // The merged output is kept to show when the expected file is missing.
    const QByteArray log = process.readAll();
    const QString base = QFileInfo(path).completeBaseName();
    // Converting every sheet gives one file per sheet, named after the workbook and the sheet.
    const QByteArray first = readWholeFileOrEmpty(out + u'/' + base + QStringLiteral("-Descripteurs.csv"));
    ASSERT_FALSE(first.isEmpty()) << log.toStdString();
    const QList<QByteArray> lines = first.split('\n');
    EXPECT_EQ(lines[0].trimmed(), QByteArray("\"Freq\",\"Texte\",\"PM\""));
    // The first PM value is -0.125 × 0 and appears as 0; the leading spaces of the text survive
    // inside the quotes.
    EXPECT_EQ(lines[1].trimmed(), QByteArray("1000,\"  deux espaces devant\",0"));
    EXPECT_EQ(lines[2].trimmed(), QByteArray("999,\"fin d'espaces  \",-0.125"));
    EXPECT_TRUE(first.contains("\"Étude × fréquence ; œuvre\"")) << first.toStdString();
    EXPECT_TRUE(first.contains("\"0042\"")) << first.toStdString();
    // The export starts at A1, so B3 alone gives two rows holding only a comma before the row with
    // the text.
    EXPECT_EQ(readWholeFileOrEmpty(out + u'/' + base + QStringLiteral("-Tendances.csv")).trimmed(), QByteArray(",\n,\n,\"seule\""))
        << "B3 alone";
}

// The kinds are named "ods" and "xlsx" in the test names.
INSTANTIATE_TEST_SUITE_P(Kinds, WorkbookFiles, ::testing::Values(WorkbookKind::OfficeSuite, WorkbookKind::SpreadsheetApplication),
                         [](const auto &info) {
                             return std::string(info.param == WorkbookKind::OfficeSuite ? "ods" : "xlsx");
                         });

TEST(WorkbookFile, OdsStartsWithItsStoredMediaTypeAndHasAManifest)
{
    QTemporaryDir dir;
    THojaCalc calc(WorkbookKind::OfficeSuite);
    calc.SetCellText(1, 1, QStringLiteral("x"));
    calc.SaveDocumentAs(dir.filePath(QStringLiteral("a.ods")));
    int errorCode = 0;
    zip_t *archive = zip_open(QFile::encodeName(dir.filePath(QStringLiteral("a.ods"))).constData(), ZIP_RDONLY, &errorCode);
    ASSERT_NE(archive, nullptr);
    zip_stat_t stat;
    // Index 0 is the first entry of the archive.
    ASSERT_EQ(zip_stat_index(archive, 0, 0, &stat), 0);
    EXPECT_STREQ(stat.name, "mimetype");
    // Stored without compression, so the media type can be read as raw bytes from the start of the
    // file.
    EXPECT_EQ(stat.comp_method, ZIP_CM_STORE);
    zip_discard(archive);
    QFile file(dir.filePath(QStringLiteral("a.ods")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A zip local header has 30 fixed bytes, followed here by the 8-byte name "mimetype" and the
    // 46-byte media type; reading them as one run assumes no extra field after the name.
    EXPECT_EQ(file.read(30 + 8 + 46).mid(30), QByteArray("mimetypeapplication/vnd.oasis.opendocument.spreadsheet"));
    const QByteArray manifest = zipMember(dir.filePath(QStringLiteral("a.ods")), "META-INF/manifest.xml");
    EXPECT_TRUE(manifest.contains("manifest:full-path=\"content.xml\"")) << manifest.toStdString();
}

// "/", ":", "[", "]", "*", "?", "\" and '"' each become "_", names are cut to 31 characters, a
// blank name becomes "Plan1", and accented letters are kept.
TEST(SheetNames, CleanedAndCut)
{
    const struct
    {
        QString given;
        QString expected;
    } cases[] = {
        {QStringLiteral("a/b:c"), QStringLiteral("a_b_c")},
        {QStringLiteral("[x]*?\\\"y\""), QStringLiteral("_x_____y_")},
        {QString(40, u'n'), QString(31, u'n')},
        {QStringLiteral("   "), QStringLiteral("Plan1")},
        {QStringLiteral("Étude 2019"), QStringLiteral("Étude 2019")},
    };
    for (const auto &c : cases) {
        THojaCalc calc(WorkbookKind::OfficeSuite);
        calc.RenameActiveSheet(c.given);
        EXPECT_EQ(calc.GetActiveSheetName(), c.expected) << c.given.toStdString();
    }
}

TEST(SpreadsheetControl, AddsSheetsUpToTheIndexAndFindsThemByName)
{
    // A new THojaCalc has one sheet, and added sheets are named "New sheet N".
    THojaCalc calc;
    ASSERT_EQ(calc.CountSheets(), 1);
    calc.SelectSheetByIndex(4);
    EXPECT_EQ(calc.CountSheets(), 4);
    EXPECT_EQ(calc.GetActiveSheetName(), QStringLiteral("New sheet 4"));
    TControleTableur tableur;
    // A TControleTableur names its added sheets "Nueva hoja N".
    tableur.SelectSheetByIndex(2);
    EXPECT_EQ(tableur.GetActiveSheetName(), QStringLiteral("Nueva hoja 2"));

    try {
        // Sheet indices start at 1, so 0 throws.
        calc.SelectSheetByIndex(0);
        FAIL() << "sheet 0 selected";
    } catch (const WorkbookError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Can not activate sheet #0"));
    }
    calc.SelectSheetByIndex(2);
    calc.RenameActiveSheet(QStringLiteral("Paires"));
    calc.SelectSheetByIndex(1);
    // With true the name must match in case as well; a failed search returns false and leaves the
    // active sheet as it was.
    EXPECT_FALSE(calc.SelectSheetByName(QStringLiteral("paires"), true));
    EXPECT_EQ(calc.ActiveSheetIndex(), 1);
    // By default the name is matched without regard to case.
    EXPECT_TRUE(calc.SelectSheetByName(QStringLiteral("PAIRES")));
    EXPECT_EQ(calc.ActiveSheetIndex(), 2);
    // Two sheets never share a name.
    calc.SelectSheetByIndex(3);
    // Uniqueness ignores case, so "paires" clashes with "Paires" and the rename throws.
    EXPECT_THROW(calc.RenameActiveSheet(QStringLiteral("paires")), WorkbookError);

    // With true the new sheet replaces all the others, leaving one.
    calc.AppendSheet(QStringLiteral("Seule"), true);
    EXPECT_EQ(calc.CountSheets(), 1);
    calc.AppendSheet(QStringLiteral("Autre"));
    calc.AppendSheet(QStringLiteral("Troisième"));
    // With true the name must match in case, so "AUTRE" matches no sheet and none is removed.
    calc.RemoveOtherSheets(QStringLiteral("AUTRE"), true);
    EXPECT_EQ(calc.CountSheets(), 3) << "no sheet bears the name in that case";
    // Without regard to case "AUTRE" finds "Autre", and every other sheet goes.
    calc.RemoveOtherSheets(QStringLiteral("AUTRE"), false);
    EXPECT_EQ(calc.CountSheets(), 1);
    EXPECT_EQ(calc.GetActiveSheetName(), QStringLiteral("Autre"));
}

TEST(SpreadsheetControl, CellsByPositionAndByName)
{
    TControleTableur calc(WorkbookKind::OfficeSuite);
    calc.RenameActiveSheet(QStringLiteral("Descripteurs"));
    // An empty sheet has no used row, so the last row is 0.
    EXPECT_EQ(calc.GetLastRow(), 0);
    // The sheet-qualified name B3 is row 3, column 2.
    calc.SetCellTextByName(QStringLiteral("Descripteurs!B3"), QStringLiteral("réseau"));
    calc.SetCellNumber(5, 2, 2.5);
    // The formula is stored as written, and reading the cell gives its text back.
    calc.SetCellFormula(6, 2, QStringLiteral("=B5*2"));
    EXPECT_EQ(calc.GetCellText(3, 2), QStringLiteral("réseau"));
    // An absolute reference like $B$5 is accepted.
    EXPECT_EQ(calc.GetCellTextByName(QStringLiteral("$B$5")), QStringLiteral("2.5"));
    // A quoted sheet name is accepted as well.
    EXPECT_EQ(calc.GetCellTextByName(QStringLiteral("'Descripteurs'!B6")), QStringLiteral("=B5*2"));
    EXPECT_EQ(calc.GetLastRow(), 6);
    EXPECT_EQ(calc.GetLastColumn(), 2);
    try {
        // A reference to a sheet not in the workbook throws with the sheet's name in the message.
        calc.GetCellTextByName(QStringLiteral("Paires!A1"));
        FAIL() << "unknown sheet read";
    } catch (const WorkbookError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Sheet \"Paires\" not present in the document."));
    }
    calc.SetCellText(6, 2, QString());
    calc.SetCellText(5, 2, QString());
    // With B5 and B6 emptied, the used area ends at B3, so the last row falls back to 3.
    EXPECT_EQ(calc.GetLastRow(), 3) << "emptied cells leave the used area";
    // A date written as text in the current locale's short format is read back as a day count from
    // the epoch the expectation uses; a text that is not a date gives 0.
    calc.SetCellText(1, 1, QLocale().toString(QDate(2019, 3, 14), QLocale::ShortFormat));
    EXPECT_EQ(calc.GetCellDate(1, 1), double(QDate(1899, 12, 30).daysTo(QDate(2019, 3, 14))));
    EXPECT_EQ(calc.GetCellDate(3, 2), 0.0);
}

TEST(SpreadsheetControl, SavesUnderTheWrittenFormatsNameAndOverwritesOnlyWhenAllowed)
{
    QTemporaryDir dir;
    const struct
    {
        WorkbookKind kind;
        QString given;
        QString written;
    } cases[] = {
        {WorkbookKind::SpreadsheetApplication, QStringLiteral("C:/x/y.xls"), QStringLiteral("C:/x/y.xlsx")},
        {WorkbookKind::OfficeSuite, QStringLiteral("db.ods"), QStringLiteral("db.ods")},
        {WorkbookKind::OfficeSuite, QStringLiteral("db.xlsx"), QStringLiteral("db.xlsx")},
        {WorkbookKind::OfficeSuite, QStringLiteral("db"), QStringLiteral("db.ods")},
        {WorkbookKind::Any, QStringLiteral("db.txt"), QStringLiteral("db.txt.xlsx")},
    };
    // The application kind turns ".xls" into ".xlsx"; the office-suite kind keeps ".ods" or
    // ".xlsx" and adds ".ods" when there is no extension; Any adds ".xlsx" to an unknown one.
    for (const auto &c : cases)
        EXPECT_EQ(workbookFileName(c.given, c.kind), c.written) << c.given.toStdString();

    const QString path = dir.filePath(QStringLiteral("t.ods"));
    // Fixes the process umask so that the read-by-others check does not depend on the environment;
    // the guard puts the old mask back.
    const mode_t mask = ::umask(022);
    const auto restoreMask = qScopeGuard([mask] { ::umask(mask); });
    {
        THojaCalc calc(WorkbookKind::OfficeSuite);
        calc.SetCellText(1, 1, QStringLiteral("un"));
        EXPECT_TRUE(calc.SaveDocumentAs(path));
        calc.SetCellText(1, 1, QStringLiteral("deux"));
        // THojaCalc refuses to replace an existing file and throws.
        EXPECT_THROW(calc.SaveDocumentAs(path), WorkbookError);
    }
    TControleTableur tableur(WorkbookKind::OfficeSuite);
    tableur.SetCellText(1, 1, QStringLiteral("trois"));
    // With its third argument false, TControleTableur also refuses to replace the file; with it
    // true the file is replaced.
    EXPECT_THROW(tableur.SaveDocumentAs(path, false, false), WorkbookError);
    EXPECT_TRUE(tableur.SaveDocumentAs(path, false, true));
    SpreadsheetTable table;
    QString error;
    ASSERT_TRUE(readSpreadsheet(path, table, error));
    EXPECT_EQ(table.rows, QList<QStringList>{{QStringLiteral("trois")}});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("t.ods")})
        << "no temporary file left";
    // Readable by others as any new file, not private to its owner as a temporary file is.
    EXPECT_TRUE(QFileInfo(path).permissions().testFlag(QFileDevice::ReadOther));

    tableur.CloseDocument();
    EXPECT_FALSE(tableur.HasDocument());
    // After CloseDocument there is no document, so writing a cell throws.
    EXPECT_THROW(tableur.SetCellText(1, 1, QStringLiteral("x")), WorkbookError);
}

} // namespace
