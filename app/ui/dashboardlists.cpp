// The dashboard's file lists of the state page: filling them from the working project's folders
// and finding the files behind their entries.
#include <QApplication>
#include <QLocale>
#include <QTreeWidget>

#include "app/dashboard.h"
#include "app/ui/formprojet.h"
#include "app/vxglobal.h"

namespace {

// Language flag 1 gives English short dates and times; any other value gives French.
QString timeStampText(const QDateTime &stamp)
{
    const QLocale locale(languageFlag() == 1 ? QLocale::English : QLocale::French);
    return locale.toString(stamp, QLocale::ShortFormat);
}

} // namespace

void TFormProjet::fillFileList(FileList list, const QList<FileEntry> &entries)
{
    QTreeWidget *tree = m_fileLists[list];
    // A refresh after a module wrote its files keeps the user's place in the list.
    const QStringList selected = selectedFiles(list);
    const QString current = tree->currentItem() ? tree->currentItem()->text(0) : QString();
    tree->clear();
    for (const FileEntry &entry : entries) {
        // Columns are name, time stamp and size, with the size right-aligned.
        auto *item = new QTreeWidgetItem(tree, {entry.name, timeStampText(entry.timeStamp), fileSizeText(entry.size)});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // The count column is filled only when the tree has a fourth column and the count is not
        // negative; otherwise it stays empty.
        if (tree->columnCount() > 3 && entry.count >= 0) {
            item->setText(3, formatText(QStringLiteral("%.0n"), {entry.count}));
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setToolTip(0, folderOf(list) + entry.name);
        if (entry.name == current)
            tree->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        item->setSelected(selected.contains(entry.name));
    }
}

// Both lists are derived from the same XML listing, so refreshXmlCorpora reads the folder only
// once.
void TFormProjet::fillDerivedLists(const QList<FileEntry> &xmlCorpora)
{
    fillFileList(AnnotableCorpora, listAnnotableCorpora(*m_working, xmlCorpora));
    fillFileList(AnnotatedCorpora, listAnnotatedCorpora(*m_working, xmlCorpora));
}

// Does nothing without a working project. A ListingError restores the cursor and is reported;
// lists filled before the error keep their new contents.
void TFormProjet::refreshGuarded(const std::function<void()> &refresh)
{
    if (!m_working)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        refresh();
    } catch (const ListingError &error) {
        QApplication::restoreOverrideCursor();
        fail(error.message());
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TFormProjet::refreshSources()
{
    refreshGuarded([this] {
        fillFileList(TextSources, listTextSources(*m_working));
        fillFileList(SpreadsheetSources, listSpreadsheetSources(*m_working));
        fillFileList(PdfSources, listPdfSources(*m_working));
    });
}

void TFormProjet::refreshXmlCorpora()
{
    // The corpora to annotate and the annotated corpora are drawn from the XML corpora.
    refreshGuarded([this] {
        const QList<FileEntry> xml = listXmlCorpora(*m_working);
        fillFileList(XmlCorpora, xml);
        fillDerivedLists(xml);
    });
}

void TFormProjet::refreshAnnotableCorpora()
{
    // No XML listing is at hand here, so the XML folder is listed again to derive this list.
    refreshGuarded([this] { fillFileList(AnnotableCorpora, listAnnotableCorpora(*m_working, listXmlCorpora(*m_working))); });
}

void TFormProjet::refreshAnnotatedCorpora()
{
    refreshGuarded([this] { fillFileList(AnnotatedCorpora, listAnnotatedCorpora(*m_working, listXmlCorpora(*m_working))); });
}

void TFormProjet::refreshResults()
{
    refreshGuarded([this] {
        fillFileList(ViewerDataSets, listViewerDataSets(*m_working));
        fillFileList(GraphFiles, listGraphFiles(*m_working));
    });
}

// Returns an empty string without a working project, so entryPath then gives the bare file name.
// The default branch covers the viewer data sets and graph files.
QString TFormProjet::folderOf(FileList list) const
{
    if (!m_working)
        return QString();
    switch (list) {
    case TextSources:
    case SpreadsheetSources:
    case PdfSources:
        return m_working->folderCorpusSource;
    case XmlCorpora:
    case AnnotableCorpora:
    case AnnotatedCorpora:
        return m_working->folderCorpusXML;
    default:
        return m_working->folderClustering;
    }
}

QString TFormProjet::entryPath(FileList list, const QString &fileName) const
{
    // Plain concatenation with no separator added, so the folder string serves as a prefix.
    return folderOf(list) + fileName;
}

QStringList TFormProjet::selectedFiles(FileList list) const
{
    QStringList files;
    // Names come from column 0, in the order selectedItems() returns them.
    for (const QTreeWidgetItem *item : m_fileLists[list]->selectedItems())
        files << item->text(0);
    return files;
}
