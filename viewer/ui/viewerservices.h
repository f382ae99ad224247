// Services every Viewer window shares: copying a picture to the clipboard (and to
// "Graphic.png" in the project folder), the short flash notice, and dragging a word to the
// query panel.
#pragma once

#include <QImage>
#include <QString>

class QMimeData;
class QWidget;

// The MIME type of a dragged word; the data is the word in UTF-8.
QString wordMimeType();
QMimeData *wordMimeData(const QString &word);
// Starts dragging `word` from `source` (returns when the drag ends).
void startWordDrag(QWidget *source, const QString &word);

// A borderless, always-on-top notice in the middle of the screen, white bold text on blue,
// hidden again after 640 ms. The text goes through the translation table.
void showFlashNotice(const QString &text);
constexpr int kFlashNoticeMs = 640;
// The notice window (hidden when no notice shows); null before the first notice.
QWidget *flashNoticeWindow();

// Puts `image` on the clipboard, saves it as "Graphic.png" in `folderRoot` (replacing any
// earlier one) and flashes "copié !". False when the file could not be written.
bool copyImageToClipboard(const QImage &image, const QString &folderRoot);
// "Graphic.png" in `folderRoot`.
QString capturedImageFile(const QString &folderRoot);
