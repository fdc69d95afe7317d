#include "zavevid/src/ui/location_card.h"

#include "account/src/services/mutual_locations.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "zavevid/src/ui/location_share_tile.h"

#include <QVBoxLayout>

namespace velto {

LocationCard::LocationCard(VeltoFolds& folds, MutualLocations& locations, qint64 userId, QString name, QWidget* parent)
    : QWidget(parent), folds_(folds), locations_(locations), userId_(userId) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tile_ = new LocationShareTile(locations_, userId_, std::move(name), this);
    connect(&locations_, &MutualLocations::changed, this, &LocationCard::redraw);
    redraw();
}

QString LocationCard::summaryFor(bool sharing, bool theyAsked, bool asked) {
    if (sharing) return QStringLiteral("Sharing");
    if (theyAsked) return QStringLiteral("They asked");
    if (asked) return QStringLiteral("Asked");
    return QStringLiteral("Not sharing");
}

// The panel keeps its summary as made, so a new one means a new card around the same tile.
void LocationCard::redraw() {
    const QString summary = summaryFor(locations_.sharing().contains(userId_), locations_.askedBy().contains(userId_),
                                       locations_.asked().contains(userId_));
    if (card_ && summary == shown_) return;
    shown_ = summary;
    if (card_) {
        tile_->setParent(this);
        card_->hide();
        card_->deleteLater();
    }
    VeltoPanelContent content{.icon = QStringLiteral("location_on"), .title = QStringLiteral("Location"),
                              .subtitle = summary, .body = tile_};
    card_ = new VeltoFoldCard(folds_, kFoldKey, content, std::nullopt, false, this);
    layout()->addWidget(card_);
    tile_->show();  // moved out of the old card, it was hidden with the move
}

}  // namespace velto
