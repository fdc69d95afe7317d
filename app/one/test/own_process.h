#pragma once
// Runs a test's road in a fresh process of this test program, started for it alone. The app's
// start-up wiring fills process-wide hooks that nothing empties again, and the app's services are
// made once per process: a road that needs either must not leave them to the tests after it, nor
// meet the ones an earlier test made.
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

namespace velto::testing_support {

inline void inOwnProcess(const std::function<void()>& road) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            road();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace velto::testing_support
