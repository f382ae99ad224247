/*
 * Saves a figure as PNG, SVG or PDF. saveFigureFromWindow suggests a file in the remembered folder
 * with the last format's suffix. It then runs FigureSaveDialog until a file is written or the
 * dialog is cancelled. After a successful write it stores the folder, format and PNG resolution in
 * function-local statics for the next save. The dialog keeps the file name's suffix in step with
 * the chosen format, enables the resolution only for PNG and shows the pixel size derived from the
 * figure's screen size.
 */
#include "viewer/ui/figuresave.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include "app/vxglobal.h"
#include "process/clusteringexport.h"
#include "viewer/ui/viewerservices.h"

namespace {

// A function-local static shared by every save in the process. While empty, saves start in the
// home folder.
QString &figureFolder()
{
    static QString folder;
    return folder;
}

// The choices of the last save, offered again: figures for one paper share them.
struct LastChoice
{
    FigureFormat format = FigureFormat::Png;
    // The resolution of the last PNG save; saves to vector formats leave it unchanged.
    int dpi = kScreenDpi;
};

LastChoice &lastChoice()
{
    static LastChoice choice;
    return choice;
}

// The first entry is the screen resolution, matching the first item of the resolution box.
constexpr int kResolutions[] = { kScreenDpi, 300, 600 };

} // namespace

FigureSaveDialog::FigureSaveDialog(const QString &suggestedFile, QSize figureSize, QWidget *parent)
    : QDialog(parent), m_figureSize(figureSize)
{
    setObjectName(QStringLiteral("FigureSaveDialog"));
    setWindowTitle(translateText(QStringLiteral("Enregistrer la figure")));

    m_file = new QLineEdit(suggestedFile);
    m_file->setObjectName(QStringLiteral("file"));
    m_file->setMinimumWidth(360);
    auto *browse = new QToolButton;
    browse->setObjectName(QStringLiteral("browse"));
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(translateText(QStringLiteral("Choisir le fichier")));
    connect(browse, &QToolButton::clicked, this, &FigureSaveDialog::browse);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);

    m_format = new QComboBox;
    m_format->setObjectName(QStringLiteral("format"));
    m_format->addItem(translateText(QStringLiteral("PNG (image)")), int(FigureFormat::Png));
    m_format->addItem(translateText(QStringLiteral("SVG (dessin vectoriel)")), int(FigureFormat::Svg));
    m_format->addItem(translateText(QStringLiteral("PDF (dessin vectoriel)")), int(FigureFormat::Pdf));
    // The format is preselected from the suggested file's suffix; a name whose format
    // figureFormatOfFile does not recognise falls back to PNG.
    m_format->setCurrentIndex(m_format->findData(int(figureFormatOfFile(suggestedFile).value_or(FigureFormat::Png))));

    m_resolution = new QComboBox;
    m_resolution->setObjectName(QStringLiteral("resolution"));
    m_resolution->addItem(translateText(QStringLiteral("écran")), kResolutions[0]);
    for (int dpi : { kResolutions[1], kResolutions[2] })
        m_resolution->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
    m_resolution->setToolTip(translateText(QStringLiteral("la résolution ne vaut que pour une image PNG")));
    m_pixels = new QLabel;
    m_pixels->setObjectName(QStringLiteral("pixels"));
    auto *resolutionRow = new QHBoxLayout;
    resolutionRow->addWidget(m_resolution);
    resolutionRow->addWidget(m_pixels, 1);

    auto *buttons = new QDialogButtonBox;
    QPushButton *save = buttons->addButton(translateText(QStringLiteral("Enregistrer")), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("save"));
    save->setDefault(true);
    buttons->addButton(translateText(QStringLiteral("Annuler")), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout(this);
    form->addRow(translateText(QStringLiteral("Fichier")), fileRow);
    form->addRow(translateText(QStringLiteral("Format")), m_format);
    form->addRow(translateText(QStringLiteral("Résolution")), resolutionRow);
    form->addRow(buttons);

    // These are connected after the boxes are filled, so setting their first items fires nothing.
    // formatChanged is then called once by hand to sync the name, the resolution state and the
    // pixel label.
    connect(m_format, &QComboBox::currentIndexChanged, this, &FigureSaveDialog::formatChanged);
    connect(m_resolution, &QComboBox::currentIndexChanged, this, &FigureSaveDialog::updatePixelSize);
    formatChanged();
}

QString FigureSaveDialog::fileName() const
{
    // Surrounding spaces are dropped, so a name of only spaces reads as empty.
    return m_file->text().trimmed();
}

FigureFormat FigureSaveDialog::format() const
{
    // Each format item stores its enum value as an int.
    return FigureFormat(m_format->currentData().toInt());
}

void FigureSaveDialog::setResolution(int dpi)
{
    // findData gives -1 for a resolution not offered, and the current choice then stays.
    const int index = m_resolution->findData(dpi);
    if (index >= 0)
        m_resolution->setCurrentIndex(index);
}

int FigureSaveDialog::dpi() const
{
    // Vector formats report the screen resolution, since the resolution box applies only to PNG.
    return format() == FigureFormat::Png ? m_resolution->currentData().toInt() : kScreenDpi;
}

void FigureSaveDialog::formatChanged()
{
    // The file name follows the format, so that the suffix always says what the file holds.
    const QString name = fileName();
    // An empty name is left empty, so no bare suffix appears.
    if (!name.isEmpty()) {
        const QFileInfo file(name);
        // A known figure suffix is stripped before the new one is added; any other name is kept
        // whole. For example, "fig.png" switched to SVG gives path "." and base "fig", so "./fig"
        // is cleaned to "fig" and becomes "fig.svg", while "report" becomes "report.svg".
        const QString base = figureFormatOfFile(name) ? file.path() + QLatin1Char('/') + file.completeBaseName() : name;
        m_file->setText(QDir::toNativeSeparators(QDir::cleanPath(base)) + QLatin1Char('.') + figureSuffix(format()));
    }
    m_resolution->setEnabled(format() == FigureFormat::Png);
    updatePixelSize();
}

void FigureSaveDialog::updatePixelSize()
{
    // For vector formats the label is emptied, since their pixel size does not apply.
    const QSize pixels = figurePixelSize(m_figureSize, dpi());
    m_pixels->setText(format() == FigureFormat::Png
                          ? translateFormat(QStringLiteral("%d x %d pixels"), pixels.width(), pixels.height())
                          : QString());
}

void FigureSaveDialog::browse()
{
    // The file dialog offers only the current format's suffix.
    const QString filter = QStringLiteral("%1 (*.%2)").arg(m_format->currentText(), figureSuffix(format()));
    const QString chosen = QFileDialog::getSaveFileName(this, windowTitle(), fileName(), filter);
    if (!chosen.isEmpty()) {
        // formatChanged then applies the selected format's suffix to the chosen name.
        m_file->setText(QDir::toNativeSeparators(chosen));
        formatChanged();
    }
}

void setFigureFolder(const QString &folder)
{
    figureFolder() = folder;
}

bool saveFigureFromWindow(QWidget *parent, const Figure &figure, const QString &baseName)
{
    // Falls back to the home folder until a save or setFigureFolder sets one.
    const QString folder = figureFolder().isEmpty() ? QDir::homePath() : figureFolder();
    const QString suggested = QDir(folder).filePath(safeProjectName(baseName) + QLatin1Char('.') + figureSuffix(lastChoice().format));
    FigureSaveDialog dialog(QDir::toNativeSeparators(suggested), figure.size, parent);
    dialog.setResolution(lastChoice().dpi);
    // An empty name, a refused overwrite or a failed write shows the same dialog again with its
    // entries kept; only Cancel leaves, returning false.
    while (dialog.exec() == QDialog::Accepted) {
        QString file = QDir::fromNativeSeparators(dialog.fileName());
        if (file.isEmpty())
            continue;
        // The suffix says what the file holds, whatever was typed.
        if (figureFormatOfFile(file) != dialog.format())
            file += QLatin1Char('.') + figureSuffix(dialog.format());
        if (QFileInfo::exists(file)
            && QMessageBox::question(parent, dialog.windowTitle(),
                                     translateFormat(QStringLiteral("Le fichier %s existe déjà. Le remplacer ?"),
                                                     QDir::toNativeSeparators(file)))
                   != QMessageBox::Yes)
            continue;
        QString error;
        if (!writeFigureFile(file, dialog.format(), dialog.dpi(), figure, &error)) {
            QMessageBox::warning(parent, dialog.windowTitle(),
                                 translateFormat(QStringLiteral("Impossible d'enregistrer %s : %s"),
                                                 QDir::toNativeSeparators(file), error));
            continue;
        }
        // Stored only after a successful write, as an absolute path.
        figureFolder() = QFileInfo(file).absolutePath();
        // Only a PNG save changes the remembered resolution; a vector save keeps the previous PNG
        // resolution.
        lastChoice() = { dialog.format(), dialog.format() == FigureFormat::Png ? dialog.dpi() : lastChoice().dpi };
        // The notice is shown only once the file is written.
        showFlashNotice(QStringLiteral("enregistré !"));
        return true;
    }
    return false;
}

Figure chartViewFigure(QGraphicsView *view, const QString &title)
{
    // The figure takes the viewport's size rather than the whole widget's, so frames and scroll
    // bars are left out.
    const QSize size = view->viewport()->size();
    return { size,
             [view](QPainter &painter, QSize area) {
                 // render scales the viewport's rectangle into the requested area. The lambda
                 // keeps the raw view pointer, so the view must outlive the figure.
                 view->render(&painter, QRectF(QPointF(0, 0), QSizeF(area)), view->viewport()->rect());
             },
             title };
}
