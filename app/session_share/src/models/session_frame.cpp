#include "session_share/src/models/session_frame.h"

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
    if (wire.type == WireType::hello)
        return SessionFrame::Hello{.token = wire.token(),
                                   .name = wire.name(),
                                   .shareNames = wire.shareNames(),
                                   .remember = wire.remember(),
                                   .device = wire.device(),
                                   .proof = wire.proof(),
                                   .userId = wire.userId(),
                                   .accountDevice = wire.accountDevice()};
    return SessionFrame::Welcome{.id = wire.id(),
                                 .name = wire.name(),
                                 .shareNames = wire.shareNames(),
                                 .remember = wire.remember(),
                                 .members = wire.members()};
}

SessionFrame friendFrame(const WireMessage& wire) {
    if (wire.type == WireType::friendRequest)
        return SessionFrame::FriendRequest{.from = wire.from(),
                                           .to = wire.to(),
                                           .name = wire.name(),
                                           .text = wire.text(),
                                           .photo = wire.photo(),
                                           .number = wire.number(),
                                           .deviceKey = wire.deviceKey(),
                                           .userId = wire.userId()};
    if (wire.type == WireType::friendReply)
        return SessionFrame::FriendReply{.from = wire.from(),
                                         .to = wire.to(),
                                         .name = wire.name(),
                                         .accepted = wire.accepted(),
                                         .number = wire.number(),
                                         .deviceKey = wire.deviceKey(),
                                         .userId = wire.userId()};
    return SessionFrame::FriendOffer{.accept = wire.type == WireType::friendAccept,
                                     .from = wire.from(),
                                     .to = wire.to(),
                                     .name = wire.name(),
                                     .number = wire.number(),
                                     .deviceKey = wire.deviceKey(),
                                     .userId = wire.userId()};
}

}  // namespace

SessionFrame SessionFrame::decode(const WireMessage& wire) {
    switch (wire.type) {
    case WireType::keyx:
        return Keyx{wire.publicKey()};
    case WireType::sealed:
        return Sealed{wire.locked()};
    case WireType::hello:
    case WireType::welcome:
        return openingFrame(wire);
    case WireType::member:
        return Member{wire.memberInfo()};
    case WireType::digest:
        return Digest{.from = wire.from(), .hashes = wire.hashes()};
    case WireType::labels:
        return Labels{.from = wire.from(), .labels = wire.labels()};
    case WireType::card:
        return Card{.from = wire.from(), .card = wire.cardObject()};
    case WireType::friendRequest:
    case WireType::friendReply:
    case WireType::friendOffer:
    case WireType::friendAccept:
        return friendFrame(wire);
    case WireType::ask:
        return Ask{.to = wire.to(), .digest = wire.digest(), .prompt = wire.prompt(), .from = wire.from()};
    case WireType::askReply:
        return AskReply{.digest = wire.digest(), .prompt = wire.prompt(), .accepted = wire.accepted()};
    case WireType::announce:
        return Announce{
            .tellers = wire.tellers(), .tellerIds = wire.tellerIds(), .digest = wire.digest(), .prompt = wire.prompt()};
    case WireType::ping:
        return Ping{};
    case WireType::pong:
        return Pong{};
    case WireType::message:
        return Message{.from = wire.from(), .to = wire.to(), .text = wire.text()};
    case WireType::messageQueued:
        return MessageQueued{.from = wire.from(), .to = wire.to(), .waiting = wire.waiting()};
    case WireType::messageDrop:
        return MessageDrop{.from = wire.from(), .to = wire.to()};
    case WireType::rename:
        return Rename{.name = wire.name(), .from = wire.from()};
    case WireType::sharedContact:
        return SharedContact{.from = wire.from(), .to = wire.to(), .name = wire.name(), .number = wire.number()};
    case WireType::leave:
        return Leave{wire.id()};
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
