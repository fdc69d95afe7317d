/*
 * Holds the optional place of the post being composed and runs the ways to change it: the device's
 * position, the map picker, removal and the choice of precision. The section is built from the
 * current state and does not update itself, so the owner rebuilds it on changed(). Most changes go
 * through set(), which stores and emits; here() writes the place directly because it reports the
 * end of its search in the same signal. Several steps wait for the device or the member, and the
 * place may change meanwhile, so they read place_ again after the wait.
 */
#include "broadcast/src/ui/composer_place.h"

#include "broadcast/src/ui/composer_pieces.h"
#include "broadcast/src/ui/composer_rules.h"
#include "map/src/ui/spot_picker.h"
#include "places/src/device_location.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/segmented_buttons.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

// The starting place is stored without emitting changed().
ComposerPlace::ComposerPlace(std::optional<BroadcastPlace> start, QWidget* sheet)
    : QObject(sheet), sheet_(sheet), place_(std::move(start)) {}

void ComposerPlace::set(std::optional<BroadcastPlace> place) {
    place_ = std::move(place);
    emit changed();
}

void ComposerPlace::remove() { set(std::nullopt); }

// "Add where I am", busy while the device finds its place, and "Pick a place".
QWidget* ComposerPlace::placeButtons(QWidget* section) {
    const Theme& theme = Theme::of(section);
    auto* buttons = new QWidget(section);
    auto* line = new FlowLayout(buttons, theme.metrics.spacing.s, theme.metrics.spacing.s);
    // While a search runs, the icon is left out to make room for the spinner placed over its spot,
    // and the button is disabled so that a second search cannot be started from it.
    auto* hereButton = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Add where I am"),
                                       locating_ ? QString() : QStringLiteral("my_location"), buttons);
    hereButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    hereButton->setEnabled(!locating_);
    if (locating_) {
        const int side = theme.metrics.spacing.l;
        auto* ring = new BusySpinner(side, 2, theme.scheme.primary, hereButton);
        // The button has not been laid out yet, so its height is taken from the size hint. With a
        // hint of 40 and a ring of 16, the ring sits at y = 12.
        ring->move(theme.metrics.padding.button.left(), (hereButton->sizeHint().height() - side) / 2);
    }
    connect(hereButton, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("post composer"), [this]() -> QCoro::Task<> { co_await here(); });
    });
    auto* pick = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Pick a place"),
                                 QStringLiteral("add_location"), buttons);
    pick->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(pick, &QPushButton::clicked, this, [this] { pickSpot(); });
    line->addWidget(hereButton);
    line->addWidget(pick);
    return buttons;
}

QWidget* ComposerPlace::section(QWidget* parent, std::function<bool()> beyondZavevid) {
    const Theme& theme = Theme::of(parent);
    auto* section = new QWidget(parent);
    QVBoxLayout* column = flushColumn(section, theme.metrics.spacing.s);
    // Without a place there is nothing to name or to set a precision for, so the section is just
    // the two buttons.
    if (!place_) {
        column->addWidget(placeButtons(section));
        return section;
    }
    auto* chip = new QWidget(section);
    auto* chipLine = new QHBoxLayout(chip);
    chipLine->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(chip);
    icon->setPixmap(VeltoIcons::pixmap(QStringLiteral("place"), kChipIcon, theme.scheme.primary));
    chipLine->addWidget(icon);
    // This button has no text of its own, because a QPushButton does not shorten its text with an
    // ellipsis. The ElidedLine laid out inside it shows the words instead, and the accessible name
    // supplies them to screen readers. A plain-text label leaves mouse presses unhandled, so a
    // click on the words still reaches the button.
    auto* where = new QPushButton(chip);
    where->setMinimumWidth(0);
    where->setFlat(true);
    where->setCursor(Qt::PointingHandCursor);
    where->setAccessibleName(placeChipText(*place_));
    auto* whereText = new ElidedLine(placeChipText(*place_), where);
    auto* whereLine = new QHBoxLayout(where);
    whereLine->setContentsMargins(0, 0, 0, 0);
    whereLine->addWidget(whereText);
    where->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(where, &QPushButton::clicked, this, [this] { pickSpot(); });
    chipLine->addWidget(where, 1);
    QToolButton* none = composerIconButton(QStringLiteral("close"), QStringLiteral("No location"), chip);
    connect(none, &QToolButton::clicked, this, [this] { remove(); });
    chipLine->addWidget(none);
    column->addWidget(chip);
    // Segment 1 stands for 1 km and segment 0 for 10 km; a place with any other value would show
    // as segment 0.
    auto* km = new SegmentedButtons({QStringLiteral("Area within 10 km"), QStringLiteral("Within 1 km")},
                                    place_->locationKm == 1 ? 1 : 0, section);
    km->segment(0)->setIcon(VeltoIcons::pixmap(QStringLiteral("blur_circular"), kChipIcon, theme.scheme.onSurface));
    km->segment(1)->setIcon(VeltoIcons::pixmap(QStringLiteral("my_location"), kChipIcon, theme.scheme.onSurface));
    connect(km, &SegmentedButtons::selectedChanged, this, [this, km, beyondZavevid](int index) {
        // The segments show the place's precision; a change waits for setKm.
        km->setSelected(place_ && place_->locationKm == 1 ? 1 : 0);
        // The audience is asked for at the moment of the click, so a change made since the section
        // was built counts. The call comes last because it can emit changed(), upon which the
        // owner may replace this section.
        setKm(index == 1 ? 1 : 10, beyondZavevid());
    });
    column->addWidget(km);
    return section;
}

QCoro::Task<> ComposerPlace::here() {
    // changed() is emitted once here, so that a rebuilt section shows the spinner, and once at the
    // end for the result.
    locating_ = true;
    emit changed();
    try {
        auto locating = guarded(this, DeviceLocation::current());
        const LocationFix fix = co_await locating;
        // The device gives only coordinates, so a name from an earlier pick is dropped. The
        // precision is read after the wait: a place at 1 km stays at 1 km, and with no place, or
        // one removed during the search, it is 10.
        place_ = BroadcastPlace{fix.latitude, fix.longitude, std::nullopt, place_ ? place_->locationKm : 10};
    } catch (const LocationProblem& problem) {
        NotificationBar::show(sheet_, problem.message);
    } catch (const std::exception& error) {
        NotificationBar::show(sheet_, QStringLiteral("Could not find where you are: ") + QString::fromUtf8(error.what()));
    }
    // Both handlers above lead here, so a failed search also frees the button. The flag is cleared
    // before the signal, since listeners build the section from it.
    locating_ = false;
    emit changed();
}

void ComposerPlace::pickSpot() {
    std::optional<MapSpot> start;
    // The picker opens at the present place, with an empty string standing for a missing name. The
    // way back below turns an empty name into no name again.
    if (place_) start = MapSpot{place_->latitude, place_->longitude, place_->place.value_or(QString())};
    startOwnedTask(this, QStringLiteral("post composer"), [this, start]() -> QCoro::Task<> {
        auto picking = guarded(this, pickMapSpot(sheet_, start));
        const std::optional<MapSpot> spot = co_await picking;
        // No spot means that nothing was chosen, and the present place stays. Otherwise the new
        // spot takes over the precision of the place as it is after the wait, or 10 if there is
        // none.
        if (!spot) co_return;
        set(BroadcastPlace{spot->latitude, spot->longitude,
                           spot->name.isEmpty() ? std::nullopt : std::optional<QString>(spot->name),
                           place_ ? place_->locationKm : 10});
    });
}

void ComposerPlace::setKm(int km, bool beyondZavevid) {
    // Choosing the precision already in force does nothing, so it neither asks nor emits
    // changed().
    if (!place_ || place_->locationKm == km) return;
    // Going from 1 to 10 km never asks, as it shows less. Going from 10 to 1 asks only if
    // beyondZavevid is true.
    if (km == 10 || !beyondZavevid) {
        set(place_->withKm(km));
        return;
    }
    startOwnedTask(this, QStringLiteral("post composer"), [this, km]() -> QCoro::Task<> {
        auto asking = guarded(this, veltoConfirm(sheet_, QStringLiteral("Show it within 1 km?"),
                                                 {.words = QStringLiteral("Strangers could find where you live or work. "
                                                                          "10 km is safer."),
                                                  .icon = QStringLiteral("warning"),
                                                  .cancelLabel = QStringLiteral("Keep 10 km"),
                                                  .confirmLabel = QStringLiteral("Use 1 km"),
                                                  .destructive = true}));
        const bool sure = co_await asking;
        // The place may have been removed while the question was open, so it is tested again
        // before withKm() uses it. A refusal leaves the place at its old precision.
        if (!sure || !place_) co_return;
        set(place_->withKm(km));
    });
}

}  // namespace velto
