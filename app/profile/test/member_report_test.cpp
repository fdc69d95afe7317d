// What a report names and sends: blank details and blank content stay out of the body.
#include "profile/src/member_report.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// When several ids are given, the order of the checks decides the wording: a message id wins over
// a status id, and a status id wins over a reply id. Only a reply id on its own reads as "this
// reply", and no id at all leaves just the name.
TEST(MemberReport, NamesWhatIsReported) {
    EXPECT_EQ(memberReport::what("Sam", {}), "Sam");
    EXPECT_EQ(memberReport::what("Sam", {.messageId = QStringLiteral("m1"), .statusId = QStringLiteral("p1")}),
              "this message from Sam");
    EXPECT_EQ(memberReport::what("Sam", {.replyId = QStringLiteral("r1"), .statusId = QStringLiteral("p1")}),
              "this post from Sam");
    EXPECT_EQ(memberReport::what("Sam", {.replyId = QStringLiteral("r1")}), "this reply from Sam");
}

TEST(MemberReport, LeavesBlankDetailsAndContentOut) {
    const Json blank = memberReport::body(7, {.details = QStringLiteral("   "), .reason = QStringLiteral("spam")},
                                          {.content = QStringLiteral("  \n ")});
    EXPECT_EQ(blank, (Json{{"userId", 7}, {"reason", "spam"}}));

    // The expected body has no block entry although block is true here: that choice never travels
    // inside the report.
    const Json full = memberReport::body(7, {.block = true, .details = QStringLiteral(" rude "), .reason = QStringLiteral("other")},
                                         {.content = QStringLiteral(" hi "), .messageId = QStringLiteral("m1")});
    EXPECT_EQ(full, (Json{{"userId", 7}, {"reason", "other"}, {"details", "rude"}, {"messageId", "m1"}, {"content", "hi"}}));
}

}  // namespace
}  // namespace velto
