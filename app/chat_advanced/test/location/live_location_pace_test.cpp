// The pace choice: its words, what the preference loads as, and the pauses by speed.
#include "chat_advanced/src/location/live_location_pace.h"
#include "platform/src/preferences.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::seconds;

TEST(LiveLocationPaceTest, WordsOfEachPace) {
    EXPECT_EQ(LiveLocationPace::words(std::nullopt), "By speed");
    EXPECT_EQ(LiveLocationPace::words(seconds(10)), "Every 10 seconds");
    EXPECT_EQ(LiveLocationPace::words(seconds(60)), "Every minute");
    EXPECT_EQ(LiveLocationPace::words(seconds(120)), "Every 2 minutes");
    EXPECT_EQ(LiveLocationPace::words(seconds(300)), "Every 5 minutes");
}

TEST(LiveLocationPaceTest, PausesBySpeed) {
    // The speeds sit in pairs around each limit, 0.27 and 0.28, 2.49 and 2.5, 7.99 and 8, so a
    // limit that moves, or that stops counting its own value into the faster band, fails here. A
    // missing speed gets the same 60 seconds as standing still.
    const std::pair<std::optional<double>, qint64> cases[] = {
        {std::nullopt, 60}, {0.27, 60}, {0.28, 30}, {2.49, 30}, {2.5, 15}, {7.99, 15}, {8, 10}, {30, 10}};
    // Built without preferences and with nothing chosen, so the speed alone decides the pause.
    LiveLocationPace pace;
    for (const auto& [speed, pause] : cases) EXPECT_EQ(pace.every(speed), seconds(pause)) << speed.value_or(-1);
}

TEST(LiveLocationPaceTest, OnlyAllowedPacesLoadAndAChoiceIsKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.json");
    const std::pair<qint64, std::optional<seconds>> stored[] = {
        {45, std::nullopt}, {0, std::nullopt}, {-10, std::nullopt}, {15, seconds(15)}, {300, seconds(300)}};
    for (const auto& [value, loaded] : stored) {
        Preferences prefs(path);
        prefs.setInt(LiveLocationPace::preferenceKey, value);
        // A new pace for each stored value, so no choice from the pass before can stand in for the
        // one being loaded.
        LiveLocationPace pace(&prefs);
        int told = 0;
        QObject::connect(&pace, &Listenable::changed, [&] { ++told; });
        pace.load();
        EXPECT_EQ(pace.every(), loaded) << value;
        // By speed is also the state before loading, so a refused value such as 45 changes nothing
        // and must not be announced.
        EXPECT_EQ(told, loaded ? 1 : 0);
    }

    Preferences prefs(path);
    LiveLocationPace pace(&prefs);
    pace.choose(seconds(30));
    EXPECT_EQ(prefs.getInt(LiveLocationPace::preferenceKey), 30);
    EXPECT_EQ(pace.every(12.0), seconds(30)) << "a fixed pace holds at any speed";
    pace.choose(seconds(45));
    EXPECT_EQ(pace.every(), seconds(30)) << "a pace that is not offered changes nothing";
    pace.choose(std::nullopt);
    // By speed is stored as 0, a value that the table above shows loading as no fixed pace.
    EXPECT_EQ(prefs.getInt(LiveLocationPace::preferenceKey), 0);
    pace.load();
    EXPECT_EQ(pace.every(), std::nullopt) << "load reads once per run";
}
