/*
 * Pins how a frame passes between its JSON text, the WireMessage value with its type and body, and
 * the typed values that WireReader takes out of it. Frames come from the makers or from parsing,
 * go out through encode or encodeUtf8, and are compared by key order, exact text or whole value,
 * so a moved or dropped key shows up. The shorter routes for sealed, digest and labels frames are
 * held against the general one through a JSON tree, and two timing tests bound the cost of large
 * labels frames. MemberInfo is tested last: its JSON reading falls back to defaults where
 * WireReader throws WireFrameError.
 */
#include "session_share/src/models/wire_message.h"

#include "platform/src/json.h"
#include "session_share/src/models/session_frame.h"
#include "session_share/src/models/wire_reader.h"
#include "tests/support/least_time.h"

#include <QElapsedTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

namespace velto {
namespace {

// Takes the keys from the encoded text rather than from the body, so "t" is among them and the
// order is the one a peer sees. A text that does not parse becomes a null Json, which has nothing
// to iterate, and shows as an empty list.
QStringList keysOf(const WireMessage& frame) {
    const Json object = json::parse(frame.encode().toUtf8()).value_or(Json());
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys << QString::fromStdString(it.key());
    return keys;
}

// Ties the numeric value of each type to its name: WireType(0) is "keyx" and WireType(2) is
// "hello". A type added in the middle of the enum shifts the later ones and fails here until the
// list is changed to match.
TEST(WireMessage, TypeNamesInIndexOrder) {
    const QStringList names = {"keyx",          "sealed",      "hello",   "welcome",       "member",
                               "digest",        "labels",      "card",    "friendRequest", "friendReply",
                               "friendOffer",   "friendAccept", "ask",    "askReply",      "announce",
                               "ping",          "pong",        "message", "messageQueued", "messageDrop",
                               "rename",        "sharedContact", "leave", "bye"};
    // Has to stop the test on a mismatch, since the loop indexes names up to wireTypeCount and
    // would run past a shorter list.
    ASSERT_EQ(names.size(), wireTypeCount);
    for (int i = 0; i < wireTypeCount; ++i) {
        EXPECT_EQ(wireTypeName(WireType(i)), names[i]);
        // The lookup by name must undo the lookup by index, so two types cannot share a name.
        EXPECT_EQ(wireTypeNamed(names[i]), WireType(i));
    }
}

TEST(WireMessage, ParseGivesNoneForWhatIsNoFrame) {
    // Three groups: texts that are blank or hold no JSON object, objects cut short, and objects
    // whose "t" is missing, no string or no known name. Names match exactly, so "Ping" and " ping"
    // are refused as "unknown" is.
    const QStringList texts = {
        "", "   \n", "[]", "[{\"t\":\"ping\"}]", "\"ping\"", "42", "null", "{", "{\"t\":\"ping\"",
        "{}", "{\"x\":1}", "{\"t\":5}", "{\"t\":null}", "{\"t\":[\"ping\"]}", "{\"t\":\"Ping\"}",
        "{\"t\":\"PING\"}", "{\"t\":\" ping\"}", "{\"t\":\"unknown\"}", "{\"t\":\"\"}",
    };
    for (const QString& text : texts) EXPECT_FALSE(WireMessage::tryParse(text)) << text.toStdString();
}

TEST(WireMessage, ParseKeepsEveryOtherKeyInOrder) {
    // "t" stands second here and blanks surround the object. Parsing takes "t" out of the body and
    // encoding puts it first, so the written text differs from the one read, while z, a and m keep
    // their order.
    auto frame = WireMessage::tryParse(QStringLiteral(R"(  {"z":1,"t":"ping","a":{"b":[true]},"m":"x"} )"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, WireType::ping);
    EXPECT_EQ(json::dump(frame->body), QByteArray(R"({"z":1,"a":{"b":[true]},"m":"x"})"));
    EXPECT_EQ(frame->encode(), QStringLiteral(R"({"t":"ping","z":1,"a":{"b":[true]},"m":"x"})"));
    EXPECT_EQ(frame->toString(), "WireMessage(ping)");
}

// A text that is no well-formed UTF-16 (a lone surrogate) reads as its UTF-8 form does.
TEST(WireMessage, ParseReadsOddTextsAsTheirUtf8Does) {
    // A high surrogate with no low one after it, and below a low one with no high one before it:
    // neither has a UTF-8 form of its own.
    const QString loneHigh(QChar(0xD800));
    const QString loneLow = QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b");
    // The third text is well formed, with an accented letter and a character that takes a proper
    // surrogate pair, so the loop also covers the ordinary non-ASCII case.
    for (const QString& odd : {loneHigh, loneLow, QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x98\x80")}) {
        const QString text = QStringLiteral(R"({"t":"message","text":")") + odd + QStringLiteral(R"("})");
        const std::optional<WireMessage> frame = WireMessage::tryParse(text);
        ASSERT_TRUE(frame);
        // The expected value takes the other route: the whole text is turned into UTF-8 first and
        // then parsed by the library.
        EXPECT_EQ(WireReader(*frame).text(), json::text(json::parse(text.toUtf8()).value(), "text"));
    }
}

// The text of a frame is what the JSON library writes of "t" followed by the body, whatever the
// body's texts hold.
TEST(WireMessage, EncodeWritesWhatTheLibraryWrites) {
    // The second text holds bytes that are not valid UTF-8, the third needs escapes for a quote, a
    // backslash and control characters, and the last is long enough to show a fault in how the
    // output grows.
    for (const std::string& odd : {std::string("plain"), std::string("\xff\xc0\x80 cut \xe2\x82"),
                                   std::string("\"\\\n\x01\x7f"), std::string("caf\xc3\xa9 \xef\xbb\xbf"),
                                   std::string(300 * 1000, 'x')}) {
        // The odd text serves as a value and as a key, so both are checked for escaping. For
        // "plain" the body is {"text":"plain","plain":[1,-2,0.5,null,true]}.
        const WireMessage frame{WireType::message, Json::object({{"text", odd}, {odd, {1, -2, 0.5, nullptr, true}}})};
        // Starts with "t" and then appends the body's keys in their own order. The comparison
        // relies on Json keeping insertion order.
        Json whole = Json::object({{"t", "message"}});
        for (auto it = frame.body.begin(); it != frame.body.end(); ++it) whole[it.key()] = it.value();
        // The failure message takes the first 40 bytes, or the long text would flood the output.
        EXPECT_EQ(frame.encode(), QString::fromUtf8(json::dump(whole))) << odd.substr(0, 40);
        EXPECT_EQ(frame.encodeUtf8(), frame.encode().toUtf8()) << odd.substr(0, 40);
    }
    // A sealed frame's text written straight from its base64 is the one its maker gives.
    for (const QByteArray& base64 : {QByteArray(), QByteArray("AZaz09-_"), QByteArray(400 * 1000, 'Q')})
        EXPECT_EQ(WireMessage::sealedText(base64), WireMessage::sealed(QString::fromLatin1(base64)).encode());
}

// Frames read from their UTF-8 bytes are the frames read from their text, and the same bytes
// that are no frame are none. Digest and labels frames as this system writes them are read
// straight into their texts, and read, write and decode as those from the tree do.
TEST(WireMessage, ParseOfUtf8ReadsWhatParseOfTheTextReads) {
    // straight tells whether tryParseUtf8 should fill texts instead of building a tree. It is
    // looked at just for the cases that are frames, so the broken texts leave it at its default.
    struct Case {
        QByteArray text;
        bool straight = false;
    };
    // The straight route wants the exact spacing and key order, no escapes, and label keys that
    // ascend without repeats. {"a":"Ann","b":"Bo B"} qualifies, while {"b":"B","a":"A"} and a
    // doubled "a" go through the tree. Non-ASCII is taken in "from" and in label names, but not in
    // hashes or label keys. Whichever route is taken, the resulting frame must be the same.
    const Case cases[] = {
        {R"({"t":"message","text":"caf\u00e9 \"x\""})"}, {"\xEF\xBB\xBF{\"t\":\"ping\"}"},
        {R"(  {"z":1,"t":"ping","a":{"b":[true]}} )"}, {""}, {"   \n"}, {"{"}, {"[]"}, {R"({"t":5})"},
        {R"({"t":"ping"} x)"}, {R"({"t":"ping","t":"pong"})"},
        {R"({"t":"digest","from":"p1","hashes":["a","b","a"]})", true}, {R"({"t":"digest","from":"","hashes":[]})", true},
        {R"({"t":"labels","from":"p1","labels":{"a":"Ann","b":"Bo B"}})", true}, {R"({"t":"labels","from":"p1","labels":{}})", true},
        {"{\"t\":\"labels\",\"from\":\"p1\",\"labels\":{\"a\":\"A\x7f\"}}", true},
        {R"({"t":"labels","from":"p1","labels":{"b":"B","a":"A"}})"}, {R"({"t":"labels","from":"p1","labels":{"a":"A","a":"B"}})"},
        {R"({"t":"digest","from":"p1","hashes":["a\"b"]})"}, {"{\"t\":\"digest\",\"from\":\"p1\",\"hashes\":[\"caf\xc3\xa9\"]}"},
        {R"({"t":"digest", "from":"p1","hashes":["a"]})"}, {R"({"t":"digest","from":"p1","hashes":["a"]} )"},
        {R"({"t":"digest","hashes":["a"],"from":"p1"})"}, {R"({"t":"digest","from":"p1","hashes":["a"],"x":1})"},
        {R"({"t":"digest","from":"p1","hashes":["a",1]})"}, {R"({"t":"digest","from":5,"hashes":[]})"},
        {R"({"t":"digest","from":"p1","hashes":["a")"}, {R"({"t":"labels","from":"p1","labels":{"a":5}})"},
        {R"({"t":"digest","from":"p1"})"},
        {"{\"t\":\"labels\",\"from\":\"p\xc3\xa9\",\"labels\":{\"a\":\"Jos\xc3\xa9 \xf0\x9f\x98\x80\",\"b\":\"\xe2\x9c\x93\"}}", true},
        {"{\"t\":\"labels\",\"from\":\"p1\",\"labels\":{\"\xc3\xa9\":\"A\",\"z\":\"B\"}}"},
        {"{\"t\":\"digest\",\"from\":\"p1\",\"hashes\":[\"\xc3\xa9\"]}"},
    };
    // Turns a refused decode into none, so that two frames which both refuse compare as equal.
    // Another kind of exception is not caught and fails the test.
    const auto decoded = [](const WireMessage& frame) -> std::optional<SessionFrame> {
        try {
            return SessionFrame::decode(frame);
        } catch (const WireFrameError&) {
            return std::nullopt;
        }
    };
    // Bytes that are no UTF-8 (an opened frame never is) are no frame, as the library reads them.
    for (const QByteArray& bad : {QByteArray("{\"t\":\"labels\",\"from\":\"p1\",\"labels\":{\"a\":\"Jos\xc0\x80\"}}"),
                                  QByteArray("{\"t\":\"labels\",\"from\":\"p1\",\"labels\":{\"a\":\"Jos\xed\xa0\x80\"}}"),
                                  QByteArray("{\"t\":\"labels\",\"from\":\"p\xc3\",\"labels\":{}}")}) {
        // The three texts hold an overlong form, an encoded surrogate and a lead byte with no
        // continuation. Apart from those bytes they have the shape that is read straight, so the
        // straight route has to check the encoding itself.
        EXPECT_FALSE(WireMessage::tryParseUtf8(bad)) << bad.toStdString();
        EXPECT_FALSE(json::parse(bad)) << bad.toStdString();
    }
    for (const Case& c : cases) {
        const std::string where = c.text.toStdString();
        const std::optional<WireMessage> straight = WireMessage::tryParseUtf8(c.text);
        // The same bytes by way of a QString, a route that builds a tree.
        const std::optional<WireMessage> tree = WireMessage::tryParse(QString::fromUtf8(c.text));
        // Holds when both are none or both are equal frames. One may keep its content in texts and
        // the other in a tree, so equality has to go by content and not by where it is stored.
        ASSERT_EQ(straight, tree) << where;
        // After the assertion above, a missing tree means a missing straight frame too, so this
        // one check guards both dereferences below.
        if (!tree) continue;
        EXPECT_EQ(bool(straight->texts), c.straight) << where;
        EXPECT_EQ(straight->encodeUtf8(), tree->encodeUtf8()) << where;
        // A frame read straight keeps its sender outside a tree, and the new sender must still
        // replace it when the frame is written.
        EXPECT_EQ(straight->taggedFrom("p9").encodeUtf8(), tree->taggedFrom("p9").encodeUtf8()) << where;
        EXPECT_EQ(decoded(*straight), decoded(*tree)) << where;
        // Asks for the keys of both types, so a digest frame is also asked for "labels" and must
        // answer as its tree does.
        for (const char* key : {"from", "hashes", "labels"})
            EXPECT_EQ(WireReader(*straight).has(key), WireReader(*tree).has(key)) << where << " " << key;
    }
}

// Tagging returns a changed copy. The original is read again afterwards to show that the two do
// not share a body that was written to.
TEST(WireMessage, TaggedFromReplacesFromAndLeavesTheOriginal) {
    // The last argument is an empty "to". It is still written, as the key list below shows, unlike
    // the optional keys of other makers.
    const WireMessage original = WireMessage::message(QStringLiteral("p1"), QStringLiteral("hi"), QString());
    const WireMessage tagged = original.taggedFrom(QStringLiteral("p2"));
    EXPECT_EQ(WireReader(tagged).from(), "p2");
    EXPECT_EQ(WireReader(original).from(), "p1");
    // "from" keeps its place ahead of "to": the value is replaced where it stands, not removed and
    // appended.
    EXPECT_EQ(keysOf(tagged), QStringList({"t", "from", "to", "text"}));
    // A ping has no "from" to replace, so tagging has to add one. A ping made afterwards must
    // still have an empty body.
    const WireMessage pinged = WireMessage::ping().taggedFrom(QStringLiteral("hub"));
    EXPECT_EQ(WireReader(pinged).from(), "hub");
    EXPECT_TRUE(WireMessage::ping().body.empty());
}

TEST(WireMessage, MakersWriteTheirKeysInOrderAndLeaveOutEmptyOnes) {
    struct Case {
        WireMessage frame;
        QStringList keys;
    };
    // userId is 7 and accountDevice 0, so the member frame below writes the first and leaves out
    // the second.
    const MemberInfo seat{QStringLiteral("p1"), QStringLiteral("Ann"), true, false, 7, 0};
    // Several makers appear with and without their optional arguments. An empty text or a zero id
    // leaves its key out: friendOffer with "", "device:3" and 0 adds deviceKey alone. bye differs,
    // since bye() writes no reason while bye(QString()) writes an empty one.
    const std::vector<Case> cases = {
        {WireMessage::keyx(QStringLiteral("K")), {"t", "p"}},
        {WireMessage::sealed(QStringLiteral("C")), {"t", "c"}},
        {WireMessage::hello(QStringLiteral("TOK"), QStringLiteral("Ann"), true, false), {"t", "token", "name", "shareNames", "remember"}},
        {WireMessage::hello(QStringLiteral("TOK"), QStringLiteral("Ann"), true, false, QStringLiteral("dev"),
                            QStringLiteral("proof"), 3, 4),
         {"t", "token", "name", "shareNames", "remember", "device", "proof", "userId", "accountDevice"}},
        {WireMessage::welcome(QStringLiteral("p1"), QStringLiteral("Host"), false, true, {seat}),
         {"t", "id", "name", "shareNames", "remember", "members"}},
        {WireMessage::member(seat), {"t", "id", "name", "shareNames", "remember", "userId"}},
        {WireMessage::digest({"a", "b"}, QStringLiteral("p1")), {"t", "from", "hashes"}},
        {WireMessage::labels({{"a", "Ann"}}, QStringLiteral("p1")), {"t", "from", "labels"}},
        {WireMessage::friendRequest("p1", "hub", "Ann", "hello"), {"t", "from", "to", "name", "text"}},
        {WireMessage::friendRequest("p1", "hub", "Ann", "hello", "pic", "555", "device:1", 9),
         {"t", "from", "to", "name", "text", "photo", "number", "deviceKey", "userId"}},
        {WireMessage::friendReply(true, "hub", "p1", "Host"), {"t", "from", "to", "name", "accepted"}},
        {WireMessage::friendReply(false, "hub", "p1", "Host", "555", "device:2", 5),
         {"t", "from", "to", "name", "accepted", "number", "deviceKey", "userId"}},
        {WireMessage::friendOffer(false, "p1", "p2", "Ann"), {"t", "from", "to", "name"}},
        {WireMessage::friendOffer(true, "p1", "p2", "Ann", "", "device:3", 0), {"t", "from", "to", "name", "deviceKey"}},
        {WireMessage::ask("d", StoryPrompt::howYouMet, "p1"), {"t", "to", "digest", "prompt"}},
        {WireMessage::askReply(true, "d", StoryPrompt::tellStory), {"t", "digest", "prompt", "accepted"}},
        {WireMessage::announce("d", StoryPrompt::tellStory, {"p1"}, {"Ann"}), {"t", "tellers", "tellerIds", "digest", "prompt"}},
        {WireMessage::message("p1", "hi", ""), {"t", "from", "to", "text"}},
        {WireMessage::messageQueued("p1", "p2", 3), {"t", "from", "to", "waiting"}},
        {WireMessage::messageDrop("p1", "p2"), {"t", "from", "to"}},
        {WireMessage::leave("p3"), {"t", "id"}},
        {WireMessage::bye(), {"t"}},
        {WireMessage::bye(QString()), {"t", "reason"}},
        {WireMessage::ping(), {"t"}},
        {WireMessage::pong(), {"t"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keysOf(c.frame), c.keys) << c.frame.encode().toStdString();
        // Compares an optional with a frame, so a text that fails to parse is reported as unequal
        // and nothing is dereferenced.
        EXPECT_EQ(WireMessage::tryParse(c.frame.encode()), c.frame) << c.frame.encode().toStdString();
    }
    // The key lists show no difference between the two types, so the choice made by the first
    // argument is checked here.
    EXPECT_EQ(WireMessage::friendOffer(true, "p1", "p2", "Ann").type, WireType::friendAccept);
    EXPECT_EQ(WireMessage::friendOffer(false, "p1", "p2", "Ann").type, WireType::friendOffer);
}

TEST(WireMessage, GettersReadTheirKeysAndDefaults) {
    // bye() has an empty body, so what is read from it is a default. Most defaults are empty, zero
    // or false, but the name is "Peer", waiting is 1 and the prompt is tellStory.
    const WireMessage empty = WireMessage::bye();
    EXPECT_EQ(WireReader(empty).from(), "");
    EXPECT_EQ(WireReader(empty).token(), "");
    EXPECT_EQ(WireReader(empty).name(), "Peer");
    EXPECT_EQ(WireReader(empty).waiting(), 1);
    EXPECT_FALSE(WireReader(empty).accepted());
    EXPECT_EQ(WireReader(empty).userId(), 0);
    EXPECT_TRUE(WireReader(empty).hashes().isEmpty());
    EXPECT_TRUE(WireReader(empty).labels().isEmpty());
    EXPECT_TRUE(WireReader(empty).members().isEmpty());
    EXPECT_EQ(WireReader(empty).card(), ContactCard());
    EXPECT_EQ(WireReader(empty).prompt(), StoryPrompt::tellStory);
    EXPECT_EQ(WireReader(empty).publicKey(), "");
    EXPECT_EQ(WireReader(empty).locked(), "");

    // A welcome frame that also carries keys of other types: the getters go by key and do not ask
    // for the type.
    auto frame = WireMessage::tryParse(QStringLiteral(
        R"({"t":"welcome","id":"p2","name":"Host","remember":true,"userId":7.9,"accountDevice":-2,)"
        R"("hashes":["a","b"],"labels":{"a":"Ann"},"prompt":"howYouMet","card":{"name":"Ann","phone":"555"},)"
        R"("members":[{"id":"hub","name":"Host","shareNames":true},{}],"waiting":4})"));
    ASSERT_TRUE(frame);
    EXPECT_EQ(WireReader(*frame).id(), "p2");
    EXPECT_EQ(WireReader(*frame).name(), "Host");
    EXPECT_TRUE(WireReader(*frame).remember());
    EXPECT_FALSE(WireReader(*frame).shareNames());
    // A fraction is dropped and not refused, so 7.9 reads as 7. Negative numbers pass unchanged,
    // as accountDevice shows.
    EXPECT_EQ(WireReader(*frame).userId(), 7);
    EXPECT_EQ(WireReader(*frame).accountDevice(), -2);
    EXPECT_EQ(WireReader(*frame).hashes(), QStringList({"a", "b"}));
    EXPECT_EQ(WireReader(*frame).labels(), (QMap<QString, QString>{{"a", "Ann"}}));
    EXPECT_EQ(WireReader(*frame).prompt(), StoryPrompt::howYouMet);
    EXPECT_EQ(WireReader(*frame).card().phone, "555");
    EXPECT_EQ(WireReader(*frame).waiting(), 4);
    ASSERT_EQ(WireReader(*frame).members().size(), 2);
    EXPECT_EQ(WireReader(*frame).members()[0], (MemberInfo{"hub", "Host", true, false, 0, 0}));
    // An empty object keeps its place in the list as a default member, which is why the size is 2.
    EXPECT_EQ(WireReader(*frame).members()[1], MemberInfo());
    // memberInfo builds a member from the frame's own top-level keys, so it sees the same 7.
    EXPECT_EQ(WireReader(*frame).memberInfo().userId, 7);
    const WireMessage queued = *WireMessage::tryParse(R"({"t":"messageQueued","from":"p1"})");
    EXPECT_EQ(WireReader(queued).waiting(), 1);
    // A prompt name that is not known reads as the default and does not throw.
    const WireMessage ask = *WireMessage::tryParse(R"({"t":"ask","prompt":"other"})");
    EXPECT_EQ(WireReader(ask).prompt(), StoryPrompt::tellStory);
}

TEST(WireMessage, GettersRefuseValuesOfTheWrongType) {
    // Parsing accepts this frame although its values have the wrong types. The check comes when a
    // getter reads the key: a missing key gives a default, a key of the wrong type throws.
    auto frame = WireMessage::tryParse(QStringLiteral(
        R"({"t":"digest","from":5,"accepted":"yes","userId":"7","hashes":["a",1],"labels":{"a":2},"members":{},)"
        R"("card":[],"waiting":"many"})"));
    ASSERT_TRUE(frame);
    EXPECT_THROW((void)WireReader(*frame).from(), WireFrameError);
    EXPECT_THROW((void)WireReader(*frame).accepted(), WireFrameError);
    EXPECT_THROW((void)WireReader(*frame).userId(), WireFrameError);
    // One wrong element refuses the whole list: "a" is not returned without the 1.
    EXPECT_THROW((void)WireReader(*frame).hashes(), WireFrameError);
    EXPECT_THROW((void)WireReader(*frame).labels(), WireFrameError);
    EXPECT_THROW((void)WireReader(*frame).members(), WireFrameError);
    EXPECT_THROW((void)WireReader(*frame).card(), WireFrameError);
    EXPECT_THROW((void)WireReader(*frame).waiting(), WireFrameError);
}

// A session's labels frame holds a name for each of up to tens of thousands of digests: made
// and written, it costs about what the digest frame of the same digests does.
TEST(WireMessage, ALabelsFrameOfTenThousandCostsAboutWhatItsDigestFrameDoes) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
    // The skip returns from the test, so nothing below runs in such builds, though it is still
    // compiled.
    GTEST_SKIP() << "the cost of a labels frame against a digest frame is measured in optimised builds";
#endif
    QStringList digests;
    QMap<QString, QString> labels;
    for (int i = 0; i < 10000; ++i) {
        // The number is padded to five digits, so 42 gives d00042 and the text order equals the
        // number order. The list and the sorted map then hold the same keys in the same sequence.
        digests.append(QStringLiteral("d%1aaaaaaaaaaaaaaaaaaa==").arg(i, 5, 10, QChar(u'0')));
        labels.insert(digests.last(), QStringLiteral("Person %1").arg(i));
    }
    // Both the making and the writing of the frame fall inside the timed call.
    const qint64 digestFrame = leastNanos(3, [&] { EXPECT_FALSE(WireMessage::digest(digests, "p1").encode().isEmpty()); });
    const qint64 labelsFrame = leastNanos(3, [&] { EXPECT_FALSE(WireMessage::labels(labels, "p1").encode().isEmpty()); });
    const WireMessage made = WireMessage::labels(labels, "p1");
    // Checked outside the timing: a frame that was quick because it lost names would fail here.
    EXPECT_EQ(WireReader(made).labels(), labels);
    // A ratio and not a fixed time, so the bound moves with the speed of the machine: at 2 ms for
    // the digest frame, the labels frame must stay under 10 ms.
    EXPECT_LT(labelsFrame, 5 * digestFrame) << "labels " << labelsFrame / 1000 << " us, digests " << digestFrame / 1000 << " us";
}

// An opened labels frame of 10,000 names becomes its record at about the cost of taking the map
// out of a tree already made: the text is read with no tree of the names between.
TEST(WireMessage, ALabelsFrameOfTenThousandReadsAtAboutTheCostOfItsMap) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the cost of reading a labels frame is measured in optimised builds";
#endif
    QMap<QString, QString> labels;
    for (int i = 0; i < 10000; ++i)
        labels.insert(QStringLiteral("d%1aaaaaaaaaaaaaaaaaaa==").arg(i, 5, 10, QChar(u'0')), QStringLiteral("Person %1").arg(i));
    // Written by SessionFrame from a sorted map, so the label keys ascend as the straight route
    // requires.
    const QByteArray text = SessionFrame(SessionFrame::Labels{.from = "p1", .labels = labels}).encodeUtf8();
    // The floor: the map taken out of a tree already made, as reading did before it read straight.
    const WireMessage tree = *WireMessage::tryParse(QString::fromUtf8(text));
    // Without a tree here the floor would time something else and the limit below would mean
    // nothing.
    ASSERT_FALSE(tree.texts);
    const qint64 fromTree = leastNanos(5, [&] { EXPECT_EQ(WireReader(tree).labels().size(), 10000); });
    // Times the whole way from bytes to record: parse, decode and taking the Labels out, where
    // std::get throws if the kind is another. The limit, 2.5 times the floor in whole numbers,
    // would be 10 ms for a floor of 4 ms, and a cost of 3.6 floors exceeds it.
    const qint64 read = leastNanos(5, [&] {
        const auto record = std::get<SessionFrame::Labels>(SessionFrame::decode(*WireMessage::tryParseUtf8(text)).kind);
        EXPECT_EQ(record.labels.size(), 10000);
    });
    // Read through a tree, as before, it costs 3.6 to 4.6 times the floor.
    EXPECT_LT(read, 5 * fromTree / 2) << "read " << read / 1000 << " us, from the tree " << fromTree / 1000 << " us";
}

// Ids of 0 are left out of the JSON, while both flags are written even when false.
TEST(MemberInfo, WritesIdsOnlyAboveZeroAndReadsLeniently) {
    EXPECT_EQ(json::dump(MemberInfo{"p1", "Ann", false, true, 0, 0}.toJson()),
              QByteArray(R"({"id":"p1","name":"Ann","shareNames":false,"remember":true})"));
    EXPECT_EQ(json::dump(MemberInfo{"p1", "Ann", false, false, 3, 4}.toJson()),
              QByteArray(R"({"id":"p1","name":"Ann","shareNames":false,"remember":false,"userId":3,"accountDevice":4})"));

    struct Case {
        const char* json;
        MemberInfo expected;
    };
    // A field of the wrong type takes its own default and leaves the others alone: a null name
    // becomes "Peer" and remember:1 reads as false. An empty name is a proper text and stays
    // empty, and an array in place of the object gives the defaults throughout.
    for (const Case& c : {
             Case{R"({})", MemberInfo{"", "Peer", false, false, 0, 0}},
             Case{R"({"id":7,"name":null,"shareNames":"yes","remember":1,"userId":"3","accountDevice":[]})",
                  MemberInfo{"", "Peer", false, false, 0, 0}},
             Case{R"({"id":"p4","name":"","shareNames":true,"remember":true,"userId":7.9,"accountDevice":2})",
                  MemberInfo{"p4", "", true, true, 7, 2}},
             Case{R"([1,2])", MemberInfo{"", "Peer", false, false, 0, 0}},
         }) {
        EXPECT_EQ(MemberInfo::fromJson(json::parse(c.json).value()), c.expected) << c.json;
    }
}

}  // namespace
}  // namespace velto
