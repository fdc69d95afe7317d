/*
 * Sets up the fields a page's parts share and passes sending on to the composer's sender. That
 * sender arrives after the state is made, so the methods that use it test the pointer first.
 */
#include "chat_ui/src/page/chat_page_state.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/composer_sender.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/guarded_work.h"
#include "toolkit_core/src/owned_task.h"

namespace velto {

// key and threadId read the member page, not the moved-from description, so page must stay
// declared before them.
ChatPageState::ChatPageState(VeltoChatPage description, VeltoChat& engine, QObject* parent)
    : QObject(parent),
      page(std::move(description)),
      chat(engine),
      key(page.key()),
      threadId(page.threadId),
      composerText(std::make_shared<TextController>()),
      searchText(std::make_shared<TextController>()),
      composer(new ChatComposerState(this)),
      changes(0) {}

ChatPageState::~ChatPageState() = default;

QCoro::Task<> ChatPageState::send() {
    if (!sender) co_return;
    auto sending = guarded(sender.data(), sender->send());
    co_await sending;
}

std::function<QCoro::Task<>()> ChatPageState::sendSecureOnce() const {
    if (page.isHere() || !sender) return {};
    return guardedWork(sender.data(), [sender = sender.data()] { return sender->send(std::nullopt, true); });
}

std::vector<ChatSendOption> ChatPageState::waysToSend() const { return sender ? sender->waysToSend() : std::vector<ChatSendOption>{}; }

QString ChatPageState::chatName() const {
    // Without a conversation the label hook names a friend, if it is set; otherwise the name is
    // empty.
    if (const Conversation* conversation = chat.conversation(key)) return chat.nameOf(*conversation);
    return page.isFriend() && VeltoChat::hooks.labelOf ? VeltoChat::hooks.labelOf(page.userId) : QString();
}

}  // namespace velto
