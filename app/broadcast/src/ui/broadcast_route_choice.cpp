/*
 * Two check boxes, each sending one setting to a service and drawing itself from stored state. A
 * click runs choose(), which locks the box, sends the value in an owned task, shows a notification
 * if that fails and unlocks the box at the end. redraw() does all the drawing, and the changed
 * signals of the post service and the profile lead back to it, so a value changed elsewhere shows
 * here too.
 */
#include "broadcast/src/ui/broadcast_route_choice.h"

#include "broadcast/src/services/broadcasts.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/tooltip.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/friendly_error.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <exception>

namespace velto {

BroadcastRouteChoice::BroadcastRouteChoice(Broadcast post, QWidget* parent)
    : BroadcastRouteChoice(std::move(post), Broadcasts::instance(), parent) {}

BroadcastRouteChoice::BroadcastRouteChoice(Broadcast post, Broadcasts& posts, QWidget* parent)
    : QWidget(parent), post_(std::move(post)), posts_(posts), box_(new QCheckBox(QStringLiteral("Let my friends see this"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(box_, 0, Qt::AlignLeft);
    Tooltip::attach(box_, QStringLiteral("Pass this one on to your friends"));
    // clicked comes from the user alone, while toggled would also fire for the setChecked in
    // redraw() and send the value back to the service.
    connect(box_, &QCheckBox::clicked, this, [this](bool checked) { choose(checked); });
    connect(&posts_, &Broadcasts::changed, this, [this] { follow(); });
    redraw();
}

void BroadcastRouteChoice::setPost(Broadcast post) {
    post_ = std::move(post);
    redraw();
}

// The first match wins, in the order feed, saved, passed on. A post found in none of the lists
// leaves the held copy as it is.
void BroadcastRouteChoice::follow() {
    for (const QList<Broadcast>* list : {&posts_.feed(), &posts_.saved(), &posts_.passedOn()})
        for (const Broadcast& held : *list)
            if (held.id == post_.id) {
                setPost(held);
                return;
            }
}

// An absent routeZavevid hides the box, while a present false shows it unticked. The tick comes
// from post_, which choose() doesn't write: a new value arrives through setPost().
void BroadcastRouteChoice::redraw() {
    box_->setVisible(post_.routeZavevid.has_value());
    box_->setChecked(post_.routeZavevid.value_or(false));
    box_->setEnabled(!busy_);
}

void BroadcastRouteChoice::choose(bool allow) {
    if (busy_) return;
    busy_ = true;
    redraw();
    startOwnedTask(this, QStringLiteral("broadcast route"), [this, allow]() -> QCoro::Task<> {
        // attempt() hands a failure back as a value instead of throwing here, so the lines that
        // clear busy_ and redraw run after a refusal as well.
        auto setting = attempt(guarded(this, posts_.setRoute(post_, allow)));
        const std::exception_ptr failure = (co_await setting).failure();
        if (failure) NotificationBar::show(this, QStringLiteral("Not changed: ") + friendlyError(failure));
        busy_ = false;
        redraw();
    });
}

ZavevidOfZavevidChoice::ZavevidOfZavevidChoice(QWidget* parent)
    : ZavevidOfZavevidChoice(VeltoProfile::instance(), Broadcasts::instance(), parent) {}

ZavevidOfZavevidChoice::ZavevidOfZavevidChoice(VeltoProfile& profile, Broadcasts& posts, QWidget* parent)
    : QWidget(parent),
      profile_(profile),
      posts_(posts),
      box_(new QCheckBox(QStringLiteral("Pass friends\u2019 posts on to my other friends"), this)) {
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* column = flushColumn(this, theme.metrics.spacing.xxs);
    column->addWidget(box_);
    auto* line = new QLabel(QStringLiteral("Only posts their owner allows to be passed on"), this);
    line->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(line);
    // Under the box's text, as the row's second line.
    line->setIndent(box_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box_) +
                    box_->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box_));
    column->addWidget(line);
    // The hint is a separate label, so its text is also given to the box for screen readers.
    box_->setAccessibleDescription(line->text());
    connect(box_, &QCheckBox::clicked, this, [this](bool checked) { choose(checked); });
    connect(&profile_, &VeltoProfile::changed, this, [this] { redraw(); });
    redraw();
}

void ZavevidOfZavevidChoice::redraw() {
    const std::optional<ServerProfile>& loaded = profile_.profile();
    // pending_ outranks the profile. With false stored and a click to true, the box shows true
    // while sending, then the profile's value once pending_ is reset. Without a loaded profile it
    // is unticked and disabled.
    box_->setChecked(pending_.value_or(loaded && loaded->routeZavevidBroadcasts));
    // This tests whether pending_ holds a value, not which one: a pending false locks the box too.
    box_->setEnabled(loaded.has_value() && !pending_);
}

void ZavevidOfZavevidChoice::choose(bool on) {
    if (pending_) return;
    pending_ = on;
    redraw();
    startOwnedTask(this, QStringLiteral("zavevid of zavevid"), [this, on]() -> QCoro::Task<> {
        auto setting = attempt(guarded(this, profile_.setRouteZavevidBroadcasts(on)));
        // After a success the posts are fetched again in a task of their own, which isn't awaited,
        // so the box unlocks without waiting for them.
        const std::exception_ptr failure = (co_await setting).failure();
        if (failure) NotificationBar::show(this, QStringLiteral("Not changed: ") + friendlyError(failure));
        else startTask(QStringLiteral("broadcasts"), posts_.refresh());
        pending_.reset();
        redraw();
    });
}

}  // namespace velto
