/*
 * Builds a chat engine over a store file in one shared temporary folder, then fills the
 * conversation with user 5 in a single update.
 */
#include "sample_chats.h"

#include <QDir>
#include <QTemporaryDir>

namespace velto::gallery {

VeltoChat* engineWithAna(const QString& storeName, std::vector<ChatLine> lines) {
    static QTemporaryDir folder;
    VeltoChat::Setup setup;
    setup.account = [] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QString(), QString()}); };
    setup.storePath = QDir(folder.path()).filePath(storeName);
    auto* made = new VeltoChat(std::move(setup));
    made->conversationWith(5);
    // The callback moves `lines` out through a reference, so it may run only once, and before this
    // function returns.
    made->updateConversation("u5", [&lines](const Conversation& conversation) {
        ConversationChanges changes;
        changes.name = QStringLiteral("Ana");
        changes.historyDone = true;
        changes.lines = ChatLines(std::move(lines));
        return conversation.copyWith(changes);
    });
    return made;
}

}  // namespace velto::gallery
