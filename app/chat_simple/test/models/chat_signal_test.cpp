/*
 * Feeds one raw message body at a time to ChatSignal::of and checks which alternative of its kind
 * variant comes out. The reads helper looks at the held alternative alone, so most rows pin the
 * choice of signal and not the parsed values. The last rows go through as<T>(), which gives
 * something testable and dereferenceable, to check a few fields of the signal itself.
 */
#include "chat_simple/src/models/chat_signal.h"

#include <gtest/gtest.h>

using namespace velto;

namespace {

// T must be one of the alternatives of kind, and appear there once, or std::holds_alternative does
// not compile.
template <typename T>
bool reads(const char* body) {
    return std::holds_alternative<T>(ChatSignal::of(QString::fromUtf8(body)).kind);
}

}  // namespace

TEST(ChatSignal, EachBodyReadsAsTheOneSignalItCarries) {
    EXPECT_TRUE(reads<ChatSignal::Text>("hello"));
    EXPECT_TRUE(reads<ChatSignal::Text>("BWE2E1 u5:sealed"));  // an unopened body is no signal
    EXPECT_TRUE(reads<ChatSignal::Delivered>("BWDLVR1 12"));
    EXPECT_TRUE(reads<ChatSignal::ReadUpTo>("BWREADTO1 12"));
    EXPECT_TRUE(reads<ChatSignal::Read>("BWREAD1 12"));
    EXPECT_TRUE(reads<EditSignal>("BWEDIT1 12\nnew text"));
    EXPECT_TRUE(reads<EditSignal>("BWDEL1 12"));
    EXPECT_TRUE(reads<TranscriptSignal>("BWXSCR1 12\nwords"));
    EXPECT_TRUE(reads<ChatSignal::Reaction>("BWREACT1 12"));
    EXPECT_TRUE(reads<PinSignal>(R"(BWPIN1 {"id":12,"pinned":true,"by":5})"));
    EXPECT_TRUE(reads<ChatSignal::FriendRequest>("BWFRQ1 3"));
    EXPECT_TRUE(reads<ChatSignal::GroupInvite>("BWGRPINV1 4"));
    EXPECT_TRUE(reads<ChatSignal::GroupRemoved>("BWGRPOUT1 4"));
    EXPECT_TRUE(reads<ChatSignal::DeleteRequest>(R"(BWDELREQ1 {"by":5,"id":2,"with":7})"));
    EXPECT_TRUE(reads<ChatSignal::Notice>(R"(BWGRP1 {"e":"joined","user":5})"));
    EXPECT_TRUE(reads<ChatSignal::GroupKey>("BWGKEY1 sealed-key"));
    EXPECT_TRUE(reads<ChatSignal::Picture>("BWPIC1 5"));
    EXPECT_TRUE(reads<ChatSignal::SystemNews>("BWSYS1 login"));
    // Control lines of other subsystems, and known prefixes that do not read, are no text.
    EXPECT_TRUE(reads<ChatSignal::Other>("BWCALL1 {}"));
    // The prefix is known but its id is no number, so the body becomes Other rather than a Read
    // with a made-up id.
    EXPECT_TRUE(reads<ChatSignal::Other>("BWREAD1 none"));
    EXPECT_TRUE(reads<ChatSignal::Other>("BWFUTURE9 later"));

    const ChatSignal answer = ChatSignal::of(QStringLiteral(R"(BWDELANS1 {"by":5,"id":2,"with":7,"deleted":true})"));
    // ASSERT, not EXPECT: the next lines dereference the result, so the test must stop here if the
    // body did not read.
    ASSERT_TRUE(answer.as<ChatSignal::DeleteAnswer>());
    EXPECT_TRUE(answer.as<ChatSignal::DeleteAnswer>()->deleted);
    EXPECT_EQ(answer.as<ChatSignal::DeleteAnswer>()->ids.with, 7);
    // The literal is split after \x01 because a hex escape takes in all hex digits that follow it:
    // unsplit, the B would become part of the escape.
    EXPECT_TRUE(ChatSignal::of(QStringLiteral("BWXSCR1 12\n\x01" "BWPIECE1 0 words")).as<TranscriptSignal>()->isPiece());
}
