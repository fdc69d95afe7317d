/*
 * Builds the controls that edit a FeedOptions object and places them in a settings card or in a
 * picker. FeedOptionsCard holds no copy of the values: a control calls change, which writes to the
 * shared options, saves them if autoSave is on, and has redraw build the whole column again from
 * them. FeedDefaultsCard owns the options it loads and wraps such a card in a fold.
 * pickFeedOrPeople shares one options object between the picker's summary, its card and the
 * answer, so edits made in the picker reach the caller even when they were not saved.
 */
#include "broadcast/src/ui/feed_options_card.h"

#include "broadcast/src/models/broadcast_audience.h"
#include "broadcast/src/ui/broadcast_actions.h"
#include "broadcast/src/ui/composer_pieces.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/controls/velto_link_button.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/pick_zavevid.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kAudienceIcon = 18;

}  // namespace

// `options` is kept by reference, so its owner must outlive the card's use of it. The layout has
// to exist before redraw, which adds the column to it.
FeedOptionsCard::FeedOptionsCard(FeedOptions& options, bool autoSave, bool bare, QWidget* parent, FeedOptionsKeep keep)
    : QWidget(parent), options_(options), keep_(std::move(keep)), autoSave_(autoSave), bare_(bare) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    redraw();
}

// Each control passes its own value and leaves the other two empty. The saved mark is cleared
// before redraw because build reads it to choose between the two forms of the save button.
void FeedOptionsCard::change(std::optional<BroadcastAudience> audience, std::optional<int> hours, std::optional<bool> here) {
    options_.set(audience, hours, here);
    if (autoSave_) keep_.save(options_);
    savedAsDefault_ = false;
    redraw();
}

void FeedOptionsCard::saveAsDefault() {
    keep_.save(options_);
    savedAsDefault_ = true;
    redraw();
}

void FeedOptionsCard::redraw() {
    // The control that asked for the change is still on the stack: hide the old column now and
    // delete it once back in the loop. The control that had the keyboard focus gets it back in
    // the new column, so a member on the keyboard stays where they were.
    QString focused;
    QWidget* before = nullptr;
    if (shown_) {
        // Read before the old column is hidden, since hiding a widget takes the focus from it. The
        // accessible name is what identifies a control across the rebuild, so it has to stay the
        // same from one build to the next.
        if (QWidget* focus = QApplication::focusWidget(); focus && shown_->isAncestorOf(focus))
            focused = focus->accessibleName();
        // The widget just ahead of the first old control in the focus chain: the new controls are
        // hooked in behind it. This needs the old list, so it comes before the clear.
        before = (controls_.isEmpty() ? shown_.data() : controls_.first())->previousInFocusChain();
        shown_->hide();
        shown_->deleteLater();
    }
    // The list holds plain pointers to widgets now due for deletion; build fills it again.
    controls_.clear();
    QWidget* content = build(this);
    if (bare_) {
        shown_ = content;
    } else {
        const int pad = Theme::of(this).metrics.spacing.m;
        shown_ = new VeltoCard(content, QMargins(pad, pad, pad, pad), QMargins(), this);
    }
    layout()->addWidget(shown_);
    if (isVisible()) shown_->show();  // at once, so that it can take the focus
    // New widgets go to the end of the window's Tab order: put the new controls where the old
    // ones stood.
    for (QWidget* control : std::as_const(controls_)) {
        // Chains each control behind the one before it: with X ahead and controls A, B and C, the
        // calls are X-A, A-B and B-C. On the first draw there is no X, and A only becomes the
        // start of the chain.
        if (before && before != control) QWidget::setTabOrder(before, control);
        before = control;
    }
    for (QWidget* control : std::as_const(controls_))
        if (!focused.isEmpty() && control->accessibleName() == focused && control->isEnabled()) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
}

// "Add where I am": public posts are found by their place, so the switch is held on for them.
QWidget* FeedOptionsCard::placeSwitch(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const bool isPublic = options_.audience() == BroadcastAudience::public_;
    auto* here = new QWidget(parent);
    auto* hereLine = new QHBoxLayout(here);
    hereLine->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    auto* hereTexts = new QVBoxLayout;
    const QString hereTitle = QStringLiteral("Add where I am");
    auto* hereLabel = new QLabel(hereTitle, here);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(hereLabel);
    hereTexts->addWidget(hereLabel);
    auto* toggle = new ToggleSwitch(options_.sendsPlace(), here);
    toggle->setAccessibleName(hereTitle);
    controls_.append(toggle);
    // For a public post the switch is disabled and not connected, so it cannot change the options,
    // and the reason is given both on screen and to screen readers.
    if (isPublic) {
        const QString why = QStringLiteral("Nearby needs it");
        auto* whyLabel = new QLabel(why, here);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(whyLabel);
        hereTexts->addWidget(whyLabel);
        toggle->setAccessibleDescription(why);
        toggle->setEnabled(false);
    } else {
        connect(toggle, &ToggleSwitch::toggled, this, [this](bool on) { change({}, {}, on); });
    }
    hereLine->addLayout(hereTexts, 1);
    hereLine->addWidget(toggle, 0, Qt::AlignVCenter);
    return here;
}

QWidget* FeedOptionsCard::build(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* body = new QWidget(parent);
    QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.xs);

    const QString whoTitle = QStringLiteral("Who sees it");
    column->addWidget(composerCaption(whoTitle, body));
    const QList<BroadcastAudience> audiences = feedAudiences();
    std::vector<DropdownEntry> entries;
    for (BroadcastAudience audience : audiences)
        entries.push_back({broadcast_audience::label(audience), QVariant(broadcast_audience::wire(audience))});
    auto* who = new VeltoDropdown(
        QVariant(broadcast_audience::wire(options_.audience())), entries,
        [this](const QVariant& value) {
            // The dropdown carries the audience in its wire form; a value that does not map back
            // to an audience changes nothing.
            if (const auto picked = broadcast_audience::of(Json(value.toString().toStdString()))) change(*picked, {}, {});
        },
        std::nullopt, body);
    fitNarrow(who);
    who->box()->setAccessibleName(whoTitle);
    // The order of these appends becomes the Tab order in redraw, so it must follow the order on
    // screen.
    controls_.append(who->box());
    // Icons are set by index, which works because the entries were made from the same list in the
    // same order.
    for (int i = 0; i < audiences.size(); ++i)
        who->box()->setItemIcon(i, VeltoIcons::pixmap(audienceIcon(audiences[i]), kAudienceIcon, theme.scheme.onSurface));
    column->addWidget(who);

    const QString lastsTitle = QStringLiteral("Lasts");
    column->addWidget(composerCaption(lastsTitle, body));
    std::vector<DropdownEntry> durations;
    for (const auto& [hours, words] : feedDurations()) durations.push_back({words, QVariant(hours)});
    auto* lasts = new VeltoDropdown(
        QVariant(options_.hours()), durations, [this](const QVariant& value) { change({}, value.toInt(), {}); },
        std::nullopt, body);
    lasts->box()->setAccessibleName(lastsTitle);
    controls_.append(lasts->box());
    column->addWidget(lasts);

    column->addWidget(placeSwitch(body));

    // With autoSave each change is already kept, so there is nothing for this button to do.
    if (!autoSave_) {
        QPushButton* save = savedAsDefault_
                                ? veltoLinkButton(QStringLiteral("Saved as my default"), body, QStringLiteral("check"))
                                : veltoLinkButton(QStringLiteral("Save as my default"), body, QStringLiteral("bookmark"));
        save->setEnabled(!savedAsDefault_);
        controls_.append(save);
        connect(save, &QPushButton::clicked, this, [this] { saveAsDefault(); });
        column->addWidget(save, 0, Qt::AlignRight);
    }
    return body;
}

FeedDefaultsCard::FeedDefaultsCard(VeltoFolds& folds, QString foldKey, QWidget* parent, FeedOptionsKeep keep)
    : QWidget(parent), folds_(folds), foldKey_(std::move(foldKey)), keep_(std::move(keep)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
}

void FeedDefaultsCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget gets a show event each time it appears; the options and the card are made on the
    // first one only, so later ones keep the same objects.
    if (options_) return;
    options_ = keep_.load();
    // Saves each change, and is bare because the fold card around it supplies the frame.
    auto* body = new FeedOptionsCard(*options_, true, true, this, keep_);
    card_ = new VeltoFoldCard(folds_, foldKey_,
                              {.icon = QStringLiteral("dynamic_feed"),
                               .title = QStringLiteral("Posting to Your Feed"),
                               .subtitle = options_->summary(),
                               .body = body},
                              std::nullopt, false, this);
    // Keeps the fold's subtitle in step with the options, also while the body is folded away.
    connect(options_.get(), &Listenable::changed, card_, [this] { card_->panel()->setSubtitle(options_->summary()); });
    layout()->addWidget(card_);
}

QCoro::Task<std::optional<FeedOrPeoplePick>> pickFeedOrPeople(QWidget* context, bool feed, FeedOrPeopleOptions choice) {
    // Options handed in are edited in place; otherwise a fresh set is loaded and becomes shared,
    // as the lambdas below and the answer all hold it.
    std::shared_ptr<FeedOptions> options = choice.options ? choice.options : std::shared_ptr<FeedOptions>(choice.keep.load());
    auto picker = std::make_shared<PickOptions>();
    picker->summary = [options] { return options->summary(); };
    picker->builder = [options, keep = choice.keep](QWidget* parent) -> QWidget* {
        return new FeedOptionsCard(*options, false, false, parent, keep);
    };
    // A bare pointer: the two lambdas stored in the same picker hold the options and so keep it
    // valid.
    picker->listenable = options.get();
    // Kept in a named variable because a temporary inside a co_await expression may be destroyed
    // twice.
    auto picking = pickFeedAndZavevid(context, choice.action, feed, picker, choice.initial);
    const std::optional<FeedAndZavevid> picked = co_await picking;
    if (!picked) co_return std::nullopt;
    // An empty `feed` means the row was not ticked: ticking only friends 7 and 9 gives no feed and
    // the ids 7 and 9.
    co_return FeedOrPeoplePick{picked->feed ? options : nullptr, picked->userIds};
}

}  // namespace velto
