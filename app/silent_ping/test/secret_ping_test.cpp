#include "silent_ping/src/secret_ping.h"

#include "toolkit_core/src/clock.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace velto;

TEST(SecretPing, AnAnswerCarriesTheExtrasThenTheNonceAndTheTime) {
    VirtualTime time;
    const QString answer = SecretPing::answer("00ff", Json{{"battery", Json{{"percent", 80}}}});
    EXPECT_EQ(answer, R"(BWSPONG1 {"battery":{"percent":80},"nonce":"00ff","at":"2024-01-01T00:00:00.000Z"})");
    const auto decoded = SecretPing::decodeAnswer(answer);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->nonce, "00ff");
    EXPECT_EQ(decoded->at, time.now());
    EXPECT_EQ(decoded->extras, Json({{"battery", Json{{"percent", 80}}}}));
}

TEST(SecretPing, AnswersThatDoNotRead) {
    VirtualTime time;
    EXPECT_EQ(SecretPing::decodeAnswer(R"(BWSPONG1 {"nonce":"ab"})")->at, time.now());  // no time: when received
    EXPECT_EQ(SecretPing::decodeAnswer(R"(BWSPONG1 {"nonce":"ab","at":"soon"})")->at, time.now());
    for (const char* text : {R"(BWSPONG1 {"at":"2024-01-01T00:00:00Z"})", R"(BWSPONG1 {"nonce":5})", "BWSPONG1 [1]",
                             "BWSPONG1 {", R"(BWSPING1 {"nonce":"ab"})"}) {
        EXPECT_FALSE(SecretPing::decodeAnswer(text)) << text;
    }
}

TEST(SecretPing, PingsAndTheirNonces) {
    const QString nonce = SecretPing::newNonce();
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{16}$").match(nonce).hasMatch());
    EXPECT_NE(SecretPing::newNonce(), nonce);
    EXPECT_EQ(SecretPing::nonceOf(SecretPing::ping(nonce)), nonce);
    EXPECT_EQ(SecretPing::lineId(nonce), "spg" + nonce);
    EXPECT_FALSE(SecretPing::nonceOf("BWSPING1 "));
    EXPECT_FALSE(SecretPing::nonceOf("BWSPONG1 ab"));
    EXPECT_TRUE(SecretPing::isSignal("BWSPING1 "));
    EXPECT_FALSE(SecretPing::isSignal("BWSPING2 x"));
}
