/*
 * Emulates a spreadsheet automation interface on a workbook held in memory. SpreadsheetControl
 * keeps a Workbook, the index of its active sheet and an open flag. Cell, sheet and width calls
 * work on the active sheet, or on a sheet named in a "Sheet!A1" reference. SaveDocumentAs writes
 * ODS or XLSX according to the name chosen by workbookFileName. Every call after CloseDocument
 * throws WorkbookError, except CountSheets, which returns 0. THojaCalc and TControleTableur differ
 * only in the prefix of added sheets and in whether saving may replace an existing file.
 */
#include "app/hojacalc.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>

#include "app/vxglobal.h"

namespace {

const QString kNoDocument = QStringLiteral("No program loaded for the new document.");

// The text a spreadsheet shows for a number in the general format.
QString generalNumberText(double value)
{
    // Up to 15 significant digits without trailing zeros: 2.5 gives "2.5" and 1.0/3 gives
    // "0.333333333333333".
    return QString::number(value, 'g', 15);
}

} // namespace

QString cleanSheetName(const QString &name, int sheetCount)
{
    QString clean = name;
    for (QChar &c : clean)
        if (QStringView(u":/\\?*[]\"").contains(c))
            c = u'_';
    if (clean.trimmed().isEmpty())
        clean = QStringLiteral("Plan") + QString::number(sheetCount);
    return clean.left(31);
}

QString workbookFileName(const QString &path, WorkbookKind kind)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // For example, "x.xls" gives "x.xlsx", while "data.csv" gives "data.csv.ods" for OfficeSuite
    // and "data.csv.xlsx" otherwise.
    if (suffix == u"ods" || suffix == u"xlsx")
        return path;
    if (suffix == u"xls")
        return path + u'x';
    return path + (kind == WorkbookKind::OfficeSuite ? QStringLiteral(".ods") : QStringLiteral(".xlsx"));
}

// Every kind other than OfficeSuite is stored as SpreadsheetApplication. The constructor opens a
// new document, so a fresh control holds one sheet, its prefix followed by "1".
SpreadsheetControl::SpreadsheetControl(WorkbookKind kind, bool visible, QString addedSheetPrefix, bool overwrite)
    : m_kind(kind == WorkbookKind::OfficeSuite ? WorkbookKind::OfficeSuite : WorkbookKind::SpreadsheetApplication),
      m_visible(visible), m_addedSheetPrefix(std::move(addedSheetPrefix)), m_overwrite(overwrite)
{
    OpenNewDocument();
}

SpreadsheetControl::~SpreadsheetControl() = default;

// Drops the current workbook entirely and starts again with a single sheet, which becomes the
// active one.
void SpreadsheetControl::OpenNewDocument(bool)
{
    m_workbook = Workbook();
    m_workbook.sheets << WorkbookSheet(m_addedSheetPrefix + QStringLiteral("1"));
    m_active = 0;
    m_open = true;
}

void SpreadsheetControl::requireDocument() const
{
    // m_open is false only after CloseDocument, so this check is what makes a closed control
    // throw.
    if (!m_open)
        throw WorkbookError(kNoDocument);
}

const WorkbookSheet &SpreadsheetControl::activeSheet() const
{
    requireDocument();
    return m_workbook.sheets[m_active];
}

WorkbookSheet &SpreadsheetControl::activeSheet()
{
    requireDocument();
    return m_workbook.sheets[m_active];
}

int SpreadsheetControl::CountSheets() const
{
    return m_open ? int(m_workbook.sheets.size()) : 0;
}

void SpreadsheetControl::SelectSheetByIndex(int index)
{
    requireDocument();
    // The index is 1-based. An index past the end adds sheets until it exists.
    if (index < 1)
        throw WorkbookError(QStringLiteral("Can not activate sheet #") + QString::number(index));
    while (m_workbook.sheets.size() < index) {
        // The next free number, should a sheet already bear the obvious one.
        int number = int(m_workbook.sheets.size()) + 1;
        // For example, with sheets "New sheet 3" and "B", selecting sheet 3 tries number 3, finds
        // it taken regardless of letter case, and adds "New sheet 4".
        while (sheetIndex(m_addedSheetPrefix + QString::number(number), Qt::CaseInsensitive) >= 0)
            ++number;
        m_workbook.sheets << WorkbookSheet(m_addedSheetPrefix + QString::number(number));
    }
    // m_active is 0-based.
    m_active = index - 1;
}

int SpreadsheetControl::sheetIndex(const QString &name, Qt::CaseSensitivity sensitivity) const
{
    for (int i = 0; i < m_workbook.sheets.size(); ++i)
        if (m_workbook.sheets[i].name().compare(name, sensitivity) == 0)
            return i;
    return -1;
}

bool SpreadsheetControl::SelectSheetByName(const QString &name, bool exact)
{
    requireDocument();
    const int index = sheetIndex(name, exact ? Qt::CaseSensitive : Qt::CaseInsensitive);
    if (index < 0)
        return false;
    m_active = index;
    return true;
}

QString SpreadsheetControl::GetActiveSheetName() const
{
    return activeSheet().name();
}

void SpreadsheetControl::RenameActiveSheet(const QString &name)
{
    const QString clean = cleanSheetName(name, CountSheets());
    const int other = sheetIndex(clean, Qt::CaseInsensitive);
    // Two sheets of one workbook never share a name, whatever the letter case.
    if (other >= 0 && other != m_active)
        throw WorkbookError(translateFormat(QStringLiteral("Le classeur a déjà une feuille nommée %s."), clean));
    activeSheet().setName(clean);
}

void SpreadsheetControl::AppendSheet(const QString &name, bool removeOthers)
{
    requireDocument();
    const QString clean = cleanSheetName(name, CountSheets());
    // When removeOthers is set the check is skipped, since the new sheet replaces all the others.
    if (sheetIndex(clean, Qt::CaseInsensitive) >= 0 && !removeOthers)
        throw WorkbookError(translateFormat(QStringLiteral("Le classeur a déjà une feuille nommée %s."), clean));
    if (removeOthers) {
        m_workbook.sheets = {WorkbookSheet(clean)};
        m_active = 0;
        return;
    }
    m_workbook.sheets << WorkbookSheet(clean);
    m_active = int(m_workbook.sheets.size()) - 1;
}

void SpreadsheetControl::RemoveOtherSheets(const QString &name, bool caseSensitive)
{
    requireDocument();
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int kept = sheetIndex(name, sensitivity);
    // A workbook keeps at least one sheet.
    if (kept < 0)
        return;
    m_workbook.sheets = {m_workbook.sheets[kept]};
    m_active = 0;
}

void SpreadsheetControl::ClearActiveSheet()
{
    activeSheet().clear();
}

int SpreadsheetControl::GetLastRow() const
{
    return activeSheet().lastRow();
}

int SpreadsheetControl::GetLastColumn() const
{
    return activeSheet().lastColumn();
}

QString SpreadsheetControl::GetCellText(int row, int column) const
{
    const WorkbookCell cell = activeSheet().cell(row, column);
    // A number cell is shown in general format; any other cell type returns its stored text.
    return cell.type == WorkbookCell::Type::Number ? generalNumberText(cell.number) : cell.text;
}

void SpreadsheetControl::SetCellText(int row, int column, const QString &text)
{
    // Empty text empties the cell instead of storing an empty string.
    activeSheet().setCell(row, column, text.isEmpty() ? WorkbookCell() : WorkbookCell::ofText(text));
}

void SpreadsheetControl::SetCellNumber(int row, int column, double number)
{
    activeSheet().setCell(row, column, WorkbookCell::ofNumber(number));
}

void SpreadsheetControl::SetCellValue(int row, int column, const QVariant &value)
{
    activeSheet().setCell(row, column, workbookCellOf(value));
}

QString SpreadsheetControl::GetCellFormula(int row, int column) const
{
    return GetCellText(row, column);
}

void SpreadsheetControl::SetCellFormula(int row, int column, const QString &formula)
{
    // A lone "=" or text without a leading "=" is stored as plain text.
    if (formula.startsWith(u'=') && formula.size() > 1)
        activeSheet().setCell(row, column, WorkbookCell::ofFormula(formula));
    else
        SetCellText(row, column, formula);
}

int SpreadsheetControl::sheetOfRange(const QString &range, int &row, int &column) const
{
    requireDocument();
    // Cut at the last "!", so a "!" inside a quoted sheet name stays part of the name. For
    // example, 'It''s'!B2 names the sheet It's.
    const qsizetype bang = range.lastIndexOf(u'!');
    QString sheetName = bang >= 0 ? range.left(bang).trimmed() : QString();
    if (sheetName.size() >= 2 && sheetName.startsWith(u'\'') && sheetName.endsWith(u'\''))
        sheetName = sheetName.mid(1, sheetName.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    const QString reference = range.mid(bang + 1);
    if (!parseCellReference(reference, row, column))
        throw WorkbookError(translateFormat(QStringLiteral("Référence de cellule invalide : %s"), range));
    // A reference without a sheet name refers to the active sheet.
    if (bang < 0)
        return m_active;
    const int index = sheetIndex(sheetName, Qt::CaseInsensitive);
    if (index < 0)
        throw WorkbookError(QStringLiteral("Sheet \"") + sheetName + QStringLiteral("\" not present in the document."));
    return index;
}

QString SpreadsheetControl::GetCellTextByName(const QString &range) const
{
    int row = 0, column = 0;
    const int sheet = sheetOfRange(range, row, column);
    const WorkbookCell cell = m_workbook.sheets[sheet].cell(row, column);
    return cell.type == WorkbookCell::Type::Number ? generalNumberText(cell.number) : cell.text;
}

void SpreadsheetControl::SetCellTextByName(const QString &range, const QString &text)
{
    int row = 0, column = 0;
    const int sheet = sheetOfRange(range, row, column);
    m_workbook.sheets[sheet].setCell(row, column, text.isEmpty() ? WorkbookCell() : WorkbookCell::ofText(text));
}

void SpreadsheetControl::SetColumnWidth(int column, double characters)
{
    activeSheet().setColumnWidth(column, characters);
}

bool SpreadsheetControl::SaveDocumentAs(const QString &path, bool)
{
    requireDocument();
    // After this call the suffix is always ods or xlsx, and that suffix selects the writer. The
    // second argument is ignored.
    const QString fileName = workbookFileName(path, m_kind);
    if (!m_overwrite && QFileInfo::exists(fileName))
        throw WorkbookError(translateFormat(QStringLiteral("Le fichier %s existe déjà."), fileName));
    QString error;
    const bool written = QFileInfo(fileName).suffix().toLower() == u"ods" ? writeOdsWorkbook(m_workbook, fileName, error)
                                                                          : writeXlsxWorkbook(m_workbook, fileName, error);
    if (!written)
        throw WorkbookError(translateFormat(QStringLiteral("Je ne peux pas créer le fichier %s : %s"), fileName, error));
    // The name is recorded only after a successful write. A failure throws instead of returning
    // false.
    m_fileName = fileName;
    return true;
}

void SpreadsheetControl::CloseDocument()
{
    m_workbook = Workbook();
    m_active = 0;
    m_open = false;
}

// The second flag is ignored. Added sheets are named "New sheet N", and saving never replaces an
// existing file.
THojaCalc::THojaCalc(WorkbookKind kind, bool, bool visible)
    : SpreadsheetControl(kind, visible, QStringLiteral("New sheet "), false)
{
}

THojaCalc::~THojaCalc()
{
    CloseDocument();
}

TControleTableur::TControleTableur(WorkbookKind kind, bool visible)
    : SpreadsheetControl(kind, visible, QStringLiteral("Nueva hoja "), true)
{
}

TControleTableur::~TControleTableur()
{
    CloseDocument();
}

bool TControleTableur::SaveDocumentAs(const QString &path, bool asExcel97, bool overwrite)
{
    // The overwrite choice set here remains in effect for later saves.
    setOverwrite(overwrite);
    return SpreadsheetControl::SaveDocumentAs(path, asExcel97);
}

double TControleTableur::GetCellDate(int row, int column) const
{
    // Text is parsed with the locale's short date format. The result is the day number from 30
    // December 1899, so 1 January 1900 gives 2. Text that is not a date gives 0.
    const QDate date = QLocale().toDate(GetCellText(row, column).trimmed(), QLocale::ShortFormat);
    return date.isValid() ? double(QDate(1899, 12, 30).daysTo(date)) : 0.0;
}
