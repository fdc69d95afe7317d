/*
 * Tests the sealed-text format from its base64 up: the codec, the labels, texts locked for single
 * devices, texts locked under a group key, signatures and the safety number. Most sealing tests
 * lock a text, take its JSON body apart with bodyOf, change a member and write it back with
 * sealedWith, then ask which readers still accept it. Opening and verifying the sender are
 * separate steps with separate keys, so a text may open although its signature fails. Readers
 * answer bad input with an empty result or false, while locking throws E2eError.
 */
#include "e2e/src/integrity_labels.h"
#include "e2e/src/velto_e2e.h"
#include "e2e_fixtures.h"
#include "toolkit_core/src/debug_line.h"

#include <QRegularExpression>
#include <algorithm>
#include <iterator>
#include <random>
#include <gtest/gtest.h>

namespace velto {
namespace {

using test::bodyOf;
using test::newSender;
using test::sealedWith;

TEST(e2e_codec, WritesUrlAlphabetWithoutPaddingAndReadsBothAlphabets) {
    const QByteArray bytes("\xfb\xff\xfe\x01", 4);
    // Three bytes fill four characters, here made only of the two on which the alphabets differ;
    // the fourth byte takes two more and would need == as padding.
    EXPECT_EQ(VeltoE2e::b64(bytes), QStringLiteral("-__-AQ"));
    struct Case {
        const char* text;
        std::optional<QByteArray> bytes;
    };
    // The alphabets may be mixed within one text, and padding may be left out, but if present it
    // must be complete. Empty text is valid and gives empty bytes, not nullopt.
    const Case cases[] = {
        {"-__-AQ", bytes},
        {"+//+AQ", bytes},
        {"+//+AQ==", bytes},
        {"-_/+AQ==", bytes},
        {"", QByteArray()},
        {"AQ=", std::nullopt},      // padding that does not fill the group
        {"AQ===", std::nullopt},
        {"A", std::nullopt},        // impossible length
        {"AQ=A", std::nullopt},     // padding inside
        {"AQ.A", std::nullopt},
        {"AQ A", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(VeltoE2e::unb64(QString::fromLatin1(c.text)), c.bytes) << c.text;
    // Consecutive lengths pass through all three remainders by 3, and so through each form the
    // last group can take.
    for (int length = 0; length < 70; ++length) {
        const QByteArray random = VeltoE2e::randomBytes(length);
        const QString text = VeltoE2e::b64(random);
        EXPECT_FALSE(text.contains(QLatin1Char('='))) << length;
        EXPECT_EQ(VeltoE2e::unb64(text), random) << length;
    }
}

// The reader as it first was, one character at a time: what the quick one must still read.
std::optional<QByteArray> plainUnb64(QStringView text) {
    // At most two = signs are taken off the end. What then remains decides: "AQ=" leaves 2 of 3
    // characters, and as 3 is no multiple of 4 it is refused; "AQ===" still ends in = and its 5
    // characters are refused as well.
    qsizetype length = text.size();
    while (length > 0 && text.size() - length < 2 && text[length - 1] == u'=') --length;
    if (length < text.size() && text.size() % 4 != 0) return std::nullopt;
    // A single character left over carries 6 bits, too few for a byte.
    if (length % 4 == 1) return std::nullopt;
    const QByteArray url = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QByteArray out;
    quint32 bits = 0;
    int held = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i].unicode();
        // The range is checked before the narrowing to char: 0x141 would otherwise be cut to 0x41
        // and read as A.
        int value = c < 128 ? int(url.indexOf(char(c))) : -1;
        if (c == u'+') value = 62;
        if (c == u'/') value = 63;
        if (value < 0) return std::nullopt;
        // Bits already written out stay in the upper part and fall off the top; only the lowest
        // `held` bits still matter. For "AQ" the 12 bits 000000 010000 are shifted right by 4 and
        // give the byte 1, with 4 bits left over.
        bits = (bits << 6) | quint32(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out.append(char((bits >> held) & 0xff));
        }
    }
    // Leftover bits are dropped without a look, so "AQ" and "AR" both give the byte 1. The readers
    // under test have to be as lenient.
    return out;
}

// Both readers, of the text and of its bytes where it has a byte form, read what the plain one does.
void expectReadAsPlain(const QString& text) {
    const std::optional<QByteArray> plain = plainUnb64(text);
    // A failed ASSERT leaves only this helper, which is why its callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(VeltoE2e::unb64(text), plain) << text.toStdString();
    const bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
    // Characters above 0xff have no Latin-1 byte, and toLatin1 would put another character in
    // their place, so there is no byte form to compare.
    if (!latin1) return;
    ASSERT_EQ(VeltoE2e::unb64(QByteArrayView(text.toLatin1())), plain) << text.toStdString();
}

TEST(e2e_codec, ReadsWhatThePlainReaderReadsAndWritesWhatQtWrites) {
    for (int length = 0; length < 100; ++length) {
        const QByteArray random = VeltoE2e::randomBytes(length);
        const QString text = VeltoE2e::b64(random);
        ASSERT_EQ(text, QString::fromLatin1(random.toBase64(QByteArray::Base64UrlEncoding |
                                                             QByteArray::OmitTrailingEquals)))
            << length;
        ASSERT_EQ(VeltoE2e::b64Bytes(random), text.toLatin1()) << length;
        const QString standard = QString::fromLatin1(random.toBase64());
        EXPECT_EQ(VeltoE2e::unb64(standard), random) << length;
        // One odd character at each place of the text, in a whole group and in the last one.
        for (qsizetype at = 0; at < text.size(); ++at)
            for (char16_t odd : {u'=', u'.', u' ', u'\0', u'\n', char16_t(0x80), char16_t(0xff), char16_t(0x141),
                                 char16_t(0xff41), char16_t(0xd800)}) {
                // Of the odd characters, 0x141 and 0xff41 end in the byte of A, which catches a
                // reader that narrows before it checks; 0xd800 is half of a surrogate pair.
                QString bad = text;
                bad[at] = QChar(odd);
                ASSERT_NO_FATAL_FAILURE(expectReadAsPlain(bad)) << length << " at " << at;
            }
    }
    // Short texts of every mix of a few telling characters: both alphabets, padding, and
    // characters whose low byte is a base64 one.
    const char16_t pieces[] = {u'A', u'z', u'9', u'-', u'_', u'+', u'/', u'=', u'.', char16_t(0x141), char16_t(0x12d)};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(179);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = int(random() % 11);
        for (int i = 0; i < length; ++i) text.append(QChar(pieces[random() % std::size(pieces)]));
        ASSERT_NO_FATAL_FAILURE(expectReadAsPlain(text));
    }
}

TEST(e2e_labels, AreDistinct) {
    const std::string_view all[] = {labels::message, labels::keyWrap, labels::sender,   labels::group,
                                    labels::deviceList, labels::safety, labels::backup, labels::file,
                                    labels::session, labels::toHub,   labels::toMember, labels::frame};
    for (const auto& a : all)
        for (const auto& b : all)
            if (&a != &b) {
                // Addresses are compared to skip only an entry against itself; two entries with
                // equal text still fail. The loops must therefore take references, as copies would
                // have addresses of their own.
                EXPECT_NE(a, b);
            }
}

class e2e_direct : public ::testing::Test {
protected:
    LockSender sender = newSender();
    DeviceKeyPair phone = DeviceKeyPair::generate();
    DeviceKeyPair laptop = DeviceKeyPair::generate();
    // Built from the two pairs above, so it must stay declared after them. The sender's own device
    // is not in the map.
    PublicKeyMap devices{{"201", phone.publicKey()}, {"202", laptop.publicKey()}};
};

TEST_F(e2e_direct, EveryListedDeviceOpensAndNoOtherDoes) {
    const QString sealed = VeltoE2e::lockText(QStringLiteral("Hello \u00e9\u4e16 \U0001F600"), devices, sender);
    EXPECT_TRUE(VeltoE2e::isLocked(sealed));
    EXPECT_EQ(VeltoE2e::unlockText(sealed, "201", phone), QStringLiteral("Hello \u00e9\u4e16 \U0001F600"));
    EXPECT_EQ(VeltoE2e::unlockText(sealed, "202", laptop), QStringLiteral("Hello \u00e9\u4e16 \U0001F600"));
    // The id is looked up among the listed ones, so an unlisted id gets nothing even with the key
    // of a listed device.
    EXPECT_EQ(VeltoE2e::unlock(sealed, "203", phone), std::nullopt);
    // The wrapping key is bound to the device id: the right key under another listed id fails.
    EXPECT_EQ(VeltoE2e::unlock(sealed, "202", phone), std::nullopt);
    EXPECT_EQ(VeltoE2e::lockedFor(sealed), (std::set<QString>{"201", "202"}));
    EXPECT_EQ(VeltoE2e::groupKeyOf(sealed), std::nullopt);
    // senderOf takes no key and so can only repeat what the text claims. The claim counts once
    // verifySender accepts the text with a public key the caller got for that device.
    auto claimed = VeltoE2e::senderOf(sealed);
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->userId, 7);
    EXPECT_EQ(claimed->deviceId, QStringLiteral("101"));
    EXPECT_TRUE(VeltoE2e::verifySender(sealed, sender.pair.publicKey()));
    EXPECT_FALSE(VeltoE2e::verifySender(sealed, phone.publicKey()));
}

TEST_F(e2e_direct, EncodedMembersHaveTheirLengthsAndNoPadding) {
    // Unpadded base64 turns n bytes into 4n/3 characters, rounded up: the 65-byte point gives 87,
    // the 12-byte nonce 16, the 64-byte signature 86 and a wrapped key of 60 bytes 80. The
    // ciphertext is as long as the text plus a 16-byte tag.
    const QString sealed = VeltoE2e::lock(QByteArray("four"), devices, sender);
    EXPECT_TRUE(QStringView(sealed).mid(7).toString().contains(QRegularExpression("^[A-Za-z0-9_-]+$")));
    const Json body = bodyOf(sealed);
    QStringList keys;
    for (auto it = body.begin(); it != body.end(); ++it) keys.append(QString::fromStdString(it.key()));
    // The lists are compared in order, so this also fixes the order in which the members are
    // written.
    EXPECT_EQ(keys, QStringList({"v", "e", "n", "c", "k", "u", "f", "sg"}));
    EXPECT_EQ(json::text(body, "e").size(), 87);
    EXPECT_EQ(json::text(body, "n").size(), 16);
    EXPECT_EQ(VeltoE2e::unb64(json::text(body, "c"))->size(), 4 + 16);
    EXPECT_EQ(json::text(body, "sg").size(), 86);
    for (const auto& entry : body["k"]) {
        EXPECT_EQ(entry.get<std::string>().size(), 80u);
        EXPECT_EQ(VeltoE2e::unb64(QString::fromStdString(entry.get<std::string>()))->size(), 60);
    }
    EXPECT_FALSE(QString::fromUtf8(json::dump(body)).contains(QLatin1Char('=')));
}

TEST_F(e2e_direct, SealingRefusesBadInput) {
    auto sentenceOf = [&](const PublicKeyMap& map) {
        try {
            VeltoE2e::lockText("x", map, sender);
        } catch (const E2eError& error) {
            return error.sentence();
        }
        // Returned when nothing was thrown, so a missing refusal appears as a wrong sentence in
        // the comparison.
        return QStringLiteral("sealed");
    };
    QByteArray offCurve = phone.publicKey();
    offCurve[64] = char(offCurve[64] ^ 1);
    EXPECT_EQ(sentenceOf({}), QStringLiteral("No device to lock it for."));
    // One bad key refuses the whole call, even though device 201 could have been served.
    EXPECT_EQ(sentenceOf({{"201", phone.publicKey()}, {"202", offCurve}}), QStringLiteral("Not a public key."));
    EXPECT_EQ(sentenceOf({{"201", phone.publicKey()}, {"202", phone.publicKey().left(33)}}),
              QStringLiteral("Not a public key."));
}

TEST_F(e2e_direct, ChangedMembersFailTheSignatureAndReorderingChangesNothing) {
    const QString sealed = VeltoE2e::lockText("hi", devices, sender);
    const Json body = bodyOf(sealed);
    // "u" and "f" are covered but not needed to open: the text still opens, the sender fails.
    for (const auto& [key, value] : std::vector<std::pair<std::string, Json>>{{"u", 8}, {"f", "102"}}) {
        Json changed = body;
        changed[key] = value;
        const QString text = sealedWith(changed);
        EXPECT_EQ(VeltoE2e::unlockText(text, "201", phone), QStringLiteral("hi")) << key;
        EXPECT_FALSE(VeltoE2e::verifySender(text, sender.pair.publicKey())) << key;
    }
    const QString otherNonce = VeltoE2e::b64(VeltoE2e::randomBytes(12));
    // Each replacement is well formed on its own: the cut "c", for instance, is valid base64 for
    // 15 of the 18 bytes that "hi" and its tag take.
    const std::vector<std::pair<std::string, Json>> others{
        {"v", 3}, {"n", otherNonce.toStdString()}, {"e", VeltoE2e::b64(laptop.publicKey()).toStdString()},
        {"c", json::text(body, "c").left(20).toStdString()}};
    for (const auto& [key, value] : others) {
        Json changed = body;
        changed[key] = value;
        EXPECT_FALSE(VeltoE2e::verifySender(sealedWith(changed), sender.pair.publicKey())) << key;
    }
    Json fewerDevices = body;
    // Taking a device off the list must break the signature as well, so the list of receivers is
    // covered by it.
    fewerDevices["k"].erase("202");
    EXPECT_FALSE(VeltoE2e::verifySender(sealedWith(fewerDevices), sender.pair.publicKey()));

    // The same values in another order, in the body and inside "k". Verification must therefore
    // not depend on the JSON text as it was written; signing the dumped body as it stands would
    // fail here.
    Json reordered = Json::object();
    for (const char* key : {"sg", "k", "f", "u", "c", "n", "e", "v"}) reordered[key] = body[key];
    Json k = Json::object();
    k["202"] = body["k"]["202"];
    k["201"] = body["k"]["201"];
    reordered["k"] = k;
    const QString text = sealedWith(reordered);
    EXPECT_TRUE(VeltoE2e::verifySender(text, sender.pair.publicKey()));
    EXPECT_EQ(VeltoE2e::unlockText(text, "201", phone), QStringLiteral("hi"));
}

TEST_F(e2e_direct, PaddedStandardBase64BodyStillReads) {
    const QString sealed = VeltoE2e::lockText("hi", devices, sender);
    // Skips the 7 characters of the magic and writes the same body bytes in the other alphabet.
    // The signature must not depend on how the body is spelled in base64.
    const QString standard = VeltoE2e::magic +
        QString::fromLatin1(VeltoE2e::unb64(QStringView(sealed).mid(7))->toBase64());
    EXPECT_EQ(VeltoE2e::unlockText(standard, "201", phone), QStringLiteral("hi"));
    EXPECT_TRUE(VeltoE2e::verifySender(standard, sender.pair.publicKey()));
}

TEST_F(e2e_direct, BytesThatAreNotUtf8OpenOnlyAsBytes) {
    const QByteArray bytes("\xff\xfe\x80", 3);
    const QString sealed = VeltoE2e::lock(bytes, devices, sender);
    EXPECT_EQ(VeltoE2e::unlock(sealed, "201", phone), bytes);
    // An empty answer from unlockText does not prove a wrong key; unlock tells the two cases
    // apart.
    EXPECT_EQ(VeltoE2e::unlockText(sealed, "201", phone), std::nullopt);
}

TEST(e2e_group, OpensUnderItsKeyAndNamesItsKey) {
    const LockSender sender = newSender(7, "101");
    const NewGroupKey key = VeltoE2e::newGroupKey();
    EXPECT_EQ(key.keyId.size(), 12);
    EXPECT_EQ(key.key.size(), 43);
    const QString sealed = VeltoE2e::lockGroup("group hello", 55, key.key, key.keyId, sender);
    EXPECT_EQ(VeltoE2e::unlockGroup(sealed, key.key), QStringLiteral("group hello"));
    EXPECT_EQ(VeltoE2e::unlockGroup(sealed, VeltoE2e::newGroupKey().key), std::nullopt);
    // Not even the sender's own pair opens a group text this way: it has no device list, and only
    // the group key helps.
    EXPECT_EQ(VeltoE2e::unlock(sealed, "101", sender.pair), std::nullopt);
    EXPECT_TRUE(VeltoE2e::lockedFor(sealed).empty());
    auto ref = VeltoE2e::groupKeyOf(sealed);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->senderDeviceId, QStringLiteral("101"));
    EXPECT_EQ(ref->groupId, 55);
    EXPECT_EQ(ref->keyId, key.keyId);
    EXPECT_TRUE(VeltoE2e::verifySender(sealed, sender.pair.publicKey()));
    const Json body = bodyOf(sealed);
    // In a group text "g", "i" and "s" carry the group, the key id and the sending device;
    // changing one of them must break the signature.
    for (const auto& [member, value] : std::vector<std::pair<std::string, Json>>{{"g", 56}, {"i", "x"}, {"s", "102"}}) {
        Json changed = body;
        changed[member] = value;
        EXPECT_FALSE(VeltoE2e::verifySender(sealedWith(changed), sender.pair.publicKey())) << member;
    }
    // The second key decodes without trouble but has 16 bytes instead of 32.
    for (const QString& bad : {QStringLiteral("not base64!"), VeltoE2e::b64(QByteArray(16, 'k'))}) {
        EXPECT_THROW(VeltoE2e::lockGroup("x", 55, bad, key.keyId, sender), E2eError);
    }
}

TEST(e2e_signatures, OnlyExactSixtyFourByteSignaturesVerify) {
    const DeviceKeyPair pair = DeviceKeyPair::generate();
    const QByteArray signature = VeltoE2e::sign("data", pair);
    ASSERT_EQ(signature.size(), 64);
    EXPECT_TRUE(VeltoE2e::verify("data", signature, pair.publicKey()));
    EXPECT_FALSE(VeltoE2e::verify("date", signature, pair.publicKey()));
    // One byte less and one byte more are both refused, so a signature cannot be stretched or cut
    // and still pass.
    EXPECT_FALSE(VeltoE2e::verify("data", signature.left(63), pair.publicKey()));
    EXPECT_FALSE(VeltoE2e::verify("data", signature + '\0', pair.publicKey()));
    EXPECT_FALSE(VeltoE2e::verify("data", QByteArray(64, '\0'), pair.publicKey()));
    // This key has the length and the leading byte 4 of an uncompressed point; verify must answer
    // false for it and not throw.
    EXPECT_FALSE(VeltoE2e::verify("data", signature, QByteArray(65, '\4')));
}

TEST(e2e_readers, GarbageAfterTheMagicGivesNothingFromEveryReader) {
    const DeviceKeyPair pair = DeviceKeyPair::generate();
    const QString key = VeltoE2e::newGroupKey().key;
    // From undecodable text through valid base64 that is no JSON object to objects with members of
    // the wrong type. The deeply nested arrays check that depth alone brings no reader down. The
    // check after the loop picks a text by its index, so keep the order.
    const QStringList texts = {
        "BWE2E1 ", "BWE2E1 !!!!", "BWE2E1 " + VeltoE2e::b64("not json"), "BWE2E1 " + VeltoE2e::b64("[1,2]"),
        "BWE2E1 " + VeltoE2e::b64(R"({"v":1,"k":{"201":5},"e":1,"sg":7,"u":"x","f":2})"),
        "BWE2E1 " + VeltoE2e::b64(R"({"v":2,"g":"5","s":1,"i":[],"n":"!","c":"AA"})"),
        "BWE2E1 " + VeltoE2e::b64(QByteArray(5000, '[') + QByteArray(5000, ']')),
        "BWE2E1 " + VeltoE2e::b64(R"({"k":)" + QByteArray(3000, '[') + QByteArray(3000, ']') + R"(,"sg":"AA"})"),
        "hello"};
    for (const QString& text : texts) {
        EXPECT_EQ(VeltoE2e::unlock(text, "201", pair), std::nullopt) << text.toStdString();
        EXPECT_EQ(VeltoE2e::unlockText(text, "201", pair), std::nullopt);
        EXPECT_EQ(VeltoE2e::unlockGroup(text, key), std::nullopt);
        EXPECT_EQ(VeltoE2e::senderOf(text), std::nullopt);
        EXPECT_EQ(VeltoE2e::groupKeyOf(text), std::nullopt);
        EXPECT_FALSE(VeltoE2e::verifySender(text, pair.publicKey()));
    }
    // Ids are listed without a look at their values: here the entry is the number 5, which could
    // not be a wrapped key.
    EXPECT_TRUE(VeltoE2e::lockedFor(texts[4]).count("201"));  // "k" is an object: its ids are listed
}

TEST(e2e_safety_number, IsSymmetricTwelveGroupsOfFive) {
    const QByteArray a = DeviceKeyPair::generate().publicKey();
    const QByteArray b = DeviceKeyPair::generate().publicKey();
    const QString number = VeltoE2e::safetyNumber(a, b);
    // Each side may pass its own key first and still see the same number.
    EXPECT_EQ(number, VeltoE2e::safetyNumber(b, a));
    // Twelve groups of five make 60 digits with 11 spaces between them, so the last group has no
    // space after it.
    EXPECT_TRUE(number.contains(QRegularExpression("^(\\d{5} ){11}\\d{5}$"))) << number.toStdString();
    EXPECT_NE(number, VeltoE2e::safetyNumber(a, a));
}

}  // namespace
}  // namespace velto
