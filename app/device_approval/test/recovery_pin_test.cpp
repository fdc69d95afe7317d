/*
 * Checks recoveryPinProblem() against a table of entries and expected messages.
 */
#include "device_approval/src/recovery_pin.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(RecoveryPin, LengthComesBeforeTheRepeatAndSpacesCount) {
    struct Case {
        QString pin, again;
        std::optional<QString> problem;
    };
    // The second row is both too short and different, which proves that length is judged first. "
    // 345678" reaches 8 characters only by its two spaces, so trimming would fail the fifth row.
    const Case cases[] = {
        {"1234567", "1234567", QStringLiteral("At least 8 characters.")},
        {"1234567", "other", QStringLiteral("At least 8 characters.")},
        {"12345678", "12345679", QStringLiteral("Those don't match.")},
        {"  345678", "345678", QStringLiteral("Those don't match.")},
        {"  345678", "  345678", std::nullopt},
        {"abcdefgh", "abcdefgh", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(recoveryPinProblem(c.pin, c.again), c.problem) << c.pin.toStdString();
}

}  // namespace
}  // namespace velto
