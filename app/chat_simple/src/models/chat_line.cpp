/*
 * Turns chat lines into stored JSON and back, makes edited copies and one-line previews of them,
 * and holds received data to set limits. When a line is read, LineMembers first notes where its
 * known members are, the typed readers then take each value by its key, and ChatLine::fromJson
 * gathers them into the line and its ChatLineExtras. ChatLine::toJson leaves out what fromJson
 * gets back as a default, so the two must change together. On the received side, refusal weighs a
 * raw message as a whole, while boundedLine shortens the fields of a line already built. The cuts
 * go through bounded, which counts code points and tries not to split a visible character.
 */
#include "chat_simple/src/models/chat_line.h"

#include "api_client/src/server_time.h"
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/models/received_bounds.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace velto {

using namespace chatjson;

namespace {

// Zero and negative numbers are left out. LineMembers::integer gives 0 for a missing key, so a
// zero survives the round trip, but a negative number comes back as 0.
void putPositive(Json& out, const char* key, qint64 value) {
    if (value > 0) out[key] = value;
}

// An empty part writes no key, which LineMembers::part reads back as no part.
template <typename Part>
void putPart(Json& out, const char* key, const SharedPart<Part>& part) {
    if (part) out[key] = part->toJson();
}

// Every key a stored line may have.
constexpr std::array<std::string_view, 43> lineKeys = {
    "id", "text", "at", "fromMe", "status", "serverId", "audio", "attachment", "location", "ping", "toDevice",
    "replyTo", "sendAt", "scheduledId", "pinned", "readAt", "deliveredAt", "held", "heldDetail", "threads",
    "hidden", "revealedAt", "theirReactionAt", "reactions", "addTo", "expiresAt", "friendRequestId",
    "friendRequestAnswer", "deleteRequestId", "deleteRequestAnswer", "transcript", "sealed", "fromUserId",
    "fromName", "notice", "groupInvite", "groupInviteAnswer", "system", "clientId", "call", "audience",
    "audienceWith", "welcome"};

// The keys by their length, so that a member's name is compared with the few keys as long.
struct KeysOfLength {
    // Places in lineKeys, not the names themselves; only the first `count` are filled. Six letters
    // is the fullest length, with nine keys from "fromMe" to "system", so 12 places leave room for
    // three more.
    std::array<quint8, 12> keys{};
    size_t count = 0;
};
// The length of "friendRequestAnswer" and "deleteRequestAnswer". It sizes the table below and lets
// LineMembers skip longer names, so a longer new key needs it raised.
constexpr size_t longestKey = 19;
// Built by the compiler from lineKeys, with one row for each length from 0 to longestKey, so
// adding a key to lineKeys is enough to have it found.
constexpr std::array<KeysOfLength, longestKey + 1> keysByLength = [] {
    std::array<KeysOfLength, longestKey + 1> table{};
    for (size_t i = 0; i < lineKeys.size(); ++i) {
        // The checked at() calls turn a key that is too long, or a thirteenth key of one length,
        // into a build error instead of a write past the table.
        KeysOfLength& row = table.at(lineKeys[i].size());
        // The place in lineKeys has to fit in a quint8, so this holds for up to 256 keys.
        row.keys.at(row.count++) = quint8(i);
    }
    return table;
}();

// A line key, checked when the program is built.
struct LineKey {
    // Reaching the throw during constant evaluation stops the build, so a misspelt key in fromJson
    // cannot pass as a missing member. The keys toJson writes are plain texts without this check:
    // a new one must be added to lineKeys before fromJson can ask for it.
    consteval LineKey(const char* name) {
        const auto found = std::find(lineKeys.begin(), lineKeys.end(), std::string_view(name));
        if (found == lineKeys.end()) throw "not a line key";
        index = size_t(found - lineKeys.begin());
    }
    size_t index = 0;
};

// A stored line's members, found in one pass over its object: a store of a million lines would
// otherwise search each line once per key. An object holds each key once, so every reader sees
// the member a search by its key would find.
class LineMembers {
public:
    // Keeps pointers into `line`, so the Json must outlive this object and stay unchanged
    // meanwhile. A value that is not an object leaves every member missing, and fromJson then
    // rejects it for want of an id.
    explicit LineMembers(const Json& line) {
        if (!line.is_object()) return;
        for (const auto& [name, value] : line.get_ref<const Json::object_t&>()) {
            // Guards the table lookup below, which is not range-checked. Such a name cannot be a
            // line key, so it is ignored like any other unknown member.
            if (name.size() > longestKey) continue;
            const KeysOfLength& candidates = keysByLength[name.size()];
            for (size_t i = 0; i < candidates.count; ++i) {
                // The length is already equal here: "readAt" is compared with at most the nine
                // keys of six letters, not with all 43.
                if (lineKeys[candidates.keys[i]] == name) {
                    found_[candidates.keys[i]] = &value;
                    break;
                }
            }
        }
    }

    const Json* operator[](LineKey key) const { return found_[key.index]; }
    // Tells a missing or non-text member (none) from an empty text, which text() below does not.
    // fromJson relies on this to accept a line whose text is empty but reject one without a text.
    std::optional<QString> optionalText(LineKey key) const {
        const Json* value = found_[key.index];
        return value && value->is_string() ? std::optional(json::toText(*value)) : std::nullopt;
    }
    QString text(LineKey key) const { return optionalText(key).value_or(QString()); }
    // Only a JSON true counts; 1 or "true" reads as false.
    bool flag(LineKey key) const {
        const Json* value = found_[key.index];
        return value && value->is_boolean() && value->get<bool>();
    }
    // Anything but an integer reads as 0, the same as a missing key.
    qint64 integer(LineKey key) const {
        const Json* value = found_[key.index];
        return value && json::isInteger(*value) ? value->get<qint64>() : 0;
    }
    std::optional<Timestamp> date(LineKey key) const { return lineDate(found_[key.index]); }
    template <typename Part>
    std::optional<Part> part(LineKey key) const {
        // A part that its own fromJson turns down is dropped, and the rest of the line is still
        // read.
        const Json* value = found_[key.index];
        return value ? Part::fromJson(*value) : std::nullopt;
    }

private:
    // The braces start every pointer at null, which is what all the readers take for a missing
    // member.
    std::array<const Json*, lineKeys.size()> found_{};
};

// Keeps the first of equal texts in their order and skips entries that are not texts: ["a", "b",
// "a", 3] gives a, b. Each text is searched for in the result so far, which suits short lists.
QStringList uniqueTexts(const Json* list) {
    QStringList result;
    if (!list || !list->is_array()) return result;
    for (const Json& entry : *list) {
        if (!entry.is_string()) continue;
        const QString text = json::toText(entry);
        if (!result.contains(text)) result.append(text);
    }
    return result;
}

// An entry that cannot be read is skipped without losing the others; repeated reactions are kept.
QList<ChatReaction> readReactions(const Json* list) {
    QList<ChatReaction> result;
    if (!list || !list->is_array()) return result;
    for (const Json& entry : *list) {
        if (auto reaction = ChatReaction::fromJson(entry)) result.append(*reaction);
    }
    return result;
}

// Whatever stands under "at" is read through its text form, as the store has always done.
std::optional<Timestamp> readLineTime(const Json* at) {
    if (!at) return std::nullopt;
    // A string is parsed from its bytes directly. Any other value is dumped first, so the number
    // 20240501 is tried as the text "20240501".
    return at->is_string() ? parseDate(at->get_ref<const std::string&>()) : parseIsoTime(QString::fromUtf8(json::dump(*at)));
}

}  // namespace

// Writes the id, text, time and fromMe in every case and the other keys only when they carry
// something, which keeps stored lines short. A field added here needs its counterpart in fromJson,
// with the same default for a missing key.
Json ChatLine::toJson() const {
    const ChatLineExtras& more = extras();
    Json out = Json::object();
    putText(out, "id", id);
    putText(out, "text", text);
    putText(out, "at", isoUtc(at));
    out["fromMe"] = fromMe;
    // The usual status is left out, and fromJson takes a line without one as sent.
    if (status != ChatStatus::sent) putText(out, "status", nameOf(status));
    // Unlike the ids written by putPositive, this one and addTo keep negative values; only zero
    // means none.
    if (serverId != 0) out["serverId"] = serverId;
    putPart(out, "audio", audio);
    putPart(out, "attachment", attachment);
    putPart(out, "location", location);
    putFlagIf(out, "ping", ping);
    putTextIf(out, "toDevice", more.toDevice);
    putPart(out, "replyTo", replyTo);
    putDate(out, "sendAt", more.sendAt);
    putPositive(out, "scheduledId", more.scheduledId);
    putFlagIf(out, "pinned", pinned);
    putDate(out, "readAt", readAt);
    putDate(out, "deliveredAt", deliveredAt);
    // An empty but present text is written here as "", so it stays distinct from none after
    // reading; putTextIf makes no such distinction.
    putOptionalText(out, "held", more.held);
    putTextIf(out, "heldDetail", more.heldDetail);
    if (!threads.isEmpty()) {
        Json list = Json::array();
        for (const QString& thread : threads) list.push_back(json::fromText(thread));
        out["threads"] = std::move(list);
    }
    putFlagIf(out, "hidden", hidden);
    putDate(out, "revealedAt", more.revealedAt);
    putDate(out, "theirReactionAt", more.theirReactionAt);
    if (!reactions.isEmpty()) {
        Json list = Json::array();
        for (const ChatReaction& reaction : reactions) list.push_back(reaction.toJson());
        out["reactions"] = std::move(list);
    }
    if (more.addTo != 0) out["addTo"] = more.addTo;
    putDate(out, "expiresAt", more.expiresAt);
    putPositive(out, "friendRequestId", more.friendRequestId);
    putOptionalText(out, "friendRequestAnswer", more.friendRequestAnswer);
    putPositive(out, "deleteRequestId", more.deleteRequestId);
    putOptionalText(out, "deleteRequestAnswer", more.deleteRequestAnswer);
    putTextIf(out, "transcript", more.transcript);
    putTextIf(out, "sealed", more.sealed);
    putPositive(out, "fromUserId", fromUserId);
    putTextIf(out, "fromName", fromName);
    putFlagIf(out, "notice", notice);
    putPositive(out, "groupInvite", more.groupInvite);
    putOptionalText(out, "groupInviteAnswer", more.groupInviteAnswer);
    // An empty object is left out, as fromJson ignores one too.
    if (more.system.is_object() && !more.system.empty()) out["system"] = more.system;
    putTextIf(out, "clientId", more.clientId);
    putPart(out, "call", call);
    putTextIf(out, "audience", more.audience);
    putPositive(out, "audienceWith", more.audienceWith);
    putFlagIf(out, "welcome", welcome);
    return out;
}

// Gives none without a non-empty id, a text (which may be empty) and a readable time, or when the
// system details nest too deeply. A wrong type under any other key costs only that field, so a
// partly damaged line still loads.
std::optional<ChatLine> ChatLine::fromJson(const Json& value) {
    const LineMembers m(value);
    const QString id = m.text("id");
    const auto text = m.optionalText("text");
    const auto at = readLineTime(m["at"]);
    if (id.isEmpty() || !text || !at) return std::nullopt;
    ChatLine line{.id = id, .text = *text, .at = *at, .fromMe = m.flag("fromMe")};
    // Extras are gathered apart and handed to the line at the end in one step, only if something
    // in them was set.
    ChatLineExtras more;
    // A status name that is not known reads as sent, so it does not cost the line.
    line.status = chatStatusNamed(m.text("status")).value_or(ChatStatus::sent);
    line.serverId = m.integer("serverId");
    line.audio = m.part<ChatAudio>("audio");
    line.attachment = m.part<ChatAttachment>("attachment");
    line.location = m.part<ChatLocation>("location");
    line.ping = m.flag("ping");
    more.toDevice = m.text("toDevice");
    line.replyTo = m.part<ChatReply>("replyTo");
    more.sendAt = m.date("sendAt");
    more.scheduledId = m.integer("scheduledId");
    line.pinned = m.flag("pinned");
    line.readAt = m.date("readAt");
    line.deliveredAt = m.date("deliveredAt");
    more.held = m.optionalText("held");
    more.heldDetail = m.text("heldDetail");
    line.threads = uniqueTexts(m["threads"]);
    line.hidden = m.flag("hidden");
    more.revealedAt = m.date("revealedAt");
    more.theirReactionAt = m.date("theirReactionAt");
    line.reactions = readReactions(m["reactions"]);
    more.addTo = m.integer("addTo");
    more.expiresAt = m.date("expiresAt");
    more.friendRequestId = m.integer("friendRequestId");
    more.friendRequestAnswer = m.optionalText("friendRequestAnswer");
    more.deleteRequestId = m.integer("deleteRequestId");
    more.deleteRequestAnswer = m.optionalText("deleteRequestAnswer");
    more.transcript = m.text("transcript");
    more.sealed = m.text("sealed");
    line.fromUserId = m.integer("fromUserId");
    line.fromName = m.text("fromName");
    line.notice = m.flag("notice");
    more.groupInvite = m.integer("groupInvite");
    more.groupInviteAnswer = m.optionalText("groupInviteAnswer");
    // A system member that is absent, empty or not an object is passed over and the line is kept;
    // only nesting beyond the limit gives up the whole line.
    if (const Json* system = m["system"]; system && system->is_object() && !system->empty()) {
        // Details nested past any the service writes are no line of this system's.
        if (!received_bounds::nestsWithin(*system, received_bounds::depthLimit)) return std::nullopt;
        more.system = *system;
    }
    more.clientId = m.text("clientId");
    line.call = m.part<ChatCall>("call");
    more.audience = m.text("audience");
    more.audienceWith = m.integer("audienceWith");
    line.welcome = m.flag("welcome");
    // A line with nothing extra never asks for editable extras. This has to come before the status
    // check below, which reads the client id through line.extras(), and `more` must not be used
    // after the move.
    if (more != ChatLineExtras{}) line.editExtras() = std::move(more);
    // A line cannot still be on its way after a restart without a client id to repeat it
    // under, nor over a direct link that no longer exists.
    if (line.status == ChatStatus::sending && (line.extras().clientId.isEmpty() || (line.attachment && line.attachment->direct))) {
        line.status = ChatStatus::failed;
    }
    return line;
}

// A change left unset keeps the old value. Dates and answers can therefore be replaced but not
// taken away here, while plain texts and numbers can be set back to empty or zero.
ChatLine ChatLine::copyWith(const ChatLineChanges& c) const {
    ChatLine copy = *this;
    if (c.at) copy.at = *c.at;
    if (c.attachment) copy.attachment = c.attachment;
    if (c.audience) copy.editExtras().audience = *c.audience;
    if (c.audienceWith) copy.editExtras().audienceWith = *c.audienceWith;
    if (c.audio) copy.audio = c.audio;
    if (c.clientId) copy.editExtras().clientId = *c.clientId;
    if (c.deleteRequestAnswer) copy.editExtras().deleteRequestAnswer = c.deleteRequestAnswer;
    if (c.deliveredAt) copy.deliveredAt = c.deliveredAt;
    if (c.groupInviteAnswer) copy.editExtras().groupInviteAnswer = c.groupInviteAnswer;
    if (c.held) copy.editExtras().held = c.held;
    if (c.heldDetail) copy.editExtras().heldDetail = *c.heldDetail;
    if (c.location) copy.location = c.location;
    if (c.pinned) copy.pinned = *c.pinned;
    if (c.reactions) copy.reactions = *c.reactions;
    if (c.readAt) copy.readAt = c.readAt;
    if (c.revealedAt) copy.editExtras().revealedAt = c.revealedAt;
    if (c.scheduledId) copy.editExtras().scheduledId = *c.scheduledId;
    if (c.sendAt) copy.editExtras().sendAt = c.sendAt;
    if (c.serverId) copy.serverId = *c.serverId;
    if (c.status) copy.status = *c.status;
    if (c.text) copy.text = *c.text;
    if (c.threads) copy.threads = *c.threads;
    if (c.transcript) copy.editExtras().transcript = *c.transcript;
    // Comes after all the edits, since one of them may have set the last extra back to its
    // default, such as an emptied transcript.
    copy.extrasPart.dropIfDefault();
    return copy;
}

// The first matching case wins, so the order of the branches matters: an attachment goes before a
// location, and both before the rest. Audio, ping and group invitation labels stand in for a
// missing text only; with a text, the line falls through to the later cases.
QString ChatLine::preview() const {
    QString label;
    if (attachment) {
        label = QStringLiteral(u"📎 ") + attachment->name;
    } else if (location) {
        // Either a length in minutes or an end time makes the location a live one.
        const bool live = location->liveMinutes != 0 || location->liveUntil;
        label = live ? QStringLiteral(u"📍 Live location") : QStringLiteral(u"📍 Location");
    }
    QString result;
    if (!label.isEmpty()) {
        // An attachment named a.pdf with the text "See this" reads "a.pdf · See this" after its
        // sign; without a text, the label stands alone.
        result = text.isEmpty() ? label : label + QStringLiteral(u" · ") + text;
    } else if (audio && text.isEmpty()) {
        result = QStringLiteral(u"🎤 ") + (audio->title.isEmpty() ? QStringLiteral("Voice note") : audio->title);
    } else if (ping && text.isEmpty()) {
        result = QStringLiteral("ping");
    } else if (hidden && !fromMe && !extras().revealedAt) {
        // Reached for a received line with no reveal date yet. The sender's own copy, or a line
        // already revealed, goes on to the cases below.
        result = QStringLiteral(u"🔒 Guarantee read message");
    } else if (extras().groupInvite >= 1 && text.isEmpty()) {
        result = QStringLiteral(u"👥 Invitation to a group");
    } else if (call) {
        result = QStringLiteral(u"📞 ") + text;
    } else {
        result = text;
    }
    // The clock goes before whatever was chosen above, so a scheduled voice note carries both
    // signs.
    return status == ChatStatus::scheduled ? QStringLiteral(u"🕓 ") + result : result;
}

}  // namespace velto

// Bounds on what a friend's device sends (received_bounds.h).
namespace velto::received_bounds {

namespace {

// `i` must lie within the text; the unit after it is checked here. A lone surrogate is no pair and
// so counts as one code point in bounded.
bool pairAt(const QString& text, qsizetype i) {
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
}

// A text never has fewer UTF-16 units than code points, so most texts are known to fit at once.
bool fits(const QString& text, qsizetype max) { return text.size() <= max; }

// How far before a cut the grapheme search starts: far longer than any real character.
constexpr qsizetype lookBack = 256;
// The finder must see what follows the cut, such as a combining mark, to know whether the cut
// would split a character.
constexpr qsizetype lookAhead = 64;

// An estimate of the size as JSON, without dumping the value. Strings count their stored bytes and
// two quotes, not any escapes; an object or array counts only its brackets, because json::walk
// brings its contents separately.
qsizetype scalarBytes(const Json& value) {
    if (value.is_string()) return qsizetype(value.get_ref<const std::string&>().size()) + 2;
    if (value.is_number()) return 20;
    if (value.is_structured()) return 2;
    return 5;
}

}  // namespace

// `max` counts code points, not UTF-16 units. Three emoji of two units each fill six units, yet
// with a max of 3 they are returned whole.
QString bounded(const QString& text, qsizetype max) {
    if (fits(text, max)) return text;
    qsizetype end = 0;
    // Steps over a surrogate pair as one, so `end` never lands between its halves. For an "a", an
    // emoji and a "b" with a max of 2, it goes to 1 and then 3, and the "b" is cut off.
    for (qsizetype n = 0; n < max && end < text.size(); ++n) end += pairAt(text, end) ? 2 : 1;
    if (end >= text.size()) return text;
    // Graphemes are found in a window around the cut: the whole text may be megabytes.
    qsizetype from = std::max<qsizetype>(0, end - lookBack);
    // Without this step back, the window could open on the second half of a pair, and the finder
    // would see a broken character.
    if (from > 0 && text.at(from).isLowSurrogate()) --from;
    const qsizetype to = std::min(text.size(), end + lookAhead);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(text).mid(from, to - from));
    finder.setPosition(end - from);
    qsizetype cut = end;
    if (!finder.isAtBoundary()) {
        // With "abe", a combining accent and "c" and a max of 3, the cut falls between the e and
        // its accent; the boundary before it is 2, so "ab" is left.
        const qsizetype before = finder.toPreviousBoundary();
        // A character longer than the window (or than the bound) is cut by code points.
        if (before > 0) cut = from + before;
    }
    while (cut > 0 && text.at(cut - 1).isSpace()) --cut;
    // Spaces left at the cut are gone by now: "hi there" with a max of 3 gives "hi". A text
    // returned early above keeps its trailing spaces.
    return text.left(cut);
}

// Cutting first means that only the short preview is scanned for line breaks, not a text of
// megabytes. Each break becomes one space, so the length stays within the bound; a carriage return
// with a line feed gives two.
QString previewOf(const QString& text) {
    QString preview = bounded(text, previewLimit);
    for (QChar& c : preview)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = u' ';
    return preview;
}

// The outermost value has depth 0, so an object or array there is level 1. With a limit of 2,
// {"a":{"b":1}} passes and {"a":{"b":[]}} does not; plain values add no level. The walk stops at
// the first one too deep.
bool nestsWithin(const Json& value, int limit) {
    return json::walk(value, [limit](const Json& one, int depth, const std::string*) {
        return !one.is_structured() || depth + 1 <= limit ? json::Walk::enter : json::Walk::stop;
    });
}

// None means the message is accepted; otherwise the text gives the reason. Depth and size are
// checked in one walk that ends at the first breach, so an oversized message is not counted to its
// end.
std::optional<QString> refusal(const Json& message) {
    qsizetype bytes = 0;
    bool deep = false;
    const bool within = json::walk(message, [&](const Json& one, int depth, const std::string* key) {
        // The flag is needed because json::walk only tells that it was stopped, not which of the
        // two limits stopped it.
        if (one.is_structured() && depth + 1 > depthLimit) {
            deep = true;
            return json::Walk::stop;
        }
        // The body is held by its own cut once it is opened.
        if (depth == 1 && key && *key == "body" && one.is_string()) return json::Walk::enter;
        // The 3 stands for the key's quotes and colon, and the 2 in scalarBytes for a text's
        // quotes: "to":"ann" counts 5 for the value and 5 for the key, 10 in all. An array entry
        // adds 1 instead.
        bytes += scalarBytes(one) + (key ? qsizetype(key->size()) + 3 : 1);
        return bytes <= bytesLimit ? json::Walk::enter : json::Walk::stop;
    });
    if (within) return std::nullopt;
    if (deep) return QStringLiteral("refused, nested deeper than %1 levels").arg(depthLimit);
    return QStringLiteral("refused, more than %1 bytes beside its text").arg(bytesLimit);
}

// A quick test in UTF-16 units that copies no part. False means only that a closer look is needed:
// a text of many emoji can fail here and still come out of bounded whole. A field that boundedLine
// cuts must be tested here too, or a line with only that field too long would be returned uncut.
bool withinBounds(const ChatLine& line) {
    const ChatLineExtras& more = line.extras();
    const auto reactionFits = [](const ChatReaction& reaction) { return fits(reaction.emoji, fieldLimit); };
    return fits(line.text, textLimit) && fits(line.fromName, nameLimit) && fits(more.transcript, transcriptLimit) &&
           fits(more.heldDetail, fieldLimit) && fits(more.held.value_or(QString()), fieldLimit) &&
           fits(more.toDevice, fieldLimit) && fits(more.clientId, fieldLimit) && fits(more.audience, fieldLimit) &&
           more.sealed.size() <= bytesLimit && std::all_of(line.reactions.begin(), line.reactions.end(), reactionFits) &&
           (!line.audio || (fits(line.audio->title, titleLimit) && fits(line.audio->mime, fieldLimit) &&
                            fits(line.audio->fileKey, fieldLimit))) &&
           (!line.attachment || (fits(line.attachment->name, fieldLimit) && fits(line.attachment->kind, fieldLimit) &&
                                 fits(line.attachment->mime, fieldLimit) && fits(line.attachment->fileKey, fieldLimit))) &&
           (!line.replyTo || (fits(line.replyTo->text, quoteLimit) && fits(line.replyTo->name, fieldLimit) &&
                              fits(line.replyTo->lineId, fieldLimit) && fits(line.replyTo->kind, fieldLimit)));
}

// A line that passes the quick test is returned as it came. Otherwise every bounded field goes
// through the cut, which leaves those that fit unchanged, so running a line through twice does no
// further harm.
ChatLine boundedLine(ChatLine line) {
    if (withinBounds(line)) return line;
    line.text = bounded(line.text, textLimit);
    line.fromName = bounded(line.fromName, nameLimit);
    ChatLineExtras more = line.extras();
    more.transcript = bounded(more.transcript, transcriptLimit);
    more.heldDetail = bounded(more.heldDetail, fieldLimit);
    // None stays none, rather than becoming an empty text that toJson would write.
    if (more.held) more.held = bounded(*more.held, fieldLimit);
    more.toDevice = bounded(more.toDevice, fieldLimit);
    more.clientId = bounded(more.clientId, fieldLimit);
    more.audience = bounded(more.audience, fieldLimit);
    // A sealed body is kept to be opened later; one this large could only ever show cut.
    if (more.sealed.size() > bytesLimit) more.sealed.clear();
    // When the long field was elsewhere in the line, the extras are equal and are left untouched.
    if (!(more == line.extras())) line.editExtras() = std::move(more);
    if (!line.reactions.isEmpty()) {
        // The list is copied out, cut and assigned back as a whole; the audio, attachment and
        // reply below are handled the same way, each replaced by a shortened copy instead of being
        // changed in place.
        QList<ChatReaction> reactions = line.reactions.get();
        for (ChatReaction& reaction : reactions) reaction.emoji = bounded(reaction.emoji, fieldLimit);
        line.reactions = reactions;
    }
    if (line.audio) {
        ChatAudio audio = *line.audio;
        audio.title = bounded(audio.title, titleLimit);
        audio.mime = bounded(audio.mime, fieldLimit);
        audio.fileKey = bounded(audio.fileKey, fieldLimit);
        line.audio = std::move(audio);
    }
    if (line.attachment) {
        ChatAttachment attachment = *line.attachment;
        attachment.name = bounded(attachment.name, fieldLimit);
        attachment.kind = bounded(attachment.kind, fieldLimit);
        attachment.mime = bounded(attachment.mime, fieldLimit);
        attachment.fileKey = bounded(attachment.fileKey, fieldLimit);
        line.attachment = std::move(attachment);
    }
    if (line.replyTo) {
        ChatReply reply = *line.replyTo;
        reply.text = bounded(reply.text, quoteLimit);
        reply.name = bounded(reply.name, fieldLimit);
        reply.lineId = bounded(reply.lineId, fieldLimit);
        reply.kind = bounded(reply.kind, fieldLimit);
        line.replyTo = std::move(reply);
    }
    return line;
}

}  // namespace velto::received_bounds
