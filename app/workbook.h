// A workbook held in memory (sheets of cells holding numbers, texts or formulas) and its
// writers: an OpenDocument spreadsheet (".ods") or an Office Open XML workbook (".xlsx"),
// written straight to the file without any office program.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

struct WorkbookCell
{
    enum class Type { Empty, Number, Text, Formula };
    Type type = Type::Empty;
    double number = 0;
    QString text;   // the text of a Text cell, the formula (with its "=") of a Formula cell

    static WorkbookCell ofNumber(double value) { return {Type::Number, value, {}}; }
    static WorkbookCell ofText(const QString &value) { return {Type::Text, 0, value}; }
    static WorkbookCell ofFormula(const QString &formula) { return {Type::Formula, 0, formula}; }
    bool isEmpty() const { return type == Type::Empty; }
};

// One sheet: rows and columns counted from 1 as the callers count them.
class WorkbookSheet
{
public:
    explicit WorkbookSheet(const QString &name = {}) : m_name(name) {}

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    WorkbookCell cell(int row, int column) const;
    // An empty cell clears it. Rows and columns below 1 are ignored.
    void setCell(int row, int column, const WorkbookCell &cell);
    void clear();
    // The last row and column holding a cell; 0 for an empty sheet.
    int lastRow() const;
    int lastColumn() const;
    // The rows as stored: m_rows[r][c] is the cell of row r + 1, column c + 1.
    const QList<QList<WorkbookCell>> &rows() const { return m_rows; }

    // Column widths in characters of the default font; columns without a width keep the
    // program's default.
    void setColumnWidth(int column, double characters);
    const QMap<int, double> &columnWidths() const { return m_columnWidths; }

private:
    QString m_name;
    QList<QList<WorkbookCell>> m_rows;
    QMap<int, double> m_columnWidths;
};

struct Workbook
{
    QList<WorkbookSheet> sheets;
};

// A typed value as a cell: integers and reals become numbers, anything else its text
// (an invalid or empty value gives an empty cell).
WorkbookCell workbookCellOf(const QVariant &value);

// The cell reference "B3" as row 3 and column 2. False when `reference` is no reference.
bool parseCellReference(const QString &reference, int &row, int &column);
// Row 3 and column 2 as "B3".
QString cellReferenceName(int row, int column);

// Writes the workbook through a temporary file renamed into place; false with the reason in
// `error` when it cannot be written (the previous file, if any, stays as it was).
bool writeOdsWorkbook(const Workbook &workbook, const QString &path, QString &error);
bool writeXlsxWorkbook(const Workbook &workbook, const QString &path, QString &error);
