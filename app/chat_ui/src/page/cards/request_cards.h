#pragma once
// Selfie pings, view-once pictures and reaction requests: the chat lines recognised by their
// file names and poke texts, the card a line row shows for each (its note and button), and
// what the buttons do: take and send the selfie, show the view-once picture, record the
// member's face and send it back. The cameras and players are other subsystems' hook slots;
// a slot left empty switches its card's button off.
#include "chat_simple/src/models/conversation.h"
#include "chat_ui/src/extensions/chat_handle.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

namespace selfiePing {
bool isRequest(const ChatLine& line);
bool isInstantRequest(const ChatLine& line);
bool isInstant(const ChatLine& line);
// "selfie-instant-" or "selfie-ping-", the time in milliseconds, ".jpg".
QString newName(bool instant = false);
}  // namespace selfiePing

// Whether a line of mine with a file answers the line.
bool reactedTo(const Conversation& conversation, const ChatLine& line);
// The request line and the reaction pictures added to it, in conversation order.
std::vector<ChatLine> reactionSet(const Conversation& conversation, const ChatLine& request);

// Which hook slots are filled, as the card rules need to know.
struct RequestHooks {
    bool pictureReaction = false;
    bool videoNote = false;
    bool countdown = false;
    bool selfieVideo = false;
    static RequestHooks now();
};

struct RequestCard {
    enum class Kind { none, reactionPictures, oneMoreReaction, videoNote, countdownRequest, instantRequest, selfieVideo, instantAnswer };
    Kind kind = Kind::none;
    QString note{};    // empty: no note
    QString button{};  // empty: no button
    QString icon{};
    bool withheld = false;  // the bubble keeps its media back until answered
};
// The card of a line in a chat that is not Yourself; `name` is the chat's name.
RequestCard requestCardFor(const Conversation& conversation, const ChatLine& line, const QString& name, RequestHooks hooks);

// Whether the line's bubble keeps its pictures back until the member answers the request;
// never in Yourself, whose lines are the member's own.
bool withholdsMedia(const Conversation& conversation, const ChatLine& line, RequestHooks hooks);

// What the card buttons do, for one open chat. `download` fetches a line's file.
class RequestActions {
public:
    using Download = std::function<QCoro::Task<QByteArray>(ChatLine line)>;
    RequestActions(QWidget* context, ChatHandle handle, QString name, Download download = {});

    QCoro::Task<> sendSelfie(ChatLine line);
    QCoro::Task<> sendInstant(std::optional<ChatLine> line);
    QCoro::Task<> viewOnce(ChatLine line, std::optional<QByteArray> mine = std::nullopt);
    QCoro::Task<> viewReactionPictures(ChatLine line);
    QCoro::Task<> sendReaction(ChatLine line, SelfieReaction reaction);

private:
    bool shown() const;
    QCoro::Task<std::optional<ChatLine>> sendKept(QByteArray bytes, QString name, std::optional<ChatLine> replyTo);

    QPointer<QWidget> context_;
    ChatHandle handle_;
    QString name_;
    Download download_;
};

// The card under a line's bubble, or none; the line cards of the conversation page use it.
QWidget* requestCardWidget(QWidget* parent, const ChatHandle& handle, const ChatLine& line);

}  // namespace velto
