#include "chat_advanced/src/addons/ui/live_location_pace_card.h"

#include "chat_advanced/src/location/live_location_pace.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/chip.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/rebuild.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

const QString kHow = QStringLiteral(
    "How often your phone sends where you are while you share your live location. By speed sends every minute while "
    "you are still, every 30 seconds walking, every 15 on a bicycle and every 10 driving. More often uses more "
    "battery. For every chat.");

QWidget* build(QWidget* parent, LiveLocationPace& pace, VeltoFolds& folds) {
    const Theme& theme = Theme::of(parent);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.m);
    auto* how = new QLabel(kHow, body);
    how->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(how);
    column->addWidget(how);
    auto* chips = new QWidget(body);
    auto* flow = new FlowLayout(chips, theme.metrics.spacing.s, theme.metrics.spacing.s);
    flow->setContentsMargins(0, 0, 0, 0);
    std::vector<std::optional<std::chrono::seconds>> paces{std::nullopt};
    for (const std::chrono::seconds every : LiveLocationPace::allowed()) paces.emplace_back(every);
    for (const std::optional<std::chrono::seconds>& every : paces) {
        auto* chip = new Chip(LiveLocationPace::words(every), true, chips);
        chip->setAccessibleName(LiveLocationPace::words(every));
        chip->setSelected(pace.every() == every);
        QObject::connect(chip, &Chip::tapped, chip, [&pace, every] { pace.choose(every); });
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    holderLayout->addWidget(new VeltoFoldCard(folds, liveLocationPaceFold,
                                              {.icon = QStringLiteral("share_location"),
                                               .title = QStringLiteral("Live location updates"),
                                               .subtitle = LiveLocationPace::words(pace.every()),
                                               .body = body},
                                              std::nullopt, false, parent));
    return holder;
}

}  // namespace

QWidget* liveLocationPaceCard(QWidget* parent, const QString&) {
    return liveLocationPaceCard(parent, LiveLocationPace::instance(), VeltoFolds::instance());
}

QWidget* liveLocationPaceCard(QWidget* parent, LiveLocationPace& pace, VeltoFolds& folds) {
    auto* card = new QWidget(parent);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* rebuild = new Rebuild(&pace, [card, &pace, &folds](QWidget*) { return build(card, pace, folds); }, nullptr, card);
    layout->addWidget(rebuild);
    return card;
}

}  // namespace velto
