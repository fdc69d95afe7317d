/*
 * Runs TranscriptionSettings against a preferences file in a temporary folder, covering defaults,
 * the single load, a wrongly typed key, the setters and a failed store. Stored values are written
 * through Preferences before the settings are built on that same object; the test then waits on
 * load() and counts changed signals with a spy. What the setters wrote is read through a second
 * Preferences on the same path, not through the object that wrote it.
 */
#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"
#include "transcriber/src/transcription_settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// dir has to stay declared before prefsPath, whose initializer calls it. Tests declare the setup
// first, so the folder is removed after the preferences and settings that use it are gone.
struct SettingsSetup {
    QTemporaryDir dir;
    QString prefsPath = dir.filePath(QStringLiteral("preferences.json"));
};

}  // namespace

TEST(TranscriptionSettings, EmptyPreferencesReadAsEverythingOnAndAutoLanguage) {
    SettingsSetup setup;
    Preferences prefs(setup.prefsPath);
    TranscriptionSettings settings(prefs);
    QSignalSpy changed(&settings, &TranscriptionSettings::changed);
    waitForTask(settings.load());
    // Many values are read, yet the load notifies once for all of them, even when nothing was
    // stored.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(settings.voiceNotes() && settings.callRecordings() && settings.videos() && settings.voicemails() &&
                settings.recordings() && settings.preferDevice() && settings.autoDownload());
    EXPECT_EQ(settings.language(), QStringLiteral("auto"));
    EXPECT_EQ(modelText(settings.model()), QStringLiteral("TranscriptionModel.base"));
}

TEST(TranscriptionSettings, LoadsStoredValuesOncePerInstance) {
    SettingsSetup setup;
    Preferences prefs(setup.prefsPath);
    prefs.setBool(QStringLiteral("transcription.voiceNotes"), false);
    prefs.setBool(QStringLiteral("transcription.preferDevice"), false);
    prefs.setText(QStringLiteral("transcription.language"), QStringLiteral("de"));
    TranscriptionSettings settings(prefs);
    waitForTask(settings.load());
    EXPECT_FALSE(settings.voiceNotes());
    EXPECT_FALSE(settings.preferDevice());
    EXPECT_TRUE(settings.videos());
    EXPECT_EQ(settings.language(), QStringLiteral("de"));

    // A second load shares the first read: a value written behind its back is not picked up.
    prefs.setText(QStringLiteral("transcription.language"), QStringLiteral("fr"));
    // Attached only after the first load, so a count of 0 speaks for the second load alone.
    QSignalSpy changed(&settings, &TranscriptionSettings::changed);
    waitForTask(settings.load());
    EXPECT_EQ(settings.language(), QStringLiteral("de"));
    EXPECT_EQ(changed.count(), 0);
}

TEST(TranscriptionSettings, KeyOfAnotherTypeStopsTheLoadButStillNotifies) {
    SettingsSetup setup;
    Preferences prefs(setup.prefsPath);
    prefs.setBool(QStringLiteral("transcription.voiceNotes"), false);
    // Text under a key that is read as a bool. The keys on both sides of it are stored as false,
    // so whichever still reads true shows where reading stopped.
    prefs.setText(QStringLiteral("transcription.videos"), QStringLiteral("yes"));
    prefs.setBool(QStringLiteral("transcription.voicemails"), false);
    TranscriptionSettings settings(prefs);
    QSignalSpy changed(&settings, &TranscriptionSettings::changed);
    DebugLineCapture lines;
    waitForTask(settings.load());
    EXPECT_TRUE(lines.contains(QStringLiteral("transcription settings: transcription.videos")));
    EXPECT_FALSE(settings.voiceNotes());  // read before the bad key
    EXPECT_TRUE(settings.voicemails());   // after it: the default
    EXPECT_EQ(changed.count(), 1);
}

TEST(TranscriptionSettings, SettersNotifyAndStoreAndAutoDownloadStaysQuiet) {
    SettingsSetup setup;
    Preferences prefs(setup.prefsPath);
    TranscriptionSettings settings(prefs);
    QSignalSpy changed(&settings, &TranscriptionSettings::changed);
    settings.setVoiceNotes(false);
    settings.setCallRecordings(false);
    settings.setVideos(false);
    settings.setVoicemails(false);
    settings.setLanguage(QStringLiteral("ja"));
    EXPECT_EQ(changed.count(), 5);
    settings.setAutoDownload();
    // Still 5: setAutoDownload() stores its value, as the reread below shows, but emits nothing.
    EXPECT_EQ(changed.count(), 5);

    Preferences reread(setup.prefsPath);
    // The expected value is an engaged optional, so a key that came back empty fails here instead
    // of passing as false.
    for (const char* key : {"transcription.voiceNotes", "transcription.callRecordings", "transcription.videos",
                            "transcription.voicemails"})
        EXPECT_EQ(reread.getBool(QString::fromLatin1(key)), std::optional(false)) << key;
    EXPECT_EQ(reread.getText(QStringLiteral("transcription.language")), std::optional(QStringLiteral("ja")));
    EXPECT_EQ(reread.getBool(QStringLiteral("transcription.autoDownload")), std::optional(true));
}

TEST(TranscriptionSettings, StoreFailureKeepsTheValueInMemory) {
    SettingsSetup setup;
    // The parent folders are never created, so the write fails. The setter reports that as a debug
    // line and keeps false in memory instead of going back to the default true.
    Preferences prefs(setup.dir.filePath(QStringLiteral("missing/folder/preferences.json")));
    TranscriptionSettings settings(prefs);
    DebugLineCapture lines;
    settings.setVideos(false);
    EXPECT_FALSE(settings.videos());
    EXPECT_TRUE(lines.contains(QStringLiteral("transcription settings: could not store transcription.videos")));
}
