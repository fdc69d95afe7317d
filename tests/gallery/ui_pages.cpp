// The kit's own elements, each kind on a page of samples.
#include "gallery.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/live_updated_text.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/controls/pop_button.h"
#include "ui/src/controls/text_size_card.h"
#include "ui/src/controls/velto_badge.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_composer_icons.h"
#include "ui/src/controls/velto_fold_arrow.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/controls/velto_loading.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/controls/velto_no_zavevid_yet.h"
#include "ui/src/controls/velto_pulse.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/controls/velto_status_tile.h"
#include "ui/src/controls/velto_tool_button.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_colours.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace velto;

namespace {

// A page of samples, one under another. Samples are made with the page as their parent, so
// they read the page's theme.
class SamplesPage : public QWidget {
public:
    // Passing `this` to the layout installs it on the page, so column_ needs no delete of its own.
    // The page in turn belongs to `host` and goes when the host does.
    explicit SamplesPage(QWidget* host) : QWidget(host), column_(new QVBoxLayout(this)) {
        column_->setContentsMargins(16, 16, 16, 16);
        column_->setSpacing(12);
    }
    // Looked up from this page on each call and not kept, so the page must exist before a sample's
    // colours can be taken from it.
    const Theme& theme() const { return Theme::of(this); }
    template <typename W>
    W* add(W* sample, Qt::Alignment alignment = {}) {
        // With the default empty alignment a sample fills the width of the column; with one set,
        // it keeps the width it asks for. The stretch of 0 leaves spare height to the stretch that
        // done() adds.
        column_->addWidget(sample, 0, alignment);
        return sample;
    }
    // Samples side by side on one line, wrapping nothing: the narrow width shows what overflows.
    void addRow(std::initializer_list<QWidget*> samples) {
        // The line has no parent until addLayout() below hands it to the column, which owns it
        // from then on. The samples already have the page as their parent.
        auto* line = new QHBoxLayout;
        line->setSpacing(12);
        for (QWidget* sample : samples) line->addWidget(sample, 0, Qt::AlignVCenter);
        // Takes up the width left over, so the samples stay together on the left instead of being
        // spread across the page.
        line->addStretch();
        column_->addLayout(line);
    }
    // Only makes the label and gives it the theme's body style. Nothing places it in the column,
    // so the caller hands it to add() or to the card or wrapper that is to hold it.
    QLabel* text(const QString& words) {
        auto* label = new QLabel(words, this);
        // Without wrapping, one long sentence would set the minimum width of the whole page.
        label->setWordWrap(true);
        theme().text.bodyMedium.withColour(theme().scheme.onSurface).applyTo(label);
        return label;
    }
    // The page ends with the samples; what is left of the height stays empty below them.
    SamplesPage* done() {
        // Has to be the last call on a page: a sample added afterwards would land under the
        // stretch, at the bottom edge.
        column_->addStretch();
        return this;
    }

private:
    QVBoxLayout* column_;
};

QWidget* surfaceCardsPage(QWidget* host) {
    auto* page = new SamplesPage(host);
    page->add(new VeltoCard(page->text("A padded card on the raised bevel, with its outer margin."), QMargins(16, 16, 16, 16),
                            QMargins(8, 8, 8, 8), page));
    page->add(new SectionCard(page->text("A flat section on the card colour, as wide as the page."),
                              QMargins(16, 12, 16, 12), page));
    return page->done();
}

QWidget* foldCardsPage(QWidget* host) {
    auto* page = new SamplesPage(host);
    // One shared instance serves these three cards and the text size card further down, so each
    // card has its own key, marked with the "gallery." prefix.
    VeltoFolds& folds = VeltoFolds::instance();
    // The checks mix true and false (Keys and Recovery on, Backup off), so both looks show up in a
    // single card.
    page->add(new VeltoFoldCard(folds, "gallery.checks",
                                {.icon = "lock", .title = "Encryption", .subtitle = "Keys on this device",
                                 .checks = {{"Keys", true}, {"Backup", false}, {"Recovery", true}}},
                                false, false, page));
    // Besides the warning, this card has a subtitle far longer than the others', which shows what
    // the header does with text that cannot fit on one line.
    page->add(new VeltoFoldCard(folds, "gallery.warning",
                                {.icon = "notifications", .title = "Notifications",
                                 .subtitle = "Notifications are off for this device, so new messages stay quiet "
                                             "until you open the app again.",
                                 .warning = true},
                                false, false, page));
    // The only card here with a body, and the only one passing true as its first flag. The label
    // is made by text() and goes to the card, not into the column.
    page->add(new VeltoFoldCard(folds, "gallery.open",
                                {.icon = "palette", .title = "Look", .subtitle = "Light",
                                 .body = page->text("The body of an open fold card: whatever the card holds.")},
                                true, false, page));
    return page->done();
}

QWidget* pillsAndBadges(QWidget* host) {
    auto* page = new SamplesPage(host);
    const ColorScheme& s = page->theme().scheme;
    // The second pill gives its own background and passes nullopt for the two optional values the
    // others fill in. QColor ignores the alpha byte of a plain number, so 0xFF43A047 is simply the
    // opaque green 43A047.
    page->addRow({new VeltoLabelPill("Beta", s.primary, s.onPrimary, QString("bolt"), page),
                  new VeltoLabelPill("New", QColor(0xFF43A047), std::nullopt, std::nullopt, page),
                  new VeltoLabelPill("Needs attention", s.error, s.onError, QString("error_outline"), page),
                  new VeltoOnOffPill(true, page)});
    // Kept in a variable because the warning is set by a call after construction, while addRow()
    // takes widgets that are ready to show.
    auto* warned = new VeltoBadge("notifications", 38, page);
    warned->setWarning(true);
    page->addRow({new VeltoBadge("lock", 38, page), warned, new VeltoBadge("chat", 52, page),
                  new NeonIcon("star", 32, page)});
    return page->done();
}

QWidget* buttons(QWidget* host) {
    auto* page = new SamplesPage(host);
    page->add(new PopButton("Log in", [] {}, {.expand = true}, page));
    page->addRow({new PopButton("Send", [] {}, {.icon = "send"}, page),
                  new PopButton("Saving", [] {}, {.busy = true}, page)});
    // The `{}` is an empty callback, not the same as the `[] {}` of the other buttons, which is
    // set and does nothing. Swapping one for the other changes what this sample stands for.
    page->add(new PopButton("Continue", {}, {}, page));
    page->addRow({new PopButton("Retry", [] {}, {.small = true}, page),
                  new PopButton("Add", [] {}, {.small = true, .icon = "add"}, page)});
    page->add(new VeltoButton(VeltoButton::Kind::filled, "Create account", {}, page));
    page->add(new VeltoButton(VeltoButton::Kind::outlined, "I already have one", "login", page));
    // The switches are built from a state and a parent alone, without words, so each gets an
    // accessible name to be told apart by.
    auto* off = new ToggleSwitch(false, page);
    off->setAccessibleName("Sounds");
    auto* on = new ToggleSwitch(true, page);
    on->setAccessibleName("Read receipts");
    page->addRow({off, on});
    page->addRow({new VeltoToolButton("brush", "Draw", [] {}, page),
                  new VeltoToolButton("text_fields", "Text", [] {}, page),
                  new VeltoToolButton("content_cut", "Cut", [] {}, page),
                  new VeltoToolButton("delete", "Delete", [] {}, page)});
    return page->done();
}

QWidget* statusTiles(QWidget* host) {
    auto* page = new SamplesPage(host);
    // This tile gets an empty action, while the next two get one that is set but does nothing, so
    // tiles with and without an action are both on the page.
    page->add(new VeltoStatusTile("lock", "Encryption", VeltoStatus::fine, "Fine", "all devices have keys", {}, page));
    page->add(new VeltoStatusTile("notifications", "Notifications", VeltoStatus::partly, "Partly",
                                  "2 of 3 devices", [] {}, page));
    page->add(new VeltoStatusTile("location_on", "Location", VeltoStatus::wrong, "Off",
                                  "permission is needed", [] {}, page));
    return page->done();
}

QWidget* marksAndIcons(QWidget* host) {
    auto* page = new SamplesPage(host);
    const ColorScheme& s = page->theme().scheme;
    // Row marks come in two forms: the first below passes an icon with a colour and no widget, the
    // second leaves those empty and passes this label.
    auto* count = new QLabel("3", page);
    count->setAlignment(Qt::AlignCenter);
    page->addRow({new VeltoRowMark("star", s.primary, nullptr, page), new VeltoRowMark({}, {}, count, page),
                  new SelectTick(true, 24, page), new SelectTick(false, 24, page),
                  veltoBusyDot(16, s.primary, page)});
    // The arrow is shown in both states. The first send icon leaves its two optional values as
    // nullopt, and the second sets them to the microphone and the primary colour.
    page->addRow({new VeltoFoldArrow(false, 34, page), new VeltoFoldArrow(true, 34, page),
                  new VeltoIcon("settings", 24, s.onSurface, page), new VeltoIcon("photo_camera", 24, s.primary, page),
                  new VeltoPlusIcon(34, page), new VeltoSendIcon(44, std::nullopt, std::nullopt, page),
                  new VeltoSendIcon(44, QString("mic"), s.primary, page)});
    // Both wrappers take a label straight from text(); the wrappers are what goes into the row.
    // The pulse is given 1200 ms.
    page->addRow({new VeltoPulse(page->text("Live"), std::chrono::milliseconds(1200), page),
                  new VeltoFlashing(page->text("Recording"), page)});
    return page->done();
}

QWidget* namesAndTimes(QWidget* host) {
    auto* page = new SamplesPage(host);
    page->add(new VeltoNameText("Ana Lima", std::nullopt, std::nullopt, page));
    page->add(new VeltoNameText("Bruno", VeltoFriendPalette::inContext(page, 7), std::nullopt, page));
    // A name too long for a narrow page, in a larger text style, to show how the element copes
    // when it runs out of width.
    page->add(new VeltoNameText("Maria Fernanda Albuquerque de Vasconcelos Teixeira", VeltoFriendPalette::inContext(page, 0),
                                page->theme().text.titleMedium, page));
    // Read once, so both samples below count back from the same instant.
    const Timestamp now = Clock::nowUtc();
    // 150000 ms is two and a half minutes. Being half a minute away from a whole one, the age does
    // not tip over to another minute while the page is being built.
    page->add(new LiveUpdatedText(Timestamp::fromMillis(now.millis() - 150000), VeltoText::body(page).withColour(page->theme().scheme.onSurface), page));
    page->add(new LiveUpdatedText(Timestamp::fromMillis(now.millis() - 86400000), VeltoText::captionOf(page), page));
    return page->done();
}

QWidget* noFriends(QWidget* host) {
    // The button shows only while the home screen's action is set.
    auto* page = new SamplesPage(host);
    {
        // The restore ends with the inner block, so the element has to be constructed inside it to
        // find the action set. Afterwards the hooks are back as they were and other pages are not
        // affected.
        ScopedRestore withAction(VeltoNoZavevidYet::hooks, [](auto& hooks) { hooks.onAddFriend = [](QWidget*) {}; });
        page->add(new VeltoNoZavevidYet(true, QMargins(0, 48, 0, 0), page));
    }
    return page->done();
}

QWidget* textSizeCard(QWidget* host) {
    auto* page = new SamplesPage(host);
    page->add(new TextSizeCard("gallery.text_size", VeltoFolds::instance(), page));
    return page->done();
}

// Runs on the finished page, which was built with its card as it comes. If there is no
// TextSizeCard, or it has no fold card to give, nothing happens.
void openTextSizeCard(QWidget* page) {
    auto* card = page->findChild<TextSizeCard*>();
    if (VeltoFoldCard* fold = card ? card->card() : nullptr) fold->setGivenOpen(true);
}

// Serves all three notification bar pages; the bar itself is put up later by each page's own step.
QWidget* bannerBackdrop(QWidget* host) {
    auto* page = new SamplesPage(host);
    page->add(page->text("The page under the banner."));
    return page->done();
}

// Filled in during static initialisation, which is what registers the pages; the value itself is
// not read, hence maybe_unused. An entry is a name and a maker, then optionally a height and a
// step that receives the built page.
[[maybe_unused]] const bool uiPages = gallery::addPages(
    "ui", {
              {"cards", surfaceCardsPage},
              {"fold-cards", foldCardsPage},
              {"pills-and-badges", pillsAndBadges},
              {"buttons", buttons},
              {"status-tiles", statusTiles},
              {"marks-and-icons", marksAndIcons},
              {"names-and-times", namesAndTimes},
              {"no-friends", noFriends},
              {"text-size-card", textSizeCard, 640, openTextSizeCard},
              {"loading", [](QWidget* host) { return new VeltoLoading("chats", host); }, gallery::windowHeight},
              {"notification-bar", bannerBackdrop, 240,
               [](QWidget* page) {
                   // Put together when the step runs and not during registration, so it does not
                   // depend on noConnection being initialised before this file's pages.
                   NotificationBar::show(page, "Could not send. " + friendly_error::noConnection,
                                         {.action = BannerAction{"Retry", [] {}}});
               }},
              {"notification-bar-choices", bannerBackdrop, 240,
               [](QWidget* page) {
                   // Takes a list of `actions` where the bar above takes a single `action`, and
                   // switches dismissible off, so the choices are shown on a bar that cannot be
                   // waved away.
                   NotificationBar::show(page, "Ana wants to share her location with you.",
                                         {.actions = {{"Allow", [] {}}, {"Not now", [] {}}, {"Block Ana", [] {}}},
                                          .dismissible = false});
               }},
              {"notification-bar-hint", bannerBackdrop, 240, [](QWidget* page) { NotificationBar::hint(page); }},
          });

}  // namespace
