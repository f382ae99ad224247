#include "viewer/ui/trendspage.h"

#include "viewer/dynamicsfile.h"

struct TrendsPage::Private
{
    TrendTable table;
};

TrendsPage::TrendsPage(QWidget *parent) : QWidget(parent), d(std::make_unique<Private>()) {}

TrendsPage::~TrendsPage() = default;

void TrendsPage::loadDynamics(const QString &, const QStringList &, UserMessages *) {}
void TrendsPage::clear() { d->table = TrendTable(); }
void TrendsPage::setUserMessages(UserMessages *) {}
bool TrendsPage::showTrajectoryOf(const QString &) { return false; }
QStringList TrendsPage::selectedWords() const { return {}; }
int TrendsPage::listedCount() const { return 0; }
const TrendTable &TrendsPage::trendTable() const { return d->table; }
void TrendsPage::placeQueryPanel(QWidget *) {}
int TrendsPage::termPanelWidth() const { return 0; }
void TrendsPage::setTermPanelWidth(int) {}
QString TrendsPage::wordMimeType() { return QStringLiteral("application/x-tavirene-word"); }
