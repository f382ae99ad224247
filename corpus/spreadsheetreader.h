// Reads the first sheet of a workbook (".xls", ".xlsx" or ".ods") as the rows of text that
// the spreadsheet shows, without any office suite: the cell table of the spreadsheet converter.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The used range of the first sheet: the smallest block holding every non-empty cell.
// Every row has exactly columnCount cells; row 0 holds the column headers.
struct SpreadsheetTable
{
    QList<QStringList> rows;
    int columnCount = 0;
};

// Reads `path`, chosen by its extension. Returns false with `error` set when the file cannot
// be read (missing, damaged, password-protected, unknown extension).
bool readSpreadsheet(const QString &path, SpreadsheetTable &table, QString &error);

// The sheets of a ".xlsx" or ".ods" workbook: their names in order, and sheet `sheetIndex`
// (from 0) read as readSpreadsheet reads the first.
bool readWorkbookSheetNames(const QString &path, QStringList &names, QString &error);
bool readWorkbookSheet(const QString &path, int sheetIndex, SpreadsheetTable &table, QString &error);

// True for the extensions readSpreadsheet knows (".xls", ".xlsx", ".ods", any case).
bool isSpreadsheetFile(const QString &path);

// The text a spreadsheet shows for a number under the number-format code `formatCode`
// ("General", "0.00", "#,##0", "0%", "dd/mm/yyyy hh:mm", ...). Dates and times are serial
// days counted from 1899-12-30 (from 1904-01-01 when `date1904`).
QString formatSpreadsheetNumber(double value, const QString &formatCode, bool date1904 = false);
