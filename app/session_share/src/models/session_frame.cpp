#include "session_share/src/models/session_frame.h"

#include "session_share/src/models/wire_reader.h"

#include <string>

namespace velto {

namespace {

std::optional<QString> byeReasonIn(const WireMessage& wire) {
    // A reason that is no text counts as none, as a peer's bye must still end the link.
    auto it = wire.body.find("reason");
    if (it == wire.body.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The frames that open a link, as the guest asks and the host admits.
SessionFrame openingFrame(const WireMessage& wire) {
    const WireReader in(wire);
    if (wire.type == WireType::hello)
        return SessionFrame::Hello{.token = in.token(),
                                   .name = in.name(),
                                   .shareNames = in.shareNames(),
                                   .remember = in.remember(),
                                   .device = in.device(),
                                   .proof = in.proof(),
                                   .userId = in.userId(),
                                   .accountDevice = in.accountDevice()};
    return SessionFrame::Welcome{.id = in.id(),
                                 .name = in.name(),
                                 .shareNames = in.shareNames(),
                                 .remember = in.remember(),
                                 .members = in.members()};
}

SessionFrame friendFrame(const WireMessage& wire) {
    const WireReader in(wire);
    if (wire.type == WireType::friendRequest)
        return SessionFrame::FriendRequest{.from = in.from(),
                                           .to = in.to(),
                                           .name = in.name(),
                                           .text = in.text(),
                                           .photo = in.photo(),
                                           .number = in.number(),
                                           .deviceKey = in.deviceKey(),
                                           .userId = in.userId()};
    if (wire.type == WireType::friendReply)
        return SessionFrame::FriendReply{.from = in.from(),
                                         .to = in.to(),
                                         .name = in.name(),
                                         .accepted = in.accepted(),
                                         .number = in.number(),
                                         .deviceKey = in.deviceKey(),
                                         .userId = in.userId()};
    return SessionFrame::FriendOffer{.accept = wire.type == WireType::friendAccept,
                                     .from = in.from(),
                                     .to = in.to(),
                                     .name = in.name(),
                                     .number = in.number(),
                                     .deviceKey = in.deviceKey(),
                                     .userId = in.userId()};
}

}  // namespace

QByteArray SessionFrame::encodeUtf8() const { return wire().encodeUtf8(); }

SessionFrame SessionFrame::decode(const WireMessage& wire) {
    const WireReader in(wire);
    switch (wire.type) {
    case WireType::keyx:
        return Keyx{in.publicKey()};
    case WireType::sealed:
        return Sealed{in.locked()};
    case WireType::hello:
    case WireType::welcome:
        return openingFrame(wire);
    case WireType::member:
        return Member{in.memberInfo()};
    case WireType::digest:
        return Digest{.from = in.from(), .hashes = in.hashes()};
    case WireType::labels:
        return Labels{.from = in.from(), .labels = in.labels()};
    case WireType::card:
        return Card{.from = in.from(), .card = in.cardObject()};
    case WireType::friendRequest:
    case WireType::friendReply:
    case WireType::friendOffer:
    case WireType::friendAccept:
        return friendFrame(wire);
    case WireType::ask:
        return Ask{.to = in.to(), .digest = in.digest(), .prompt = in.prompt(), .from = in.from()};
    case WireType::askReply:
        return AskReply{.digest = in.digest(), .prompt = in.prompt(), .accepted = in.accepted()};
    case WireType::announce:
        return Announce{
            .tellers = in.tellers(), .tellerIds = in.tellerIds(), .digest = in.digest(), .prompt = in.prompt()};
    case WireType::ping:
        return Ping{};
    case WireType::pong:
        return Pong{};
    case WireType::message:
        return Message{.from = in.from(), .to = in.to(), .text = in.text()};
    case WireType::messageQueued:
        return MessageQueued{.from = in.from(), .to = in.to(), .waiting = in.waiting()};
    case WireType::messageDrop:
        return MessageDrop{.from = in.from(), .to = in.to()};
    case WireType::rename:
        return Rename{.name = in.name(), .from = in.from()};
    case WireType::sharedContact:
        return SharedContact{.from = in.from(), .to = in.to(), .name = in.name(), .number = in.number()};
    case WireType::leave:
        return Leave{in.id()};
    case WireType::bye:
        return Bye{byeReasonIn(wire)};
    }
    return Ping{};
}

WireMessage SessionFrame::wire() const {
    return std::visit(
        FrameCases{
            [](const Keyx& f) { return WireMessage::keyx(f.publicKey); },
            [](const Sealed& f) { return WireMessage::sealed(f.locked); },
            [](const Hello& f) {
                return WireMessage::hello(f.token, f.name, f.shareNames, f.remember, f.device, f.proof, f.userId,
                                          f.accountDevice);
            },
            [](const Welcome& f) { return WireMessage::welcome(f.id, f.name, f.shareNames, f.remember, f.members); },
            [](const Member& f) { return WireMessage::member(f.info); },
            [](const Digest& f) { return WireMessage::digest(f.hashes, f.from); },
            [](const Labels& f) { return WireMessage::labels(f.labels, f.from); },
            [](const Card& f) { return WireMessage::card(f.from, f.card); },
            [](const FriendRequest& f) {
                return WireMessage::friendRequest(f.from, f.to, f.name, f.text, f.photo, f.number, f.deviceKey,
                                                  f.userId);
            },
            [](const FriendReply& f) {
                return WireMessage::friendReply(f.accepted, f.from, f.to, f.name, f.number, f.deviceKey, f.userId);
            },
            [](const FriendOffer& f) {
                return WireMessage::friendOffer(f.accept, f.from, f.to, f.name, f.number, f.deviceKey, f.userId);
            },
            [](const Ask& f) { return WireMessage::ask(f.digest, f.prompt, f.to).taggedFrom(f.from); },
            [](const AskReply& f) { return WireMessage::askReply(f.accepted, f.digest, f.prompt); },
            [](const Announce& f) { return WireMessage::announce(f.digest, f.prompt, f.tellerIds, f.tellers); },
            [](const Ping&) { return WireMessage::ping(); },
            [](const Pong&) { return WireMessage::pong(); },
            [](const Message& f) { return WireMessage::message(f.from, f.text, f.to); },
            [](const MessageQueued& f) { return WireMessage::messageQueued(f.from, f.to, f.waiting); },
            [](const MessageDrop& f) { return WireMessage::messageDrop(f.from, f.to); },
            [](const Rename& f) { return WireMessage::rename(f.name, f.from); },
            [](const SharedContact& f) { return WireMessage::sharedContact(f.from, f.to, f.name, f.number); },
            [](const Leave& f) { return WireMessage::leave(f.id); },
            [](const Bye& f) { return WireMessage::bye(f.reason); },
        },
        kind);
}

}  // namespace velto
