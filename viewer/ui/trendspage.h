// The trends page of the Viewer: the trend table of the open data set in a grid, its listing
// by type (emergent, stable, declining, fluctuating, all) with the ESV masks, the
// similar-profile search, sorting by a period, and three charts of the selected descriptors
// (trajectories, radar, bars) with their legend panels.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class UserMessages;
struct TrendChartData;
struct TrendTable;

class TrendsPage : public QWidget
{
    Q_OBJECT

public:
    explicit TrendsPage(QWidget *parent = nullptr);
    ~TrendsPage() override;

    // Reads the dynamics file (separator and significance marker from the "Viewer" settings),
    // fills the mask lists for its period count, fills the order choice with one entry per
    // period name ("corpus×field", in period order), lists every descriptor, selects them all
    // and draws the charts. Problems of the file go to `messages`; a missing file leaves the
    // page empty.
    void loadDynamics(const QString &dynamicsFileName, const QStringList &periodNames, UserMessages *messages);
    // Back to the empty page of "no data set": no table, no list, "filtrage normal" alone in
    // the order choice, empty charts.
    void clear();

    // Warnings of the page itself (missing masks); without one they go to a message box.
    void setUserMessages(UserMessages *messages);

    // "trajectoire de %s": lists all descriptors, selects `word` and scrolls it into view.
    // False when the word is not in the trend table.
    bool showTrajectoryOf(const QString &word);

    // The words of the selected descriptors, in list order.
    QStringList selectedWords() const;
    // What the three charts draw: the selected descriptors (100 at most) over the periods.
    const TrendChartData &chartData() const;
    // Number of descriptors listed in the grid.
    int listedCount() const;
    // The trend table as read (empty when none).
    const TrendTable &trendTable() const;

    // The query panel of the documents page sits at the right of the trend list while this
    // page is shown; it is visible only when the list holds at least one term.
    void placeQueryPanel(QWidget *panel);

    // Width of the trend-term panel (setting "LTWidth" of the main form).
    int termPanelWidth() const;
    void setTermPanelWidth(int width);

    // Drags of a word from the trend list and the legend panels carry it in UTF-8 under
    // "application/x-tavirene-word".
    static QString wordMimeType();

signals:
    // A legend panel was clicked: the main form offers the periods whose clusters hold `word`.
    void showMapOfWord(const QString &word);
    // The selection changed; `words` feed the word list of the query panel.
    void selectedWordsChanged(const QStringList &words);
    // A chart's copy button: the image goes through the Viewer's capture service.
    void copyImageRequested(const QImage &image);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
