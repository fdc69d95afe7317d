// The find-device records read from the service's JSON: titles, places, the values that fail a
// whole list and those read as none.
#include "find_device/src/find_records.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(FoundDevice, TitleFallsBackToMakeModelThenPlatform) {
    struct Case {
        Json device;
        QString title;
    };
    const Case cases[] = {
        {Json{{"name", "  Kim's phone "}, {"make", "Acme"}}, "Kim's phone"},
        {Json{{"name", "   "}, {"make", "Acme"}}, "Acme"},
        {Json{{"make", "Acme"}, {"model", "X1"}}, "Acme X1"},
        {Json{{"model", " "}, {"platform", "android"}}, "Android phone"},
        {Json{{"platform", "ios"}}, "iPhone"},
        {Json{{"platform", "windows"}}, "Windows PC"},
        {Json{{"platform", "macos"}}, "Mac"},
        {Json{{"platform", "web"}}, "Browser"},
        {Json{{"platform", "tv"}}, "Device"},
    };
    for (const Case& c : cases) {
        Json device = c.device;
        device["deviceId"] = 1;
        EXPECT_EQ(FoundDevice::fromJson(device).title(), c.title) << json::dump(device).toStdString();
    }
}

TEST(FoundDevice, ReadsAFullDevice) {
    const FoundDevice device = FoundDevice::fromJson(Json{
        {"deviceId", 7},
        {"name", "Phone"},
        {"platform", "android"},
        {"commands", Json::array({"RING", "LOCATE", 5})},
        {"online", true},
        {"thisDevice", "true"},
        {"lastSeenAt", "yesterday"},
        {"location", Json{{"latitude", 52.5}, {"longitude", 13}, {"accuracy", 12.5}, {"locatedAt", "2024-01-01T10:00:00Z"}}},
        {"battery", Json{{"percent", 57.9}, {"charging", true}, {"at", "2024-01-01T10:00:00Z"}}},
    });
    EXPECT_EQ(device.deviceId, 7);
    EXPECT_TRUE(device.canRing());
    EXPECT_TRUE(device.canLocate());
    EXPECT_FALSE(device.canListen());
    EXPECT_EQ(device.commands.last(), "5");
    EXPECT_TRUE(device.online);
    EXPECT_FALSE(device.thisDevice);
    EXPECT_FALSE(device.lastSeenAt);
    ASSERT_TRUE(device.location);
    EXPECT_EQ(device.location->accuracy, 13);
    EXPECT_EQ(device.location->locatedAt, Timestamp::fromMillis(1704103200000));
    EXPECT_EQ(device.batteryPercent, 57);
    EXPECT_TRUE(device.batteryCharging);
    EXPECT_TRUE(device.batteryAt);
}

TEST(FoundDevice, BadValuesFailTheListOrGiveNone) {
    EXPECT_FALSE(DevicePlace::fromJson(Json{{"latitude", "52"}, {"longitude", 13}}));
    EXPECT_FALSE(DevicePlace::fromJson(Json::array({52, 13})));
    EXPECT_THROW(DevicePlace::fromJson(Json{{"latitude", 52}, {"longitude", 13}, {"battery", "full"}}), FindRecordError);

    const Json good{{"deviceId", 1}};
    EXPECT_EQ(FoundDevice::listFromJson(Json::array({good, 5, good})).size(), 2);
    for (const Json& bad : {Json{{"deviceId", "2"}}, Json::object(), Json{{"deviceId", 2}, {"make", 5}},
                            Json{{"deviceId", 2}, {"battery", 50}}})
        EXPECT_THROW(FoundDevice::listFromJson(Json::array({good, bad})), FindRecordError) << json::dump(bad).toStdString();
}

TEST(FindAsk, ReadsTheCommandAndItsState) {
    const FindAsk ask = FindAsk::fromAnswer(Json{{"command", Json{{"id", 12.0}, {"status", "done"},
                                                                  {"result", Json{{"stoppedBy", "finder"}}},
                                                                  {"startedAt", "not a time"}, {"expiresAt", "x"}}}});
    EXPECT_EQ(ask.id, 12);
    EXPECT_EQ(ask.command, "null");
    EXPECT_TRUE(ask.over());
    EXPECT_EQ(ask.stoppedBy(), "finder");
    EXPECT_FALSE(ask.startedAt);

    const FindAsk listed = FindAsk::fromJson(Json{{"id", 3}, {"status", "running"}, {"result", Json::array({1})}});
    EXPECT_TRUE(listed.running());
    EXPECT_FALSE(listed.result);
    EXPECT_FALSE(listed.stoppedBy());
    EXPECT_TRUE(FindAsk::fromJson(Json{{"id", 3}, {"status", "pending"}}).pending());

    EXPECT_THROW(FindAsk::fromJson(Json{{"status", "done"}}), FindRecordError);
    EXPECT_THROW(FindAsk::fromAnswer(Json::object()), FindRecordError);
}

}  // namespace
}  // namespace velto
