#pragma once
// One frame of a session: a small JSON object whose "t" names its type, followed by the body's
// keys in the order they were put in. The makers below write each frame's keys in that order;
// WireReader reads them back.
#include "device/src/contact_card.h"
#include "session_share/src/models/member_info.h"
#include "session_share/src/models/story_prompt.h"
#include "toolkit_core/src/json_value.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velto {

enum class WireType {
    keyx,
    sealed,
    hello,
    welcome,
    member,
    digest,
    labels,
    card,
    friendRequest,
    friendReply,
    friendOffer,
    friendAccept,
    ask,
    askReply,
    announce,
    ping,
    pong,
    message,
    messageQueued,
    messageDrop,
    rename,
    sharedContact,
    leave,
    bye,
};

inline constexpr int wireTypeCount = 24;

QString wireTypeName(WireType type);
std::optional<WireType> wireTypeNamed(const QString& name);

// A body key that holds a value of the wrong type. The frame handlers run inside their link's
// loop, where this ends the link.
class WireFrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The many texts of a digest frame's "hashes" or a labels frame's "labels", read straight from
// the frame's text without a tree of them.
struct WireTexts {
    QStringList hashes;
    QMap<QString, QString> labels;
};

struct WireMessage {
    WireType type = WireType::ping;
    Json body = Json::object();  // never holds "t"
    // Set by the digest and labels makers, and by tryParseUtf8 for such a frame written as this
    // system writes them; `body` then holds its "from" alone, and its texts are here. WireReader
    // reads either form.
    std::shared_ptr<const WireTexts> texts{};

    QString encode() const;
    // The same text in UTF-8, for what seals it.
    QByteArray encodeUtf8() const;
    // The text of a sealed frame whose "c" is `base64`, which needs no escapes, as
    // sealed(…).encode() writes it, without the frame's tree.
    static QString sealedText(QByteArrayView base64);
    // None for anything that is not a frame of a known type; never throws.
    static std::optional<WireMessage> tryParse(const QString& text);
    // The same for well-formed UTF-8, as an opened frame is.
    static std::optional<WireMessage> tryParseUtf8(QByteArrayView text);
    // A copy whose "from" is `id`; this frame keeps its own.
    WireMessage taggedFrom(const QString& id) const;
    QString toString() const;

    // Makers, one per frame this system builds.
    static WireMessage keyx(const QString& publicKey);
    static WireMessage sealed(const QString& sealedText);
    static WireMessage hello(const QString& token, const QString& name, bool shareNames, bool remember,
                             const QString& device = {}, const QString& proof = {}, qint64 userId = 0,
                             qint64 accountDevice = 0);
    static WireMessage welcome(const QString& id, const QString& name, bool shareNames, bool remember,
                               const QList<MemberInfo>& members);
    static WireMessage member(const MemberInfo& info);
    // These two keep their texts beside the body, so they are written straight from the texts,
    // without a tree of them.
    static WireMessage digest(const QStringList& hashes, const QString& from);
    static WireMessage labels(const QMap<QString, QString>& labels, const QString& from);
    // A card as it came from its owner, passed on.
    static WireMessage card(const QString& from, const Json& card);
    static WireMessage friendRequest(const QString& from, const QString& to, const QString& name, const QString& text,
                                     const QString& photo = {}, const QString& number = {},
                                     const QString& deviceKey = {}, qint64 userId = 0);
    static WireMessage friendReply(bool accepted, const QString& from, const QString& to, const QString& name,
                                   const QString& number = {}, const QString& deviceKey = {}, qint64 userId = 0);
    // A friendAccept frame when `accept` is set, else a friendOffer.
    static WireMessage friendOffer(bool accept, const QString& from, const QString& to, const QString& name,
                                   const QString& number = {}, const QString& deviceKey = {}, qint64 userId = 0);
    static WireMessage ask(const QString& digest, StoryPrompt prompt, const QString& to);
    static WireMessage askReply(bool accepted, const QString& digest, StoryPrompt prompt);
    static WireMessage announce(const QString& digest, StoryPrompt prompt, const QStringList& tellerIds,
                                const QStringList& tellers);
    static WireMessage message(const QString& from, const QString& text, const QString& to);
    static WireMessage messageQueued(const QString& from, const QString& to, qint64 waiting);
    static WireMessage messageDrop(const QString& from, const QString& to);
    // A frame this system only passes on, never starts.
    static WireMessage rename(const QString& name, const QString& from);
    static WireMessage sharedContact(const QString& from, const QString& to, const QString& name,
                                     const QString& number);
    static WireMessage leave(const QString& id);
    static WireMessage bye(const std::optional<QString>& reason = std::nullopt);
    // Fixed frames with empty bodies, made once.
    static const WireMessage& ping();
    static const WireMessage& pong();

    // Frames with their texts read straight equal those with them in the body.
    bool operator==(const WireMessage& other) const;
    // The body with the texts in it, whichever way the frame was read.
    Json wholeBody() const;
};

}  // namespace velto
