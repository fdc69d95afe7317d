// The time words of status lines.
#include "chat_services/src/transcripts/transcript_status_words.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

// Checks that statusTime() leaves the leading unit unpadded, gives the later ones two digits and
// adds hours from 3600 seconds on: 3723 is 3600 + 120 + 3, so 1:02:03.
TEST(ChatStatusWords, TimeReadsAsMinutesAndSeconds) {
    const std::vector<std::pair<qint64, QString>> cases{{5, "0:05"},       {59, "0:59"},       {60, "1:00"},
                                                        {754, "12:34"},    {3599, "59:59"},    {3600, "1:00:00"},
                                                        {3723, "1:02:03"}, {36000, "10:00:00"}};
    for (const auto& [seconds, words] : cases) EXPECT_EQ(statusTime(seconds), words) << seconds;
}

}  // namespace
}  // namespace velto
