// The spreadsheet wrapper the exports write their workbooks through: sheets chosen by index
// or name, cells written and read by position (rows and columns from 1) or by name
// ("Descripteurs!B3"), the used area, saving and closing. The workbook is held in memory and
// saved straight to a file: an OpenDocument spreadsheet (".ods") for the office-suite kind,
// an Office Open XML workbook (".xlsx") for the spreadsheet-application kind. No office
// program is needed or started.
//
// THojaCalc serves the clustering exports, TControleTableur the lexicon display; they differ
// only in a few texts and details (names of added sheets, failure text, overwriting on save,
// dates). Every failure throws WorkbookError with its text; callers show it and give up the
// workbook.
#pragma once

#include <QString>
#include <QVariant>
#include <stdexcept>

#include "app/workbook.h"

class WorkbookError : public std::runtime_error
{
public:
    explicit WorkbookError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The kind of workbook asked for at creation.
enum class WorkbookKind {
    Any = 1,                      // the spreadsheet application's kind
    SpreadsheetApplication = 2,   // saved as ".xlsx"
    OfficeSuite = 3,              // saved as ".ods"
};

// A sheet name as sheets may carry it: : / \ ? * [ ] " become "_", a blank name becomes "Plan"
// followed by `sheetCount`, and the name is cut to 31 characters.
QString cleanSheetName(const QString &name, int sheetCount);

// `path` with the extension of the file that SaveDocumentAs writes for it: ".ods" stays,
// ".xls" (a format no longer written) becomes ".xlsx", any other extension gets the kind's.
QString workbookFileName(const QString &path, WorkbookKind kind);

class SpreadsheetControl
{
public:
    virtual ~SpreadsheetControl();
    SpreadsheetControl(const SpreadsheetControl &) = delete;
    SpreadsheetControl &operator=(const SpreadsheetControl &) = delete;

    // The kind fixed at creation: SpreadsheetApplication or OfficeSuite.
    WorkbookKind kind() const { return m_kind; }
    bool visible() const { return m_visible; }

    // A new workbook of one sheet, the active one. No running instance is ever joined, so
    // `addSheetWhenJoining` changes nothing.
    void OpenNewDocument(bool addSheetWhenJoining = false);
    bool HasDocument() const { return m_open; }

    int CountSheets() const;
    // Adds sheets until `index` (from 1) exists, then makes it active. Below 1 it throws
    // "Can not activate sheet #" followed by the index.
    void SelectSheetByIndex(int index);
    // Makes the sheet of that name active: with `exact`, the name as written; otherwise the
    // first whose name equals it ignoring letter case. False (the active sheet unchanged)
    // when there is none.
    bool SelectSheetByName(const QString &name, bool exact = false);
    QString GetActiveSheetName() const;
    int ActiveSheetIndex() const { return m_active + 1; }
    // Throws when the cleaned name is already another sheet's.
    void RenameActiveSheet(const QString &name);
    // Adds a sheet after the last one and makes it active; with `removeOthers`, the other
    // sheets are deleted.
    void AppendSheet(const QString &name, bool removeOthers = false);
    // Deletes every sheet whose name differs from `name`; nothing when no sheet bears it.
    void RemoveOtherSheets(const QString &name, bool caseSensitive = false);
    // Empties the active sheet.
    void ClearActiveSheet();

    // The last used row and column of the active sheet; 0 when it is empty.
    int GetLastRow() const;
    int GetLastColumn() const;

    // The text the cell shows: numbers in their general form, a formula as written (the
    // workbook computes nothing).
    QString GetCellText(int row, int column) const;
    // Writes the text as a text (never turned into a number).
    void SetCellText(int row, int column, const QString &text);
    void SetCellNumber(int row, int column, double number);
    // Integers and reals as numbers, anything else as its text.
    void SetCellValue(int row, int column, const QVariant &value);
    QString GetCellFormula(int row, int column) const;
    // A text beginning with "=" is kept as a formula, any other as text.
    void SetCellFormula(int row, int column, const QString &formula);
    // A cell named as "B3", "$B$3" or "Descripteurs!B3" (a sheet name may stand in single
    // quotes). Throws "Sheet "name" not present in the document." for an unknown sheet.
    QString GetCellTextByName(const QString &range) const;
    void SetCellTextByName(const QString &range, const QString &text);
    // Column width of the active sheet in characters of the default font.
    void SetColumnWidth(int column, double characters);

    // Writes the workbook to workbookFileName(path, kind()) and records it (FileName()).
    // `asExcel97` is accepted for the callers' sake: the old binary format is not written.
    // Throws when the file exists and may not be overwritten, or cannot be written.
    bool SaveDocumentAs(const QString &path, bool asExcel97 = false);
    QString FileName() const { return m_fileName; }
    // Drops the workbook without saving it.
    void CloseDocument();

    // The workbook as it stands (for callers and tests that read it back).
    const Workbook &workbook() const { return m_workbook; }

protected:
    SpreadsheetControl(WorkbookKind kind, bool visible, QString addedSheetPrefix, bool overwrite);
    void setOverwrite(bool overwrite) { m_overwrite = overwrite; }
    const WorkbookSheet &activeSheet() const;
    WorkbookSheet &activeSheet();

private:
    void requireDocument() const;
    // The index of the sheet and the position a cell name points at.
    int sheetOfRange(const QString &range, int &row, int &column) const;
    int sheetIndex(const QString &name, Qt::CaseSensitivity sensitivity) const;

    WorkbookKind m_kind;
    bool m_visible;
    QString m_addedSheetPrefix;
    bool m_overwrite;
    bool m_open = false;
    Workbook m_workbook;
    int m_active = 0;
    QString m_fileName;
};

class THojaCalc : public SpreadsheetControl
{
public:
    // `join`: a running instance would be joined; none ever runs, so a new workbook is opened.
    explicit THojaCalc(WorkbookKind kind = WorkbookKind::Any, bool join = false, bool visible = false);
    ~THojaCalc() override;

    // Lets SaveDocumentAs replace an existing workbook. The new one is written beside it and
    // renamed over it, so a save that fails leaves the earlier workbook whole.
    void SetOverwrite(bool overwrite) { setOverwrite(overwrite); }
};

class TControleTableur : public SpreadsheetControl
{
public:
    explicit TControleTableur(WorkbookKind kind = WorkbookKind::Any, bool visible = false);
    ~TControleTableur() override;

    // Saves with the caller's choice of overwriting an existing file.
    bool SaveDocumentAs(const QString &path, bool asExcel97, bool overwrite);
    using SpreadsheetControl::SaveDocumentAs;
    // The cell's text read as a date in the user's short date format, as days since
    // 30 December 1899 (the spreadsheets' day count); 0 when the text is no date.
    double GetCellDate(int row, int column) const;
};
