/*
 * Builds the frames of a session, writes them as JSON text and parses them back. The makers fill a
 * body through the small put helpers; digest and labels frames keep their many texts beside it in
 * a shared, read-only WireTexts. Both encoders go through written(), which streams type, body and
 * texts into a buffer kept per thread. Parsing ends in frameOf(), except that tryParseUtf8() first
 * tries a direct reader for those two large frames. wholeBody() brings the two forms together, for
 * comparing.
 */
#include "session_share/src/models/wire_message.h"

#include "platform/src/json.h"
#include "session_share/src/models/wire_text.h"

#include <QStringDecoder>
#include <utility>

namespace velto {

namespace {

// The order must be that of WireType, as names are looked up by the enum's number and numbers by
// the name's place. A type added to the enum and wireTypeCount but not here still compiles and
// gets an empty name.
const std::array<QString, wireTypeCount>& typeNames() {
    static const std::array<QString, wireTypeCount> names = {
        QStringLiteral("keyx"),          QStringLiteral("sealed"),        QStringLiteral("hello"),
        QStringLiteral("welcome"),       QStringLiteral("member"),        QStringLiteral("digest"),
        QStringLiteral("labels"),        QStringLiteral("card"),          QStringLiteral("friendRequest"),
        QStringLiteral("friendReply"),   QStringLiteral("friendOffer"),   QStringLiteral("friendAccept"),
        QStringLiteral("ask"),           QStringLiteral("askReply"),      QStringLiteral("announce"),
        QStringLiteral("ping"),          QStringLiteral("pong"),          QStringLiteral("message"),
        QStringLiteral("messageQueued"), QStringLiteral("messageDrop"),   QStringLiteral("rename"),
        QStringLiteral("sharedContact"), QStringLiteral("leave"),         QStringLiteral("bye")};
    return names;
}

WireMessage made(WireType type, Json body) { return WireMessage{type, std::move(body), nullptr}; }

// The body gets "from" and nothing else. The frame type tells which half of WireTexts counts; the
// makers leave the other half empty. Copies of the frame share the one const WireTexts, so copying
// stays cheap however many texts there are.
WireMessage withTexts(bool digest, Json from, WireTexts texts) {
    Json body = Json::object();
    body["from"] = std::move(from);
    return WireMessage{digest ? WireType::digest : WireType::labels, std::move(body),
                       std::make_shared<const WireTexts>(std::move(texts))};
}

void putText(Json& body, const char* key, const QString& value) { body[key] = json::fromText(value); }

// Leaving out an empty text loses nothing for keys that WireReader reads with an empty fallback,
// and keeps the frame short.
void putTextIfAny(Json& body, const char* key, const QString& value) {
    if (!value.isEmpty()) putText(body, key, value);
}

// Zero and negative ids are left out. WireReader gives 0 for an absent id, so 0 means "no id" at
// both ends.
void putIdIfAny(Json& body, const char* key, qint64 value) {
    if (value > 0) body[key] = value;
}

Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) list.push_back(json::fromText(text));
    return list;
}

Json labelsTree(const QMap<QString, QString>& labels) {
    // The keys of a map are distinct, so each is appended without the look-up that inserting
    // into an ordered object does, which made a tree of many labels cost their square.
    Json map = Json::object();
    // Works on the object's underlying list of pairs, which does not look for an equal key.
    // Appending here from a source that can repeat a key would put that key in the frame twice.
    Json::object_t& object = map.get_ref<Json::object_t&>();
    object.reserve(size_t(labels.size()));
    for (auto it = labels.begin(); it != labels.end(); ++it) object.emplace_back(it.key().toStdString(), json::fromText(it.value()));
    return map;
}

}  // namespace

QString wireTypeName(WireType type) { return typeNames()[std::size_t(type)]; }

// Exact, case-sensitive match: "Ping" gives none. The place in the list is cast straight back to
// the enum.
std::optional<WireType> wireTypeNamed(const QString& name) {
    const auto& names = typeNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return WireType(i);
    return std::nullopt;
}

// Large frames are written into kept buffers, as a fresh buffer of some hundred kilobytes costs
// more in page faults than writing it does.
constexpr std::size_t keptBuffer = 1 << 20;

namespace {

// The frame's UTF-8 text, in a buffer kept for the next one.
std::string& written(const WireMessage& frame) {
    // The reference returned is good until the next call on the same thread, which overwrites the
    // buffer. Callers copy the text out before they call anything that writes another frame.
    thread_local std::string out;
    // assign replaces the last frame's text but can reuse its memory. The type name goes in
    // without escaping, as the names are plain letters.
    out.assign("{\"t\":\"");
    out += wireTypeName(frame.type).toStdString();
    out.push_back('"');
    for (auto it = frame.body.begin(); it != frame.body.end(); ++it) {
        // The type is already written. A "t" in the body would give the object two of them.
        if (it.key() == "t") continue;
        out.push_back(',');
        wireText::writeString(out, it.key());
        out.push_back(':');
        wireText::write(out, it.value());
    }
    // The texts come last, so a digest frame reads t, from, hashes. Nothing is put between the
    // body and this call, so writeTexts has to bring its own comma and key.
    if (frame.texts) wireText::writeTexts(out, frame.type == WireType::digest, frame.texts->hashes, frame.texts->labels);
    out.push_back('}');
    return out;
}

// Clearing a string keeps its memory, so the swap with a fresh one is what frees it. The test is
// on capacity: a short frame in a buffer grown past 1,048,576 bytes frees it too. The text is gone
// afterwards, so this comes after the copy.
void dropIfLarge(std::string& out) {
    if (out.capacity() > keptBuffer) std::string().swap(out);
}

// The general way in, through a full tree. The result has no texts beside it: a digest frame read
// here holds its "hashes" in the body.
std::optional<WireMessage> frameOf(QByteArrayView bytes) {
    auto object = wireText::read(bytes);
    if (!object || !object->is_object()) return std::nullopt;
    const Json* name = json::member(*object, "t");
    if (!name || !name->is_string()) return std::nullopt;
    auto type = wireTypeNamed(json::toText(*name));
    if (!type) return std::nullopt;
    // `name` points into this object, so the type had to be worked out before the erase. Taking
    // "t" out keeps the rule that a body never holds it.
    object->erase("t");
    return WireMessage{*type, std::move(*object), nullptr};
}

}  // namespace

QString WireMessage::encode() const {
    std::string& out = written(*this);
    // The text is written into a kept one too, unless a caller still holds the last one.
    thread_local QString text;
    // When a caller still shares the last text, writing through data() would first copy all of its
    // old characters, only to overwrite them. Starting from an empty string skips that copy.
    if (!text.isDetached()) text = QString();
    QStringDecoder fromUtf8(QStringConverter::Utf8);
    // The space asked for is an upper bound, as the number of characters is known only after
    // decoding: "é" is two bytes in `out` but one QChar. The next line cuts the text at the end
    // pointer the decoder returns.
    text.resize(fromUtf8.requiredSpace(qsizetype(out.size())));
    text.truncate(fromUtf8.appendToBuffer(text.data(), QByteArrayView(out.data(), qsizetype(out.size()))) - text.data());
    dropIfLarge(out);
    // Hands the large text over and leaves an empty one behind, so the thread does not hold on to
    // it. Capacity counts QChars of two bytes here, so the limit is 2 MiB of memory, twice that of
    // the byte buffer.
    if (std::size_t(text.capacity()) > keptBuffer) return std::exchange(text, QString());
    return text;
}

// The QByteArray is a full copy, so it stays valid once the kept buffer is freed or written again.
QByteArray WireMessage::encodeUtf8() const {
    std::string& out = written(*this);
    QByteArray bytes(out.data(), qsizetype(out.size()));
    dropIfLarge(out);
    return bytes;
}

// Nothing is escaped, so the input must hold no quote, backslash or control character. "QUI="
// gives {"t":"sealed","c":"QUI="}. Reserving the sum of the three lengths lets the appends run
// without growing the string.
QString WireMessage::sealedText(QByteArrayView base64) {
    static constexpr QLatin1StringView head("{\"t\":\"sealed\",\"c\":\"");
    static constexpr QLatin1StringView tail("\"}");
    QString text;
    text.reserve(head.size() + base64.size() + tail.size());
    text.append(head).append(QLatin1StringView(base64)).append(tail);
    return text;
}

std::optional<WireMessage> WireMessage::tryParse(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    // toUtf8, not an encoder: it writes a lone surrogate as "?", as peers have always read it.
    return frameOf(text.toUtf8());
}

std::optional<WireMessage> WireMessage::tryParseUtf8(QByteArrayView text) {
    // The direct reader covers digest and labels frames in the form it knows. Whatever it declines
    // goes on to frameOf(), so a digest frame written another way is still read, with its texts in
    // the body.
    if (auto texts = wireText::readTexts(text))
        return withTexts(texts->digest, Json(std::move(texts->from)),
                         WireTexts{std::move(texts->hashes), std::move(texts->labels)});
    // Nothing but spaces is no JSON either, so it needs no check of its own here.
    return frameOf(text);
}

// Builds a tree of all the texts when they lie beside the body, so its cost grows with them. They
// are added after "from", the same order written() uses.
Json WireMessage::wholeBody() const {
    if (!texts) return body;
    Json whole = body;
    if (type == WireType::digest) whole["hashes"] = textList(texts->hashes);
    else whole["labels"] = labelsTree(texts->labels);
    return whole;
}

bool WireMessage::operator==(const WireMessage& other) const {
    if (type != other.type) return false;
    // With no texts on either side the bodies are compared as they are. Otherwise both are made
    // whole, so that a frame from tryParse() can equal the same one from tryParseUtf8().
    if (!texts && !other.texts) return body == other.body;
    return wholeBody() == other.wholeBody();
}

// Replaces any "from" the frame came with, so the receiver sees the id given here and not what the
// sender wrote. The texts of a large frame are shared with the copy, not duplicated.
WireMessage WireMessage::taggedFrom(const QString& id) const {
    WireMessage copy = *this;
    putText(copy.body, "from", id);
    return copy;
}

// Names the type alone; nothing of the body is shown.
QString WireMessage::toString() const { return QStringLiteral("WireMessage(") + wireTypeName(type) + QLatin1Char(')'); }

WireMessage WireMessage::keyx(const QString& publicKey) {
    Json body = Json::object();
    putText(body, "p", publicKey);
    return made(WireType::keyx, std::move(body));
}

WireMessage WireMessage::sealed(const QString& sealedText) {
    Json body = Json::object();
    putText(body, "c", sealedText);
    return made(WireType::sealed, std::move(body));
}

// The two flags are written even when false, while the device, proof and ids appear only when
// given.
WireMessage WireMessage::hello(const QString& token, const QString& name, bool shareNames, bool remember,
                               const QString& device, const QString& proof, qint64 userId, qint64 accountDevice) {
    Json body = Json::object();
    putText(body, "token", token);
    putText(body, "name", name);
    body["shareNames"] = shareNames;
    body["remember"] = remember;
    putTextIfAny(body, "device", device);
    putTextIfAny(body, "proof", proof);
    putIdIfAny(body, "userId", userId);
    putIdIfAny(body, "accountDevice", accountDevice);
    return made(WireType::hello, std::move(body));
}

// "members" is written even for an empty list, as [].
WireMessage WireMessage::welcome(const QString& id, const QString& name, bool shareNames, bool remember,
                                 const QList<MemberInfo>& members) {
    Json body = Json::object();
    putText(body, "id", id);
    putText(body, "name", name);
    body["shareNames"] = shareNames;
    body["remember"] = remember;
    Json list = Json::array();
    for (const MemberInfo& info : members) list.push_back(info.toJson());
    body["members"] = std::move(list);
    return made(WireType::welcome, std::move(body));
}

// The member's own JSON is the whole body, not nested under a key. WireReader::memberInfo() counts
// on that and reads the body itself.
WireMessage WireMessage::member(const MemberInfo& info) { return made(WireType::member, info.toJson()); }

WireMessage WireMessage::digest(const QStringList& hashes, const QString& from) {
    return withTexts(true, json::fromText(from), WireTexts{hashes, {}});
}

WireMessage WireMessage::labels(const QMap<QString, QString>& labels, const QString& from) {
    return withTexts(false, json::fromText(from), WireTexts{{}, labels});
}

// The card is passed on as a tree and not rebuilt from a ContactCard, so keys this program does
// not know survive.
WireMessage WireMessage::card(const QString& from, const Json& card) {
    Json body = Json::object();
    putText(body, "from", from);
    body["card"] = card;
    return made(WireType::card, std::move(body));
}

WireMessage WireMessage::friendRequest(const QString& from, const QString& to, const QString& name,
                                       const QString& text, const QString& photo, const QString& number,
                                       const QString& deviceKey, qint64 userId) {
    Json body = Json::object();
    putText(body, "from", from);
    putText(body, "to", to);
    putText(body, "name", name);
    putText(body, "text", text);
    putTextIfAny(body, "photo", photo);
    putTextIfAny(body, "number", number);
    putTextIfAny(body, "deviceKey", deviceKey);
    putIdIfAny(body, "userId", userId);
    return made(WireType::friendRequest, std::move(body));
}

// "accepted" is written for a refusal too, though WireReader would also read an absent one as
// false.
WireMessage WireMessage::friendReply(bool accepted, const QString& from, const QString& to, const QString& name,
                                     const QString& number, const QString& deviceKey, qint64 userId) {
    Json body = Json::object();
    putText(body, "from", from);
    putText(body, "to", to);
    putText(body, "name", name);
    body["accepted"] = accepted;
    putTextIfAny(body, "number", number);
    putTextIfAny(body, "deviceKey", deviceKey);
    putIdIfAny(body, "userId", userId);
    return made(WireType::friendReply, std::move(body));
}

// The answer lies in the frame's type, and the body is the same for both. It has no "accepted"
// key, so a receiver must go by the type.
WireMessage WireMessage::friendOffer(bool accept, const QString& from, const QString& to, const QString& name,
                                     const QString& number, const QString& deviceKey, qint64 userId) {
    Json body = Json::object();
    putText(body, "from", from);
    putText(body, "to", to);
    putText(body, "name", name);
    putTextIfAny(body, "number", number);
    putTextIfAny(body, "deviceKey", deviceKey);
    putIdIfAny(body, "userId", userId);
    return made(accept ? WireType::friendAccept : WireType::friendOffer, std::move(body));
}

// The prompt travels as its name, and storyPrompt::parse() turns a name it does not know into
// tellStory.
WireMessage WireMessage::ask(const QString& digest, StoryPrompt prompt, const QString& to) {
    Json body = Json::object();
    putText(body, "to", to);
    putText(body, "digest", digest);
    putText(body, "prompt", storyPrompt::name(prompt));
    return made(WireType::ask, std::move(body));
}

WireMessage WireMessage::askReply(bool accepted, const QString& digest, StoryPrompt prompt) {
    Json body = Json::object();
    putText(body, "digest", digest);
    putText(body, "prompt", storyPrompt::name(prompt));
    body["accepted"] = accepted;
    return made(WireType::askReply, std::move(body));
}

// Both lists have the same type, so the compiler does not notice swapped arguments: ids come first
// here, while the body starts with the names.
WireMessage WireMessage::announce(const QString& digest, StoryPrompt prompt, const QStringList& tellerIds,
                                  const QStringList& tellers) {
    Json body = Json::object();
    body["tellers"] = textList(tellers);
    body["tellerIds"] = textList(tellerIds);
    putText(body, "digest", digest);
    putText(body, "prompt", storyPrompt::name(prompt));
    return made(WireType::announce, std::move(body));
}

WireMessage WireMessage::message(const QString& from, const QString& text, const QString& to) {
    Json body = Json::object();
    putText(body, "from", from);
    putText(body, "to", to);
    putText(body, "text", text);
    return made(WireType::message, std::move(body));
}

// "waiting" is written even when it is 0. WireReader takes an absent one as 1, so leaving out a
// zero would change its meaning.
WireMessage WireMessage::messageQueued(const QString& from, const QString& to, qint64 waiting) {
    Json body = Json::object();
    putText(body, "from", from);
    putText(body, "to", to);
    body["waiting"] = waiting;
    return made(WireType::messageQueued, std::move(body));
}

WireMessage WireMessage::messageDrop(const QString& from, const QString& to) {
    Json body = Json::object();
    putText(body, "from", from);
    putText(body, "to", to);
    return made(WireType::messageDrop, std::move(body));
}

WireMessage WireMessage::rename(const QString& name, const QString& from) {
    Json body = Json::object();
    putText(body, "name", name);
    putText(body, "from", from);
    return made(WireType::rename, std::move(body));
}

// "number" is written even when empty, unlike in the friend frames.
WireMessage WireMessage::sharedContact(const QString& from, const QString& to, const QString& name,
                                       const QString& number) {
    Json body = Json::object();
    putText(body, "from", from);
    putText(body, "to", to);
    putText(body, "name", name);
    putText(body, "number", number);
    return made(WireType::sharedContact, std::move(body));
}

// The member is named under "id", not "from", so it is WireReader::id() that finds it.
WireMessage WireMessage::leave(const QString& id) {
    Json body = Json::object();
    putText(body, "id", id);
    return made(WireType::leave, std::move(body));
}

// No reason leaves the key out, while an empty one is written as "reason":"". WireReader::has()
// can tell the two apart.
WireMessage WireMessage::bye(const std::optional<QString>& reason) {
    Json body = Json::object();
    if (reason) putText(body, "reason", *reason);
    return made(WireType::bye, std::move(body));
}

// Made on the first call and kept until the program ends, so callers may hold the reference. Being
// const, it can be shared by all of them.
const WireMessage& WireMessage::ping() {
    static const WireMessage frame = made(WireType::ping, Json::object());
    return frame;
}

const WireMessage& WireMessage::pong() {
    static const WireMessage frame = made(WireType::pong, Json::object());
    return frame;
}

}  // namespace velto
