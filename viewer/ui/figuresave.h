// Saving a figure of a Viewer window as a file: the dialog of the choices (file, format and,
// for an image, its resolution) and the save, which paints the figure again with the code
// that drew it on the screen.
#pragma once

#include <QDialog>
#include <QString>

#include "viewer/figurefile.h"

class QComboBox;
class QGraphicsView;
class QLabel;
class QLineEdit;

class FigureSaveDialog : public QDialog
{
    Q_OBJECT

public:
    // `figureSize` (screen pixels) gives the image sizes shown beside the resolutions.
    FigureSaveDialog(const QString &suggestedFile, QSize figureSize, QWidget *parent = nullptr);

    QString fileName() const;
    FigureFormat format() const;
    int dpi() const;   // of a PNG image
    // Chooses one of the offered resolutions (screen, 300 or 600 dpi); another is ignored.
    void setResolution(int dpi);

private:
    void formatChanged();
    void browse();
    void updatePixelSize();

    QSize m_figureSize;
    QLineEdit *m_file = nullptr;
    QComboBox *m_format = nullptr;
    QComboBox *m_resolution = nullptr;
    QLabel *m_pixels = nullptr;
};

// The folder the dialog offers first (the open project's); each save remembers its own.
void setFigureFolder(const QString &folder);

// Asks where and how to save the figure and writes it; a failure is reported in a message
// box. `baseName` (made safe for a file name) names the file offered, in the folder, format and
// resolution of the last save. True when written.
bool saveFigureFromWindow(QWidget *parent, const Figure &figure, const QString &baseName);

// What a chart view shows (its scene, axes and texts), as a figure of the view's size.
Figure chartViewFigure(QGraphicsView *view, const QString &title);
