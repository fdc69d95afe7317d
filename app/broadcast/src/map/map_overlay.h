#pragma once
// The Map tab's overlay pieces: its raised cards and small lines, the panel that searches places
// by name, and the list of what the map shows with a switch per pin.
#include "broadcast/src/map/friends_map_data.h"
#include "places/src/place_search.h"

#include <QList>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QToolButton;

namespace velto::friendsmap {

// A raised card of the overlay: the surface colour at that opacity, with those corners.
QFrame* overlayCard(QWidget* parent, double opacity, int radius);
QLabel* smallText(const QString& text, QWidget* parent, bool muted = false);
QToolButton* iconButton(const QString& icon, const QString& tip, const QColor& colour, QWidget* parent);
// A group's heading in the list: its icon and words in the group's colour.
QWidget* heading(const QString& icon, const QColor& colour, const QString& text, QWidget* parent);

// "Search the map for “text”", busy while a search runs, then the places found for that text
// (`found`, when the last search was for it), each a way to go there.
struct PlaceSearchShown {
    QString text;
    bool searching = false;
    const std::vector<FoundPlace>* found = nullptr;
};
QWidget* placeSearchPanel(QWidget* parent, const PlaceSearchShown& shown, const std::function<void()>& search,
                          const std::function<void(const FoundPlace&)>& goTo);

// What the map shows, as rows grouped into live shares and posts, each with its switch and a way
// to it on the map, under an "All" switch.
class MapResultList : public QWidget {
    Q_OBJECT
public:
    MapResultList(const std::vector<LiveEntry>& live, const QList<Broadcast>& posts, const QSet<QString>& hidden,
                  const MapNames& names, QWidget* parent);

signals:
    void pinsHidden(const QStringList& pinIds, bool hide);
    void showAsked(const QString& pinId, QPointF point);

private:
    // One row: who, the badge of its kind, its words and where it is.
    struct Row {
        QString id;
        qint64 userId = 0;
        QString badge;
        QColor colour;
        QString title;
        QString subtitle;
        QPointF point;
    };
    QWidget* allSwitch(const QStringList& ids, const QSet<QString>& hidden);
    QWidget* row(QWidget* rows, const Row& shown, const MapNames& names, bool on);
    static std::vector<Row> liveRows(const std::vector<LiveEntry>& live, const MapNames& names);
    static std::vector<Row> postRows(const QList<Broadcast>& posts, const MapNames& names);
};

}  // namespace velto::friendsmap
