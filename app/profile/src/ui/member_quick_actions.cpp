/*
 * Offers the actions towards a member as a row of circles, or as one circle that opens a popup
 * with the same actions under a header leading to the profile page. Which actions exist is decided
 * by the hooks in MemberPageHooks: available() turns those that are set into entries, and both the
 * row and the popup are built from it. The row's taps run as tasks owned by this widget, while the
 * popup's go through openPage() and reach(), which first check that the widget still exists.
 */
#include "profile/src/ui/member_quick_actions.h"

#include "profile/src/ui/member_profile_page.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/badge.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/dialogs/velto_quick_actions.h"

#include <QHBoxLayout>
#include <QPointer>

namespace velto {

namespace {

// The popup's taps run after it has closed, so they take what they need by value.
QCoro::Task<> openPage(QPointer<QWidget> context, qint64 userId, std::optional<QString> name, bool fromChat) {
    if (context) co_await MemberProfilePage::open(context, userId, name, fromChat);
}

// The hook is taken by value, so it stays in the coroutine's frame while the action it started is
// awaited.
QCoro::Task<> reach(QPointer<QWidget> context, qint64 userId, MemberPageHooks::MemberAction hook) {
    if (context) co_await hook(context, userId);
}

}  // namespace

// Reads the hooks afresh on each call, so a popup opened later can offer an action that was not
// set when the row was built.
std::vector<MemberQuickActions::Entry> MemberQuickActions::available() {
    std::vector<Entry> entries;
    const auto add = [&](VeltoAction action, const QString& label, const MemberPageHooks::MemberAction& hook) {
        if (hook) entries.push_back({action, label, hook});
    };
    add(VeltoAction::chat, QStringLiteral("Chat"), MemberPageHooks::chatAction());
    add(VeltoAction::call, QStringLiteral("Velto call"), MemberPageHooks::hooks.callMember);
    add(VeltoAction::videoMessage, QStringLiteral("Video note"), MemberPageHooks::hooks.recordVideoNote);
    add(VeltoAction::voiceNote, QStringLiteral("Voice note"), MemberPageHooks::hooks.recordVoiceNote);
    return entries;
}

MemberQuickActions::MemberQuickActions(qint64 userId, bool fromChat, std::optional<QString> name, int unreadCount,
                                       double size, bool collapsed, MemberPictureSources pictures, QWidget* parent)
    : QWidget(parent), userId_(userId), fromChat_(fromChat), name_(std::move(name)), pictures_(std::move(pictures)) {
    setObjectName("memberQuickActions");
    QHBoxLayout* row = flushRow(this);
    const std::vector<Entry> entries = available();
    // With no action to offer, the widget hides itself and stays without children, so it takes no
    // room in a layout.
    if (entries.empty()) {
        hide();
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        return;
    }
    // Zero or a negative count gives no text, and the badge is then built but not shown.
    const std::optional<QString> count =
        unreadCount > 0 ? std::optional<QString>(Badge::countText(unreadCount)) : std::nullopt;
    const auto counted = [this, &count](QWidget* circle) -> QWidget* {
        auto* badge = new Badge(circle, count, this);
        badge->setShown(count.has_value());
        return badge;
    };
    if (collapsed) {
        // The single circle is 6 larger than those of the row: a size of 32 gives 38. It carries
        // the unread count itself.
        auto* circle = new VeltoActionCircle(
            VeltoAction::quickActions, size + 6,
            [this] { startOwnedTask(this, QStringLiteral("member quick actions"), [this] { return popUp(); }); },
            kTooltip);
        row->addWidget(counted(circle));
        return;
    }
    for (const Entry& entry : entries) {
        auto* circle = new VeltoActionCircle(
            entry.action, size,
            [this, hook = entry.hook] {
                startOwnedTask(this, QStringLiteral("member quick action"), [this, hook] { return hook(this, userId_); });
            },
            entry.label);
        row->addSpacing(Theme::of(this).metrics.spacing.xs);
        // In the row only the chat circle carries the unread count. Each circle has the spacing on
        // both sides, so neighbours stand two spacings apart.
        row->addWidget(entry.action == VeltoAction::chat ? counted(circle) : circle);
        row->addSpacing(Theme::of(this).metrics.spacing.xs);
    }
}

QCoro::Task<> MemberQuickActions::popUp() {
    if (MemberPageHooks::hooks.memberShown) MemberPageHooks::hooks.memberShown(userId_);
    QuickActionsMore more;
    VeltoQuickHeader header;
    // The picture builder copies what it needs instead of capturing `this`, so it does not depend
    // on this widget when the popup calls it.
    header.picture = [userId = userId_, name = name_, pictures = pictures_](QWidget* parent) -> QWidget* {
        return new MemberPicture({.userId = userId, .name = name, .radius = 24, .withStatus = true}, pictures, parent);
    };
    // With a name such as "Ann" the header reads "Ann" with "View profile" below it; without one,
    // "View profile" becomes the title and there is no subtitle.
    header.name = name_.value_or(QStringLiteral("View profile"));
    if (MemberPageHooks::hooks.friendColourOf) header.nameColour = MemberPageHooks::hooks.friendColourOf(userId_);
    if (name_) header.subtitle = QStringLiteral("View profile");
    // A guarded pointer, because the row may be destroyed while the popup is open; it then reads
    // as null and the tap does nothing.
    QPointer<QWidget> context(this);
    header.onTap = [context, userId = userId_, name = name_, fromChat = fromChat_] {
        return openPage(context, userId, name, fromChat);
    };
    more.header = std::move(header);
    std::vector<VeltoQuickAction> actions;
    for (const Entry& entry : available()) {
        actions.push_back(VeltoQuickAction::of(
            entry.action, [context, userId = userId_, hook = entry.hook] { return reach(context, userId, hook); },
            entry.label));
    }
    auto showing = guarded(this, showVeltoQuickActions(this, std::move(actions), std::move(more)));
    co_await showing;
}

}  // namespace velto
