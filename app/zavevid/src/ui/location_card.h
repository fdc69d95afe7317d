#pragma once
// The "Location" fold card of a mutual friend's page: the location share tile under a summary
// of where the two stand ("Sharing", "They asked", "Asked", "Not sharing"), redrawn when the
// shares change. The tile itself lives on across redraws, so a press in it is never cut short.
#include "zavevid/src/ui/location_share_tile.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace velto {

class MutualLocations;
class VeltoFoldCard;
class VeltoFolds;

class LocationCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFoldKey = QStringLiteral("profile.member.location");

    LocationCard(VeltoFolds& folds, MutualLocations& locations, qint64 userId, QString name, QWidget* parent = nullptr);

    static QString summaryFor(bool sharing, bool theyAsked, bool asked);
    QString summary() const { return shown_; }
    LocationShareTile* tile() const { return tile_; }

private:
    void redraw();

    VeltoFolds& folds_;
    MutualLocations& locations_;
    qint64 userId_;
    QPointer<LocationShareTile> tile_;
    QPointer<VeltoFoldCard> card_;
    QString shown_;
};

}  // namespace velto
