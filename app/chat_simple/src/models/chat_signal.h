#pragma once
// What one message body says, read once: plain text, or the control line it carries, so the
// chat engine visits a value instead of testing prefixes.
#include "chat_simple/src/models/chat_signals.h"
#include "chat_simple/src/models/group_notice.h"

#include <QString>
#include <optional>
#include <variant>

namespace velto {

struct ChatSignal {
    // Not a control line: a line of text (or a file, a place, a ping).
    struct Text {};
    // The friend's devices got their messages up to this id.
    struct Delivered {
        qint64 upTo = 0;
    };
    struct ReadUpTo {
        qint64 upTo = 0;
    };
    struct Read {
        qint64 id = 0;
    };
    // The reactions of this message changed.
    struct Reaction {
        qint64 id = 0;
    };
    struct FriendRequest {
        qint64 id = 0;
    };
    struct GroupInvite {
        qint64 groupId = 0;
    };
    struct GroupRemoved {
        qint64 groupId = 0;
    };
    // A friend deleted the chat from the server and asks whether to delete the copy too.
    struct DeleteRequest {
        ChatSignals::Ids ids;
    };
    struct DeleteAnswer {
        ChatSignals::Ids ids;
        bool deleted = false;  // they deleted their copy too
    };
    // A group event; `payload` is its JSON text, `notice` what it reads as when it reads.
    struct Notice {
        QString payload;
        std::optional<GroupNotice> notice;
    };
    // A group key for this device's keys, not a line.
    struct GroupKey {};
    // A member changed their profile picture.
    struct Picture {};
    // The service logged a new account event.
    struct SystemNews {};
    // A control line for another subsystem (calls, pings, logins), or one that does not read.
    struct Other {};

    std::variant<Text, Delivered, ReadUpTo, Read, EditSignal, TranscriptSignal, Reaction, PinSignal, ThreadSignal,
                 AudioTitleSignal, ScheduledSignal, ClearSignal, SeenElsewhere, FriendRequest, GroupInvite, GroupRemoved,
                 DeleteRequest, DeleteAnswer, Notice, GroupKey, Picture, SystemNews, Other>
        kind;

    static ChatSignal of(const QString& body);

    bool isControl() const { return !std::holds_alternative<Text>(kind); }
    template <typename T>
    const T* as() const {
        return std::get_if<T>(&kind);
    }
};

// Builds a visitor from lambdas, one per alternative: std::visit(Cases{...}, signal.kind).
template <typename... Lambdas>
struct Cases : Lambdas... {
    using Lambdas::operator()...;
};

}  // namespace velto
