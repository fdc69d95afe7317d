/*
 * Resolves the engine, drafts and preferences a conversation page works with: a pointer left null
 * falls back to the process-wide instance, so a test may replace just one of them.
 */
#include "chat_ui/src/page/chat_page_services.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "platform/src/preferences.h"

namespace velto {

namespace {

ChatPageServices& inPlace() {
    static ChatPageServices services;
    return services;
}

}  // namespace

VeltoChat& ChatPageServices::engine() const { return chat ? *chat : VeltoChat::instance(); }
ChatDrafts& ChatPageServices::draftStore() const { return drafts ? *drafts : ChatDrafts::instance(); }
Preferences& ChatPageServices::preferences() const { return prefs ? *prefs : Preferences::instance(); }

const ChatPageServices& ChatPageServices::current() { return inPlace(); }

// Copies what was in place before replacing it, so nested scopes must end in reverse order to
// restore properly.
ChatPageServices::Scope::Scope(ChatPageServices services) : saved_(inPlace()) { inPlace() = services; }

ChatPageServices::Scope::~Scope() { inPlace() = saved_; }

}  // namespace velto
