#pragma once
// One session frame read once where it arrives, as a record of what it says, so the controller
// and its parts act on records rather than on JSON; and made back into its wire form with the
// keys in the order the wire's makers write them.
#include "device/src/contact_card.h"
#include "session_share/src/models/member_info.h"
#include "session_share/src/models/story_prompt.h"
#include "session_share/src/models/wire_message.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace velto {

// One lambda per kind of record, for visiting a frame.
template <class... Lambdas>
struct FrameCases : Lambdas... {
    using Lambdas::operator()...;
};

struct SessionFrame {
    struct Keyx {
        QString publicKey;
        bool operator==(const Keyx&) const = default;
    };
    struct Sealed {
        QString locked;
        bool operator==(const Sealed&) const = default;
    };
    struct Hello {
        QString token;
        QString name = MemberInfo::defaultName;
        bool shareNames = false;
        bool remember = false;
        QString device{};
        QString proof{};
        qint64 userId = 0;
        qint64 accountDevice = 0;
        bool operator==(const Hello&) const = default;
    };
    struct Welcome {
        QString id;
        QString name = MemberInfo::defaultName;
        bool shareNames = false;
        bool remember = false;
        QList<MemberInfo> members{};
        bool operator==(const Welcome&) const = default;
    };
    struct Member {
        MemberInfo info;
        bool operator==(const Member&) const = default;
    };
    struct Digest {
        QString from;
        QStringList hashes;
        bool operator==(const Digest&) const = default;
    };
    struct Labels {
        QString from;
        QMap<QString, QString> labels;
        bool operator==(const Labels&) const = default;
    };
    // Passed on as it came: this system makes no cards of its own.
    struct Card {
        QString from;
        Json card = Json::object();
        ContactCard contact() const { return ContactCard::fromJson(card); }
        bool operator==(const Card&) const = default;
    };
    struct FriendRequest {
        QString from;
        QString to;
        QString name = MemberInfo::defaultName;
        QString text{};
        QString photo{};
        QString number{};
        QString deviceKey{};
        qint64 userId = 0;
        bool operator==(const FriendRequest&) const = default;
    };
    struct FriendReply {
        QString from;
        QString to;
        QString name = MemberInfo::defaultName;
        bool accepted = false;
        QString number{};
        QString deviceKey{};
        qint64 userId = 0;
        bool operator==(const FriendReply&) const = default;
    };
    // A friendAccept frame when `accept` is set, else a friendOffer.
    struct FriendOffer {
        bool accept = false;
        QString from{};
        QString to{};
        QString name = MemberInfo::defaultName;
        QString number{};
        QString deviceKey{};
        qint64 userId = 0;
        bool operator==(const FriendOffer&) const = default;
    };
    struct Ask {
        QString to;
        QString digest;
        StoryPrompt prompt = StoryPrompt::tellStory;
        QString from{};
        bool operator==(const Ask&) const = default;
    };
    struct AskReply {
        QString digest;
        StoryPrompt prompt = StoryPrompt::tellStory;
        bool accepted = false;
        bool operator==(const AskReply&) const = default;
    };
    struct Announce {
        QStringList tellers;
        QStringList tellerIds;
        QString digest;
        StoryPrompt prompt = StoryPrompt::tellStory;
        bool operator==(const Announce&) const = default;
    };
    struct Ping {
        bool operator==(const Ping&) const = default;
    };
    struct Pong {
        bool operator==(const Pong&) const = default;
    };
    // A poke; "to" is empty for everyone.
    struct Message {
        QString from;
        QString to;
        QString text;
        bool operator==(const Message&) const = default;
    };
    struct MessageQueued {
        QString from;
        QString to;
        qint64 waiting = 1;
        bool operator==(const MessageQueued&) const = default;
    };
    struct MessageDrop {
        QString from;
        QString to;
        bool operator==(const MessageDrop&) const = default;
    };
    struct Rename {
        QString name = MemberInfo::defaultName;
        QString from{};
        bool operator==(const Rename&) const = default;
    };
    struct SharedContact {
        QString from;
        QString to;
        QString name = MemberInfo::defaultName;
        QString number{};
        bool operator==(const SharedContact&) const = default;
    };
    struct Leave {
        QString id;
        bool operator==(const Leave&) const = default;
    };
    // A reason only when the frame gave one as a text.
    struct Bye {
        std::optional<QString> reason{};
        bool operator==(const Bye&) const = default;
    };

    using Kind = std::variant<Keyx, Sealed, Hello, Welcome, Member, Digest, Labels, Card, FriendRequest, FriendReply, FriendOffer,
                 Ask, AskReply, Announce, Ping, Pong, Message, MessageQueued, MessageDrop, Rename, SharedContact,
                 Leave, Bye>;

    SessionFrame() = default;
    template <class Record>
        requires std::is_constructible_v<Kind, Record>
    SessionFrame(Record record) : kind(std::move(record)) {}

    Kind kind;

    // Reads every key the frame's type has; a key of the wrong type throws WireFrameError.
    static SessionFrame decode(const WireMessage& wire);
    WireMessage wire() const;
    // wire().encodeUtf8(), for what seals the frame.
    QByteArray encodeUtf8() const;

    bool operator==(const SessionFrame&) const = default;
};

}  // namespace velto
