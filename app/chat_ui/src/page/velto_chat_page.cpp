/*
 * Turns the description of a chat page into the texts that name it, reads such a text back, and
 * opens pages. openValue writes the three parts that fromOpenValue splits, so the two have to
 * change together. reopen goes from the stored text to an opened page, while openRecording first
 * asks the member what has to be agreed and then opens the friend's chat with a recording flag
 * set. Both end in open, which pushes the view.
 */
#include "chat_ui/src/page/velto_chat_page.h"

#include "account/src/services/appear_offline.h"
#include "account/src/ui/appear_offline_pills.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/models/conversation.h"
#include "chat_ui/src/page/chat_page_view.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "platform/src/preferences.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>
#include <QStringList>

namespace velto {

// The first kind that fits wins, so the ids count only for a page that is not Yourself, On This
// Device or a circle's box. With both ids set, the group gives the key.
QString VeltoChatPage::key() const {
    if (yourself) return QStringLiteral("self");
    if (here) return QStringLiteral("here");
    if (circle) return Conversation::circleKey(circle->circleId);
    if (groupId >= 1) return Conversation::keyForGroup(groupId);
    return Conversation::keyFor(userId);
}

// User 42 without a thread gives "42|0|", and group 7 on thread t gives "0|7|t".
QString VeltoChatPage::openValue() const {
    if (yourself) return QStringLiteral("self|0|");
    if (here) return QStringLiteral("here|0|");
    if (circle) return key() + QStringLiteral("|0|");
    return QString::number(userId) + QLatin1Char('|') + QString::number(groupId) + QLatin1Char('|') +
           threadId.value_or(QString());
}

std::optional<VeltoChatPage> VeltoChatPage::fromOpenValue(const QString& value) {
    const QStringList parts = value.split(QLatin1Char('|'));
    // Splitting keeps empty parts, so "42|0|" still has three, the last one being an empty thread.
    if (parts.size() != 3) return std::nullopt;
    VeltoChatPage page;
    if (parts[0] == QLatin1String("self")) {
        page.yourself = true;
        page.threadId = QStringLiteral("other-devices");
        return page;
    }
    if (parts[0] == QLatin1String("here")) {
        page.here = true;
        return page;
    }
    page.userId = parts[0].toLongLong();
    page.groupId = parts[1].toLongLong();
    // Text that is no number reads as 0, so a circle's value such as "circle:5|0|" ends here with
    // neither id.
    if (page.userId < 1 && page.groupId < 1) return std::nullopt;
    if (!parts[2].isEmpty()) page.threadId = parts[2];
    return page;
}

// One notifier serves all pages, since a local static is made at the first call and then kept.
ValueNotifier<bool>& VeltoChatPage::composerFocused() {
    static ValueNotifier<bool> focused(false);
    return focused;
}

ValueNotifier<bool>& VeltoChatPage::fullEditorFocused() {
    static ValueNotifier<bool> focused(false);
    return focused;
}

QCoro::Task<> VeltoChatPage::open(Navigator* navigator) const {
    // The copy is taken before anything is awaited. reopen starts this on a local value that is
    // gone once it returns, and the route's builder needs a description of its own.
    const VeltoChatPage page = *this;
    auto route = PageRoute::of([page] { return new ChatPageView(page); });
    co_await navigator->push(std::move(route));
}

void VeltoChatPage::reopen(Navigator* navigator, Preferences& prefs) {
    // Whatever goes wrong here only means that no chat is reopened.
    try {
        const std::optional<QString> saved = prefs.getText(openKey);
        if (!saved) return;
        const std::optional<VeltoChatPage> page = fromOpenValue(*saved);
        // canPop() tells that something already lies above home, which the saved chat must not
        // cover.
        if (!page || !navigator || !navigator->isVisible() || navigator->canPop()) return;
        startTask(QStringLiteral("reopen chat"), page->open(navigator));
    } catch (...) {
    }
}

void VeltoChatPage::reopen(Navigator* navigator) { reopen(navigator, Preferences::instance()); }

QCoro::Task<> VeltoChatPage::openRecording(QWidget* context, qint64 userId, bool video) {
    QPointer<QWidget> shown(context);
    // The hook may be unset; the label is then empty.
    const QString label = VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(userId) : QString();
    const QString doing = video ? QStringLiteral("send a video message") : QStringLiteral("send a voice note");
    const bool may = co_await appearOnlineFirst(context, userId, doing, label, AppearOffline::instance());
    // The widget can be deleted while a question is open, so it is checked again after each one,
    // before it is used for the next step.
    if (!may || !shown) co_return;
    const bool confirmed = co_await confirmRecording(context, label, video);
    if (!confirmed || !shown) co_return;
    VeltoChatPage page;
    page.userId = userId;
    // Exactly one of the two flags is set, so only one kind of recording starts.
    page.recordVideoOnOpen = video;
    page.recordVoiceOnOpen = !video;
    co_await page.open(Navigator::of(shown));
}

}  // namespace velto
