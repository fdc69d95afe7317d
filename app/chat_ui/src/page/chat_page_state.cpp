#include "chat_ui/src/page/chat_page_state.h"

#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "toolkit/src/text_controller.h"

namespace velto {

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

}  // namespace velto
