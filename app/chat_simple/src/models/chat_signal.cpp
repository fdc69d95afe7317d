/*
 * Reads a message body once and returns the single ChatSignal alternative it stands for. A body
 * that ChatSignals::isControl refuses is plain text and skips the decoders; the rest go through
 * them in turn, and the first that reads the body decides. A control line that none of them reads
 * ends as Other, not as Text, so isControl() on the result agrees with ChatSignals::isControl on
 * the body.
 */
#include "chat_simple/src/models/chat_signal.h"

namespace velto {

ChatSignal ChatSignal::of(const QString& body) {
    if (!ChatSignals::isControl(body)) return {Text{}};
    if (const auto upTo = DeliveryReceipt::decode(body)) return {Delivered{*upTo}};
    // The decoder needs its namespace spelled out, because the nested ChatSignal::ReadUpTo hides
    // it inside this struct.
    if (const auto upTo = velto::ReadUpTo::decode(body)) return {ChatSignal::ReadUpTo{*upTo}};
    if (const auto id = ReadReceipt::decode(body)) return {Read{*id}};
    if (auto edit = EditSignal::decode(body)) return {std::move(*edit)};
    if (auto transcript = TranscriptSignal::decode(body)) return {std::move(*transcript)};
    if (const auto id = ReactionSignal::decode(body)) return {Reaction{*id}};
    if (const auto pin = PinSignal::decode(body)) return {*pin};
    if (auto moved = ThreadSignal::decode(body)) return {std::move(*moved)};
    if (auto titled = AudioTitleSignal::decode(body)) return {std::move(*titled)};
    if (auto scheduled = ScheduledSignal::decode(body)) return {std::move(*scheduled)};
    if (const auto cleared = ClearSignal::decode(body)) return {*cleared};
    if (const auto seen = SeenElsewhere::decode(body)) return {*seen};
    if (const auto id = FriendRequestSignal::decode(body)) return {FriendRequest{*id}};
    if (const auto id = GroupInviteSignal::decode(body)) return {GroupInvite{*id}};
    if (const auto id = GroupRemovedSignal::decode(body)) return {GroupRemoved{*id}};
    if (const auto ids = ChatSignals::decodeIds(QStringLiteral("BWDELREQ1 "), body)) return {DeleteRequest{*ids}};
    if (const auto ids = ChatSignals::decodeIds(QStringLiteral("BWDELANS1 "), body)) {
        const std::optional<Json> deleted = ChatSignals::field(body);
        // Only a JSON true counts as deleted; a missing value, 1 or the text "true" gives false,
        // and the answer still carries its ids.
        return {DeleteAnswer{*ids, deleted && deleted->is_boolean() && deleted->get<bool>()}};
    }
    // The payload is kept even when the notice itself does not decode.
    if (GroupNotice::isNotice(body)) return {Notice{body.mid(7), GroupNotice::decode(body)}};
    if (body.startsWith(QLatin1String("BWGKEY1 "))) return {GroupKey{}};
    if (body.startsWith(QLatin1String("BWPIC1 "))) return {Picture{}};
    if (body.startsWith(QLatin1String("BWSYS1 "))) return {SystemNews{}};
    return {Other{}};
}

}  // namespace velto
