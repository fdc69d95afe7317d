/*
 * Checks the defaults and that just one of two setter calls emits: selfieFrame is already true,
 * while faceFilters goes from false to true.
 */
#include "camera_roll/src/camera_settings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace velto;

TEST(CameraSettings, StartsFramedWithoutFaceLooksAndTellsOnlyRealChanges) {
    CameraSettings settings;
    EXPECT_TRUE(settings.selfieFrame());
    EXPECT_FALSE(settings.faceFilters());
    QSignalSpy changed(&settings, &CameraSettings::changed);
    settings.setSelfieFrame(true);
    settings.setFaceFilters(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(settings.faceFilters());
}
