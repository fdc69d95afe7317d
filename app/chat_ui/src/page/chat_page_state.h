#pragma once
// The state of one open conversation page, shared by its parts: the lifecycle (opening,
// drafts, earlier lines), the composer area, the line list and the sending. Each part reads
// and changes these fields and calls redraw(); the screen redraws on `changes`.
#include "chat_simple/src/models/chat_line.h"
#include "chat_ui/src/extensions/chat_handle.h"
#include "chat_ui/src/extensions/chat_items.h"
#include "chat_ui/src/page/velto_chat_page.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timestamp.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velto {

class ChatComposerState;
class ComposerSender;
class SelfieCamera;
class TextController;
class VeltoChat;

class ChatPageState : public QObject {
    Q_OBJECT
public:
    ChatPageState(VeltoChatPage page, VeltoChat& chat, QObject* parent = nullptr);
    ~ChatPageState() override;

    const VeltoChatPage page;
    VeltoChat& chat;
    const QString key;
    std::optional<QString> threadId;  // the open thread; none for the main chat

    std::shared_ptr<TextController> composerText;
    std::shared_ptr<TextController> searchText;
    ChatComposerState* const composer;

    std::optional<ChatLine> replyTo;
    bool replySelfDestructs = false;
    QString replyAudience;  // "", "pair" or "private"
    std::optional<ChatLine> editing;

    bool searching = false;
    std::optional<QSet<QString>> picked;  // the picked line ids while lines are being selected
    bool loadingEarlier = false;
    // A friend request from the title is on its way; the title's button is redrawn often.
    bool askingFriend = false;

    // Counts redraws; the screen follows it.
    ValueNotifier<int> changes;

    // An extension's bar in place of the composer box; empty for the box.
    ChatComposerBar composerBar;
    // Counts the bars set, so a bar set anew is made anew and the same one is kept.
    int composerBarSet = 0;
    bool boxFocused = false;
    Timestamp lastScrollAt{};
    std::shared_ptr<SelfieCamera> selfieCamera;
    std::shared_ptr<SelfieCamera> selfieVideoCamera;
    // Line id to the row showing it, kept by the line list.
    QHash<QString, QPointer<QWidget>> rows;

    // The composer's sender, once the composer is in.
    QPointer<ComposerSender> sender;
    // What is written, sent by the sender; without one nothing is sent and no ways are offered.
    QCoro::Task<> send();
    // Sends the content once as a Guarantee read message; empty in chats kept on this device only.
    std::function<QCoro::Task<>()> sendSecureOnce() const;
    // The page's own ways to send for the send-more tray, before those of extensions.
    std::vector<ChatSendOption> waysToSend() const;

    // The chat's name as the page shows it: the conversation's, or the friend's label before
    // the conversation exists.
    QString chatName() const;

    void redraw() { changes.setValue(changes.value() + 1); }
};

}  // namespace velto
