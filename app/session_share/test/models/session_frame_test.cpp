/*
 * Checks the conversion between typed session frames, their wire messages and JSON text, in both
 * directions. A table pairs frames with exact texts, and each pair is encoded, parsed back and
 * decoded, so a changed key name, key order or omission shows up as a mismatch. A second check
 * feeds awkward and very large texts to the byte writer and compares the result with what the JSON
 * library gives for the same content. The rest pin down how decoding treats gaps and wrong types:
 * a missing key takes a default, while a key of the wrong type throws, apart from a bye's reason.
 */
#include "session_share/src/models/session_frame.h"

#include "platform/src/json.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using F = SessionFrame;

// Every kind of frame, with the exact text peers of this system send and read.
TEST(SessionFrame, EveryKindReadsAndWritesTheWireText) {
    struct Case {
        SessionFrame frame;
        QString text;
    };
    // The closing 0 leaves no key in the expected texts, whereas the 7 before it appears as
    // "userId":7. The same member is used in the welcome and member cases, so both must write it
    // alike.
    const MemberInfo ann{QStringLiteral("p1"), QStringLiteral("Ann"), true, false, 7, 0};
    // The texts are compared character for character, so key order counts. Some empty values are
    // still written, such as "to":"" in a message and "number":"" in a shared contact, while a
    // friend request without a photo, number, device key or user id has no such keys. An offer
    // with accept set keeps its C++ type but is written under another name, friendAccept. The hub
    // member is given no name and is written as "Peer".
    const std::vector<Case> cases = {
        {F::Keyx{"K"}, R"({"t":"keyx","p":"K"})"},
        {F::Sealed{"C"}, R"({"t":"sealed","c":"C"})"},
        {F::Hello{.token = "TOK", .name = "Ann", .shareNames = true},
         R"({"t":"hello","token":"TOK","name":"Ann","shareNames":true,"remember":false})"},
        {F::Hello{.token = "TOK", .name = "Ann", .remember = true, .device = "dev", .proof = "pr", .userId = 3, .accountDevice = 4},
         R"({"t":"hello","token":"TOK","name":"Ann","shareNames":false,"remember":true,"device":"dev","proof":"pr",)"
         R"("userId":3,"accountDevice":4})"},
        {F::Welcome{.id = "p2", .name = "Host", .remember = true, .members = {ann, MemberInfo{.id = "hub"}}},
         R"({"t":"welcome","id":"p2","name":"Host","shareNames":false,"remember":true,"members":[)"
         R"({"id":"p1","name":"Ann","shareNames":true,"remember":false,"userId":7},)"
         R"({"id":"hub","name":"Peer","shareNames":false,"remember":false}]})"},
        {F::Member{ann}, R"({"t":"member","id":"p1","name":"Ann","shareNames":true,"remember":false,"userId":7})"},
        {F::Digest{.from = "p1", .hashes = {"a", "b"}}, R"({"t":"digest","from":"p1","hashes":["a","b"]})"},
        {F::Labels{.from = "hub", .labels = {{"a", "Ann"}, {"b", "Bo"}}},
         R"({"t":"labels","from":"hub","labels":{"a":"Ann","b":"Bo"}})"},
        {F::Card{.from = "p1", .card = json::parse(R"({"name":"Ann","phone":"555"})").value()},
         R"({"t":"card","from":"p1","card":{"name":"Ann","phone":"555"}})"},
        {F::FriendRequest{.from = "p1", .to = "hub", .name = "Ann", .text = "hi"},
         R"({"t":"friendRequest","from":"p1","to":"hub","name":"Ann","text":"hi"})"},
        {F::FriendRequest{.from = "p1", .to = "hub", .name = "Ann", .text = "hi", .photo = "QQ==", .number = "555",
                          .deviceKey = "device:1", .userId = 9},
         R"({"t":"friendRequest","from":"p1","to":"hub","name":"Ann","text":"hi","photo":"QQ==","number":"555",)"
         R"("deviceKey":"device:1","userId":9})"},
        {F::FriendReply{.from = "hub", .to = "p1", .name = "Host", .accepted = true, .deviceKey = "device:2", .userId = 5},
         R"({"t":"friendReply","from":"hub","to":"p1","name":"Host","accepted":true,"deviceKey":"device:2","userId":5})"},
        {F::FriendOffer{.from = "p1", .to = "p2", .name = "Ann", .number = "555"},
         R"({"t":"friendOffer","from":"p1","to":"p2","name":"Ann","number":"555"})"},
        {F::FriendOffer{.accept = true, .from = "p2", .to = "p1", .name = "Bo", .deviceKey = "device:3", .userId = 4},
         R"({"t":"friendAccept","from":"p2","to":"p1","name":"Bo","deviceKey":"device:3","userId":4})"},
        {F::Ask{.to = "p1", .digest = "d", .prompt = StoryPrompt::howYouMet, .from = "hub"},
         R"({"t":"ask","to":"p1","digest":"d","prompt":"howYouMet","from":"hub"})"},
        {F::AskReply{.digest = "d", .prompt = StoryPrompt::tellStory, .accepted = true},
         R"({"t":"askReply","digest":"d","prompt":"tellStory","accepted":true})"},
        {F::Announce{.tellers = {"Ann"}, .tellerIds = {"p1"}, .digest = "d", .prompt = StoryPrompt::tellStory},
         R"({"t":"announce","tellers":["Ann"],"tellerIds":["p1"],"digest":"d","prompt":"tellStory"})"},
        {F::Ping{}, R"({"t":"ping"})"},
        {F::Pong{}, R"({"t":"pong"})"},
        {F::Message{.from = "p1", .to = "", .text = "hi"}, R"({"t":"message","from":"p1","to":"","text":"hi"})"},
        {F::MessageQueued{.from = "p2", .to = "p1", .waiting = 3},
         R"({"t":"messageQueued","from":"p2","to":"p1","waiting":3})"},
        {F::MessageDrop{.from = "p1", .to = "p2"}, R"({"t":"messageDrop","from":"p1","to":"p2"})"},
        {F::Rename{.name = "Ann B", .from = "p1"}, R"({"t":"rename","name":"Ann B","from":"p1"})"},
        {F::SharedContact{.from = "p1", .to = "p2", .name = "Kim", .number = ""},
         R"({"t":"sharedContact","from":"p1","to":"p2","name":"Kim","number":""})"},
        {F::Leave{"p3"}, R"({"t":"leave","id":"p3"})"},
        {F::Bye{}, R"({"t":"bye"})"},
        {F::Bye{QStringLiteral("this session is full")}, R"({"t":"bye","reason":"this session is full"})"},
    };
    // Holds variant indices, so kinds with two cases, such as Hello and Bye, count once. The size
    // check after the loop then fails when a kind is added to the variant without a case in the
    // table.
    QSet<std::size_t> kinds;
    for (const Case& c : cases) {
        kinds.insert(c.frame.kind.index());
        EXPECT_EQ(c.frame.wire().encode(), c.text);
        EXPECT_EQ(c.frame.encodeUtf8(), c.text.toUtf8());
        // Reading starts from the literal text and not from the encoder's output, so a mistake
        // made alike in writing and reading can't cancel itself out. The ASSERT leaves the test
        // before a failed parse is dereferenced.
        auto wire = WireMessage::tryParse(c.text);
        ASSERT_TRUE(wire) << c.text.toStdString();
        EXPECT_EQ(SessionFrame::decode(*wire), c.frame) << c.text.toStdString();
    }
    EXPECT_EQ(kinds.size(), std::variant_size_v<SessionFrame::Kind>);
}

// What a session sends is written straight: digest and labels frames from their texts, as a
// join sends them and broadcasts do, and the frames told to one seat. Whatever their texts hold,
// the bytes are those the JSON library writes for the frame's whole tree.
TEST(SessionFrame, FramesWrittenStraightAreTheirWireText) {
    // Between them these cover an empty text, plain ASCII, characters of two, three and four UTF-8
    // bytes, a lone high surrogate, a lone low surrogate between letters, and characters around
    // JSON's escaping rules: quote, backslash, newline, a control character and DEL. The 40
    // letters add a longer run that needs no escaping.
    const QString odd[] = {QString(), QStringLiteral("plain"), QStringLiteral("é ✓ 😀"), QString(QChar(0xD800)),
                           QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b"), QStringLiteral("\"\\\n\x01\x7f"),
                           QString(40, QLatin1Char('x'))};
    // Frames with nothing in them come first, since an empty list or map has no first element for
    // a separator to follow.
    std::vector<SessionFrame> frames = {F::Digest{}, F::Labels{}, F::Ping{}, F::Pong{}};
    for (const QString& text : odd) {
        // The text sits first and last in the list, with a plain one between, so separators are
        // checked next to awkward content; the repeated hash must be kept.
        frames.push_back(F::Digest{.from = text, .hashes = {text, QStringLiteral("a"), text}});
        // Here the text serves as a key as well as a value, so keys need the same escaping as
        // values.
        frames.push_back(F::Labels{.from = text, .labels = {{text, text}, {QStringLiteral("k"), text}}});
        frames.push_back(F::Message{.from = text, .to = text, .text = text});
        frames.push_back(F::FriendRequest{.from = "hub", .to = text, .name = text, .text = text, .number = text});
        frames.push_back(F::SharedContact{.from = text, .to = "p1", .name = text, .number = text});
    }
    // A join's own digests: more than the writer keeps its buffer for.
    QStringList many;
    QMap<QString, QString> names;
    for (int i = 0; i < 20000; ++i) {
        // Each entry is the number in hexadecimal, padded with zeros to 64 characters: 255 gives
        // 62 zeros and then ff. Twenty thousand of them make 1,280,000 characters before quotes
        // and commas. The fixed width also makes the map's sorted order the same as the counting
        // order.
        many.append(QStringLiteral("%1").arg(i, 64, 16, QLatin1Char('0')));
        names.insert(many.last(), QStringLiteral("Person %1").arg(i));
    }
    frames.push_back(F::Digest{.from = "hub", .hashes = many});
    frames.push_back(F::Labels{.from = "p2", .labels = names});
    for (const SessionFrame& frame : frames) {
        const WireMessage wire = frame.wire();
        // The expected bytes are built without the frame's own writer: the type goes in first,
        // because "t" leads every wire text, and then the body's keys in the order the body gives
        // them.
        Json tree = Json::object();
        tree["t"] = wireTypeName(wire.type).toStdString();
        const Json body = wire.wholeBody();
        for (auto it = body.begin(); it != body.end(); ++it) tree[it.key()] = it.value();
        const QByteArray library = json::dump(tree);
        // Two routes are held to the same result: the frame's direct UTF-8 output and the text
        // encoded from its wire message. A change to the escaping in one of them alone fails here.
        EXPECT_EQ(frame.encodeUtf8(), library) << wire.toString().toStdString();
        EXPECT_EQ(wire.encode(), QString::fromUtf8(library)) << wire.toString().toStdString();
    }
}

// What a frame leaves out reads as its getter's default, and a bye's reason that is no text as none.
TEST(SessionFrame, AbsentKeysReadAsTheirDefaults) {
    struct Case {
        const char* text;
        SessionFrame frame;
    };
    // Defaults aren't all empty: a missing waiting count reads as 1, a missing name as "Peer", and
    // the unknown prompt "other" as tellStory. The two bye cases with a reason differ: the number
    // 5 counts as no reason at all, while an empty text is kept as a reason that is present but
    // empty.
    for (const Case& c : {
             Case{R"({"t":"messageQueued","from":"p1"})", F::MessageQueued{.from = "p1", .to = "", .waiting = 1}},
             Case{R"({"t":"rename","from":"p1"})", F::Rename{.name = "Peer", .from = "p1"}},
             Case{R"({"t":"ask","prompt":"other"})", F::Ask{.to = "", .digest = "", .prompt = StoryPrompt::tellStory}},
             Case{R"({"t":"card","from":"p1"})", F::Card{.from = "p1"}},
             Case{R"({"t":"bye","reason":5})", F::Bye{}},
             Case{R"({"t":"bye","reason":""})", F::Bye{QString()}},
         }) {
        EXPECT_EQ(SessionFrame::decode(*WireMessage::tryParse(c.text)), c.frame) << c.text;
    }
}

// A wrong type is not treated like a missing key: the whole frame is refused with WireFrameError
// and no default steps in. One bad element is enough, as in the digest whose list holds "a" and
// then the number 1.
TEST(SessionFrame, AKeyOfTheWrongTypeIsRefused) {
    for (const char* text : {R"({"t":"message","from":"p1","to":"","text":5})", R"({"t":"digest","hashes":["a",1]})",
                             R"({"t":"card","from":"p1","card":[]})", R"({"t":"friendReply","accepted":"yes"})"}) {
        EXPECT_THROW((void)SessionFrame::decode(*WireMessage::tryParse(text)), WireFrameError) << text;
    }
}

}  // namespace
}  // namespace velto
