// What stands above or around the kit's pages: the pinned chips with a panel open and a status
// pill, the recording pill and stop button, the unseen-chats button, the map buttons and the
// terms and privacy links.
#include "gallery.h"
#include "platform/src/preferences.h"
#include "toolkit/src/theme.h"
#include "ui/src/bars/pinned_chips.h"
#include "ui/src/bars/recording_indicators.h"
#include "ui/src/bars/velto_status_pills.h"
#include "ui/src/dialogs/velto_legal.h"
#include "ui/src/open_in_maps.h"
#include "ui/src/unread_filter.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

using namespace velto;

namespace {

QWidget* pagePlaceholder(QWidget* parent) {
    auto* page = new QLabel("The page under the chips", parent);
    page->setAlignment(Qt::AlignCenter);
    Theme::of(parent).text.bodyLarge.withColour(Theme::of(parent).scheme.onSurface).applyTo(page);
    return page;
}

QWidget* chips(QWidget* host) {
    // The page is built once for each look, four times in a full run, while the pill list outlasts
    // every build. The notifier is therefore static, and the check below keeps the pill from being
    // added again. Nothing here removes the pill, so it is still registered for pages drawn later
    // in the same run.
    static auto* offline = new ValueNotifier<bool>(true);
    if (!VeltoStatusPills::has("appear_offline.everyone"))
        VeltoStatusPills::add({.id = "appear_offline.everyone",
                               .listenable = offline,
                               .isOn = [] { return true; },
                               .icon = "visibility_off",
                               .label = [](QWidget*) { return QString("You appear offline to everyone"); },
                               .colour = QColor(0xFF455A64),
                               .turnOffLabel = "Appear online",
                               .turnOff = [](QWidget*) -> QCoro::Task<> { co_return; },
                               .onBadge = true});
    // Static for the same reason: each rebuilt bar gets a source pointing to this one object,
    // which no page deletes.
    static auto* requests = new Listenable;
    PinnedChipSource friendRequests{requests, [](QWidget*) -> std::optional<PinnedChip> {
                                        return PinnedChip{.icon = "person_add",
                                                          .label = "2 friend requests",
                                                          .semanticsLabel = "2 friend requests",
                                                          .colour = QColor(0xFF43A047),
                                                          .ink = Qt::white,
                                                          .panel = [](QWidget* parent) {
                                                              auto* panel = new QLabel("Ada Lovelace and Alan Turing want to be friends.", parent);
                                                              // Wrapping lets the sentence fit the 360-pixel look
                                                              // instead of asking for its full length on one line.
                                                              panel->setWordWrap(true);
                                                              panel->setContentsMargins(16, 12, 16, 12);
                                                              return panel;
                                                          }};
                                    }};
    auto* bar = new PinnedChips({friendRequests}, pagePlaceholder(host), true, host);
    return bar;
}

void openFirstChip(QWidget* page) {
    // The cast is unchecked, so this function may only be paired with a page whose builder returns
    // a PinnedChips, as chips does.
    auto* bar = static_cast<PinnedChips*>(page);
    // Calling front() on an empty list is undefined, so a bar without chips is left as it is.
    if (bar->chips().empty()) return;
    QWidget* main = bar->chips().front()->mainPart();
    // Only the release is sent, at a point just inside the chip's main part. The button state is
    // NoButton because after a release no button is held down. The event can live on the stack, as
    // sendEvent delivers it before returning; the gallery then runs the event loop and fits the
    // page again, so the opened panel is in the picture.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), main->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(main, &release);
}

QWidget* around(QWidget* host) {
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto* pills = new QHBoxLayout;
    // One long and one short time, with the flag both ways: 754 s is 12 min 34 s, against 7 s in
    // the next pill.
    pills->addWidget(new RecordingPill(true, std::chrono::seconds(754), page));
    pills->addWidget(new RecordingPill(false, std::chrono::seconds(7), page));
    pills->addStretch();
    column->addLayout(pills);
    column->addWidget(new ReactionStopButton(true, [] {}, std::nullopt, page));
    // Both objects last for the whole run, so tearing down one look's page cannot take the filter
    // away, and the button of the next look gets the same filter with whatever state it holds.
    static auto* prefs = new Preferences(QString());
    static auto* filter = new UnreadFilter(*prefs);
    auto* unread = new QHBoxLayout;
    unread->addWidget(new UnreadFilterButton(12, *filter, []() -> QCoro::Task<> { co_return; }, "Mark every chat as seen", page));
    auto* badge = new VeltoStatusBadge(new QLabel("Me", nullptr), page);
    unread->addWidget(badge);
    unread->addStretch();
    column->addLayout(unread);
    column->addWidget(new MapsButtons(48.137, 11.575, page));
    column->addWidget(new VeltoAgreeLine("signing up", page));
    column->addWidget(new VeltoLegalLinks(page));
    // Takes up the height left over in the 720-pixel page, so the rows stay together at the top.
    column->addStretch();
    return page;
}

}  // namespace

// The initialiser runs before main asks for the packages and only stores the functions; no widget
// may be made this early, as there is no QApplication yet. The pages are drawn in the order
// listed, so the pill added by chips is already registered when around is built.
[[maybe_unused]] const bool kitAroundPages = gallery::addPages("kit-around", {
    {"pinned-chips", chips, gallery::windowHeight, openFirstChip},
    {"indicators-and-links", around, gallery::windowHeight},
});
