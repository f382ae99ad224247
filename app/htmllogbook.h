// HTML logbooks of a project's Log/ folder: a one-run report replaced at every run, and a
// history logbook that adds a collapsible entry at the top of its page at every run.
#pragma once

#include <QString>
#include <memory>

#include "app/fileutil.h"

// One self-contained page (UTF-8 with byte-order mark). The page replaces the previous file
// when the report is closed or destroyed; until then the old file stays intact, and it stays
// when the page cannot be written whole (a full disk). When the file cannot be created the
// report is skipped silently.
class THTMLSimpleReport
{
public:
    THTMLSimpleReport(const QString &fileName, const QString &language, const QString &title);
    ~THTMLSimpleReport();
    THTMLSimpleReport(const THTMLSimpleReport &) = delete;
    THTMLSimpleReport &operator=(const THTMLSimpleReport &) = delete;

    // Appends `text` as given (callers write their own markup).
    void Out(const QString &text);
    // Writes the page end and puts the file in place; the destructor does it when not done.
    void close();
    bool isOpen() const { return m_file != nullptr; }

private:
    void write(const QString &text);
    std::unique_ptr<AtomicFileWriter> m_file;
};

// A history logbook. The entry is collected in memory; the whole page is rewritten once when
// the logbook is closed or destroyed: the new entry first, then at most maximumEntries - 1
// old ones (all when maximumEntries is 0).
class THTMLLogbook
{
public:
    THTMLLogbook(const QString &fileName, const QString &title, const QString &heading,
                 const QString &scriptFile, const QString &cssFile, int maximumEntries,
                 const QString &language);
    ~THTMLLogbook();
    THTMLLogbook(const THTMLLogbook &) = delete;
    THTMLLogbook &operator=(const THTMLLogbook &) = delete;

    void add(const QString &text);
    // Writes the page; false when it could not be written. The destructor calls it when not done.
    bool close();

private:
    QString m_fileName;
    QString m_title;
    QString m_heading;
    QString m_scriptFile;   // kept for callers; the page does not use it
    QString m_cssFile;
    int m_maximumEntries;
    QString m_language;
    QString m_entry;
    bool m_closed = false;
};

// Pieces of report text: "<p>text</p>" (text as given, HTML allowed) and a numbered list of
// plain items, escaped.
QString htmlParagraph(const QString &text);
QString htmlNumberedList(const QStringList &items);

// The support files of the HTML reports, in copy order.
QStringList reportSupportFileNames();   // animatedcollapse.js, jquery.min.js, styles.css, toggle.png
// Copies the support files from the per-user folder into `folder`, replacing existing copies.
// A failed copy is not reported.
void copyReportSupportFiles(const QString &folder);
