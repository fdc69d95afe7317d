/*
 * Checks the forms in which device keys, signed device lists and an account's key bundle are
 * stored or published, without any service. The key pair tests fix lengths and layout, the list
 * tests cover signing, strict reading and the order of retired keys, and the bundle tests cover
 * lenient reading, replacing a device's pair and merging. The three build on each other: a list is
 * signed by an identity pair, and a bundle holds that identity along with the pairs of the
 * devices. Keys are random in each test, so expectations compare keys with each other or with
 * hand-made fillers.
 */
#include "e2e/src/account_keys.h"
#include "e2e/src/device_key_pair.h"
#include "e2e/src/signed_device_list.h"
#include "e2e/src/velto_e2e.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(e2e_key_pair, TextAndJwkFormsHaveTheirLengths) {
    const DeviceKeyPair pair = DeviceKeyPair::generate();
    ASSERT_EQ(pair.publicKey().size(), 65);
    // The public key is an uncompressed curve point: the byte 4, then x and y of 32 bytes each,
    // which makes 1 + 32 + 32 = 65. The check on the JWK below puts it together again from these
    // parts.
    EXPECT_EQ(pair.publicKey()[0], '\4');
    EXPECT_EQ(pair.privateKey().size(), 32);
    const QString text = pair.encode();
    // Unpadded base64 turns 65 bytes into 87 characters and 32 bytes into 43; with the dot between
    // them that is 87 + 1 + 43 = 131.
    EXPECT_EQ(text.size(), 131);
    auto back = DeviceKeyPair::decode(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->publicKey(), pair.publicKey());
    EXPECT_EQ(back->privateKey(), pair.privateKey());
    const Json jwk = pair.jwk();
    EXPECT_EQ(VeltoE2e::unb64(json::text(jwk, "x"))->size(), 32);
    EXPECT_EQ(QByteArray("\4") + *VeltoE2e::unb64(json::text(jwk, "x")) + *VeltoE2e::unb64(json::text(jwk, "y")),
              pair.publicKey());
    // In order: no dot, one part too many, a character outside base64, and two parts that are far
    // too short for keys.
    for (const QString& bad : {QStringLiteral("abc"), QStringLiteral("a.b.c"), QStringLiteral("A!.AA"),
                               QStringLiteral("AA.A")})
        EXPECT_FALSE(DeviceKeyPair::decode(bad)) << bad.toStdString();
}

class e2e_device_list : public ::testing::Test {
protected:
    DeviceKeyPair identity = DeviceKeyPair::generate();
    QByteArray a = DeviceKeyPair::generate().publicKey();
    QByteArray b = DeviceKeyPair::generate().publicKey();
    QByteArray c = DeviceKeyPair::generate().publicKey();
};

TEST_F(e2e_device_list, RoundTripsThroughJsonAndVerifiesForItsUserOnly) {
    // The device ids are given out of order on purpose, and device "3" has an empty list of
    // retired keys, which must not reach the JSON.
    const auto list = SignedDeviceList::create({{"2", a}, {"1", b}}, identity, {{"1", {c}}, {"3", {}}}, 42, 5);
    const Json json = list.toJson();
    EXPECT_TRUE(json["retired"].contains("1"));
    EXPECT_FALSE(json["retired"].contains("3"));
    auto read = SignedDeviceList::fromJson(json::parse(json::dump(json)).value());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->verifies(42));
    // The same list fails for another user id, so a list can't be passed off as that of another
    // member.
    EXPECT_FALSE(read->verifies(43));
    // Changing a key, the version or a retired entry breaks the signature.
    for (auto change : std::vector<std::function<void(SignedDeviceList&)>>{
             [&](SignedDeviceList& l) { l.devices["1"] = c; }, [](SignedDeviceList& l) { l.version = 6; },
             [&](SignedDeviceList& l) { l.retired["1"] = {a}; }, [](SignedDeviceList& l) { l.retired.clear(); }}) {
        // Each change is made to a new copy of the intact list, so one broken signature can't hide
        // that the next change goes unnoticed.
        SignedDeviceList changed = *read;
        change(changed);
        EXPECT_FALSE(changed.verifies(42));
    }
    // Without retired keys there is no "retired" member.
    EXPECT_FALSE(SignedDeviceList::create({{"1", a}}, identity, {{"1", {}}}, 42, 1).toJson().contains("retired"));
}

TEST_F(e2e_device_list, ReordersNothingThatIsSigned) {
    const auto list = SignedDeviceList::create({{"1", a}, {"2", b}}, identity, {}, 42, 5);
    Json json = list.toJson();
    Json reordered = Json::object();
    // Puts the members in an order of its own, and the next line does the same for the devices.
    // The list must still verify, so the signature can't depend on the order in which the JSON
    // arrives. There is no "retired" member to carry over, since nothing was retired.
    for (const char* key : {"devices", "signature", "identity", "version", "userId"}) reordered[key] = json[key];
    reordered["devices"] = Json{{"2", json["devices"]["2"]}, {"1", json["devices"]["1"]}};
    auto read = SignedDeviceList::fromJson(reordered);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->verifies(42));
}

TEST_F(e2e_device_list, MistypedJsonGivesNothing) {
    const Json good = SignedDeviceList::create({{"1", a}}, identity, {{"1", {b}}}, 42, 5).toJson();
    // One wrong value per case. The version 5.0 is refused although it equals 5, as a signed
    // number has to be an integer, and a single bad key inside "devices" or "retired" spoils the
    // whole list.
    const std::vector<std::pair<std::string, Json>> changes{
        {"userId", "42"}, {"version", 5.0}, {"identity", 1}, {"signature", "!!"}, {"devices", Json::array()},
        {"devices", Json{{"1", 5}}}, {"retired", Json{{"1", "x"}}}, {"retired", Json{{"1", {"!"}}}}};
    for (const auto& [key, value] : changes) {
        Json changed = good;
        changed[key] = value;
        EXPECT_FALSE(SignedDeviceList::fromJson(changed)) << key << value.dump();
    }
    EXPECT_FALSE(SignedDeviceList::fromJson(Json::array()));
    // A "retired" member that is no object at all is read as if it weren't there, unlike an object
    // with bad entries, which was refused above.
    Json noRetired = good;
    noRetired["retired"] = "ignored";
    EXPECT_TRUE(SignedDeviceList::fromJson(noRetired));
}

TEST_F(e2e_device_list, RetiredAfterKeepsOldKeysInOrderAndAtMostForty) {
    EXPECT_TRUE(SignedDeviceList::retiredAfter(std::nullopt, {{"1", a}}).empty());
    auto first = SignedDeviceList::create({{"1", a}}, identity, {}, 42, 1);
    EXPECT_TRUE(SignedDeviceList::retiredAfter(first, {{"1", a}}).empty());
    // Device 1 moves from a to b to c. Each step passes the list before it, so the retired keys
    // pile up oldest first: {a} in the second list, {a, b} in the third.
    auto second = SignedDeviceList::create({{"1", b}}, identity, SignedDeviceList::retiredAfter(first, {{"1", b}}), 42, 2);
    auto third = SignedDeviceList::create({{"1", c}}, identity, SignedDeviceList::retiredAfter(second, {{"1", c}}), 42, 3);
    EXPECT_EQ(third.retired, (RetiredKeyMap{{"1", {a, b}}}));
    // Going back to a takes it out of the retired keys and adds c, the key just replaced, at the
    // end.
    EXPECT_EQ(SignedDeviceList::retiredAfter(third, {{"1", a}}), (RetiredKeyMap{{"1", {b, c}}}));

    // 41 keys: the oldest key of the device retired first goes, whether the device retired just
    // now sorts before it ("5") or after it ("a"), and the order survives the published form.
    for (const QString& replaced : {QStringLiteral("5"), QStringLiteral("a")}) {
        SignedDeviceList full;
        // Forty keys told apart by their filler byte, 0 for the oldest up to 39. Replacing one
        // more device's key makes 41, so byte 0 is dropped and 39 of these remain beside the new
        // entry.
        for (int i = 0; i < 40; ++i) full.retired["9"].push_back(QByteArray(65, char(i)));
        full.devices[replaced] = a;
        const RetiredKeyMap trimmed = SignedDeviceList::retiredAfter(full, {{replaced, b}});
        std::vector<QByteArray> nineLeft;
        for (int i = 1; i < 40; ++i) nineLeft.push_back(QByteArray(65, char(i)));
        EXPECT_EQ(trimmed, (RetiredKeyMap{{"9", nineLeft}, {replaced, {a}}})) << replaced.toStdString();

        const auto published = SignedDeviceList::create({{replaced, b}}, identity, trimmed, 42, 2);
        const auto read = SignedDeviceList::fromJson(json::parse(json::dump(published.toJson())).value());
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->verifies(42));
        EXPECT_EQ(read->retired, trimmed);
    }
}

class e2e_account_keys : public ::testing::Test {
protected:
    DeviceKeyPair identity = DeviceKeyPair::generate();
    DeviceKeyPair one = DeviceKeyPair::generate();
    DeviceKeyPair two = DeviceKeyPair::generate();
    DeviceKeyPair three = DeviceKeyPair::generate();

    // Pairs are compared by their public keys, in the order given.
    static std::vector<QByteArray> publicKeys(const std::vector<DeviceKeyPair>& pairs) {
        std::vector<QByteArray> keys;
        for (const auto& pair : pairs) keys.push_back(pair.publicKey());
        return keys;
    }
};

TEST_F(e2e_account_keys, EncodesAndDecodesWithLenientOptionalMembers) {
    const AccountKeys keys(identity, {{"1", one}}, {{"5.1.k", "key"}}, {{"1", {two}}});
    auto back = AccountKeys::decode(keys.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->encode(), keys.encode());
    // A bundle without group keys leaves the member out instead of writing an empty one.
    EXPECT_FALSE(QString::fromUtf8(AccountKeys(identity, {}).encode()).contains("groups"));

    const QString pair = identity.encode();
    struct Case {
        QByteArray bundle;
        bool decodes;
        // Counts devices that have retired pairs, not the pairs themselves.
        std::size_t retiredDevices;
    };
    // The closing brace is left off so that each case can add its own members before closing the
    // object.
    const QByteArray head = R"({"identity":")" + pair.toUtf8() + R"(","devices":{"1":")" + one.encode().toUtf8() + "\"}";
    // An optional member of the wrong type is ignored as a whole. Within a proper "retired", text
    // that is no key pair is skipped and a device left without pairs disappears, but a number in
    // place of text refuses the bundle. "identity" and "devices" are required.
    const Case cases[] = {
        {head + "}", true, 0},
        {head + R"(,"retired":5,"groups":[]})", true, 0},
        {head + R"(,"retired":{"1":[")" + two.encode().toUtf8() + R"(","bad"]}})", true, 1},
        {head + R"(,"retired":{"1":["bad"]}})", true, 0},
        {head + R"(,"retired":{"1":[5]}})", false, 0},
        {head + R"(,"groups":{"a":5}})", false, 0},
        {R"({"identity":")" + pair.toUtf8() + "\"}", false, 0},
        {R"({"identity":"bad","devices":{}})", false, 0},
        {"[]", false, 0},
        {"\xff", false, 0},
    };
    for (const auto& c : cases) {
        auto decoded = AccountKeys::decode(c.bundle);
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.bundle.toStdString();
        if (decoded) {
            EXPECT_EQ(decoded->retired().size(), c.retiredDevices) << c.bundle.toStdString();
        }
    }
}

TEST_F(e2e_account_keys, WithDeviceRetiresTheOldPairOnceAndRevivesARetiredOne) {
    const AccountKeys start(identity, {{"1", one}});
    EXPECT_TRUE(start.withDevice("1", one).retired().empty());
    // Setting the same pair a second time must not retire it, so one stays the single retired
    // pair.
    const AccountKeys changed = start.withDevice("1", two).withDevice("1", two);
    // pairsFor gives the current pair first and the retired ones after it.
    EXPECT_EQ(publicKeys(changed.pairsFor("1")), (std::vector<QByteArray>{two.publicKey(), one.publicKey()}));
    const AccountKeys back = changed.withDevice("1", one);
    // A retired pair that becomes current again leaves the retired ones, so it isn't listed twice.
    EXPECT_EQ(publicKeys(back.pairsFor("1")), (std::vector<QByteArray>{one.publicKey(), two.publicKey()}));
    EXPECT_TRUE(start.pairsFor("2").empty());
}

TEST_F(e2e_account_keys, MergeKeepsThisBundleWinningAndRetiresTheOthers) {
    const AccountKeys mine(identity, {{"1", one}}, {{"g", "mine"}});
    const AccountKeys theirs(identity, {{"1", two}, {"2", three}}, {{"g", "theirs"}, {"h", "only"}}, {{"1", {three}}});
    const AccountKeys merged = mine.mergedWith(theirs);
    EXPECT_EQ(merged.groups(), (AccountKeys::GroupKeys{{"g", "mine"}, {"h", "only"}}));
    // Our pair stays current. The pair they had already retired comes next, and their current one,
    // displaced by ours, is last; none is lost, so texts sealed to any of them can still be
    // opened.
    EXPECT_EQ(publicKeys(merged.pairsFor("1")),
              (std::vector<QByteArray>{one.publicKey(), three.publicKey(), two.publicKey()}));
    EXPECT_EQ(publicKeys(merged.pairsFor("2")), std::vector<QByteArray>{three.publicKey()});
    // Merging the same bundle again changes nothing, so a repeated merge doesn't pile up
    // duplicates.
    EXPECT_EQ(merged.mergedWith(theirs).encode(), merged.encode());
}

}  // namespace
}  // namespace velto
