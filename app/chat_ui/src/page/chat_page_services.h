#pragma once
// The services the conversation page and its composer, tray and reply editor work with: the
// process-wide ones in the app, the test's own engine, drafts and preferences in a widget test.
#include <memory>

namespace velto {

class ChatDrafts;
class Preferences;
class VeltoChat;

struct ChatPageServices {
    VeltoChat* chat = nullptr;
    ChatDrafts* drafts = nullptr;
    Preferences* prefs = nullptr;

    VeltoChat& engine() const;
    ChatDrafts& draftStore() const;
    Preferences& preferences() const;

    // The ones in use: those a scope put in place, else the process-wide ones.
    static const ChatPageServices& current();

    class Scope;
};

// Puts these services in place while it lives (tests).
class ChatPageServices::Scope {
public:
    explicit Scope(ChatPageServices services);
    ~Scope();

private:
    ChatPageServices saved_;
};

}  // namespace velto
