/*
 * Checks the three access texts, then runs both coroutines to their end with QCoro::waitFor, which
 * blocks until the task is done, expecting false.
 */
#include "permissions/src/velto_permissions.h"

#include <gtest/gtest.h>

using namespace velto;

TEST(VeltoPermissions, AccessTextsAndThisPlatformsAnswers) {
    EXPECT_EQ(toText(VeltoAccess::contacts), "VeltoAccess.contacts");
    EXPECT_EQ(toText(VeltoAccess::location), "VeltoAccess.location");
    EXPECT_EQ(toText(VeltoAccess::notifications), "VeltoAccess.notifications");
    EXPECT_FALSE(QCoro::waitFor(VeltoPermissions::openAppSettings()));
    EXPECT_FALSE(QCoro::waitFor(VeltoPermissions::open(VeltoAccess::location)));
}
