#include "platform/src/preferences.h"

#include "platform/src/app_folders.h"
#include "platform/test/held_write.h"
#include "toolkit_core/src/debug_line.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath("preferences.json"); }
    QString tmpPath() const { return path() + ".tmp"; }

    void writeRaw(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    QByteArray readRaw(const QString& file) const {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QTemporaryDir tempDir_;
    QDir dir_{tempDir_.path()};
};

}  // namespace

TEST_F(PreferencesTest, TypedValuesSurviveARestartInWriteOrder) {
    {
        Preferences prefs(path());
        EXPECT_TRUE(prefs.setText("name", "Émile \"E\""));
        EXPECT_TRUE(prefs.setInt("count", 9007199254740993));
        EXPECT_TRUE(prefs.setDouble("ratio", 4.0));
        EXPECT_TRUE(prefs.setBool("on", true));
        EXPECT_TRUE(prefs.setTextList("tags", {"a", "", "ü"}));
        EXPECT_TRUE(prefs.setTextList("none", {}));
    }
    EXPECT_EQ(readRaw(path()),
              R"({"name":"Émile \"E\"","count":9007199254740993,"ratio":4.0,"on":true,"tags":["a","","ü"],"none":[]})");
    Preferences again(path());
    EXPECT_EQ(again.getText("name"), "Émile \"E\"");
    EXPECT_EQ(again.getInt("count"), 9007199254740993);
    EXPECT_EQ(again.getDouble("ratio"), 4.0);
    EXPECT_EQ(again.getBool("on"), true);
    EXPECT_EQ(again.getTextList("tags"), QStringList({"a", "", "ü"}));
    EXPECT_EQ(again.getTextList("none"), QStringList());
}

TEST_F(PreferencesTest, MistypedValuesReadAsNone) {
    writeRaw(path(), R"({"int":4,"float":4.0,"exp":1e3,"text":"4","flag":true,"null":null,
                         "mixed":["a",1],"list":["a"],"object":{"a":1},"big":18446744073709551615})");
    Preferences prefs(path());
    struct Case {
        const char* key;
        bool asBool, asInt, asDouble, asText, asList;
    };
    const Case cases[] = {
        {"int", false, true, true, false, false},    {"float", false, false, true, false, false},
        {"exp", false, false, true, false, false},   {"text", false, false, false, true, false},
        {"flag", true, false, false, false, false},  {"null", false, false, false, false, false},
        {"mixed", false, false, false, false, false}, {"list", false, false, false, false, true},
        {"object", false, false, false, false, false}, {"big", false, false, true, false, false},
        {"missing", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(prefs.getBool(c.key).has_value(), c.asBool) << c.key;
        EXPECT_EQ(prefs.getInt(c.key).has_value(), c.asInt) << c.key;
        EXPECT_EQ(prefs.getDouble(c.key).has_value(), c.asDouble) << c.key;
        EXPECT_EQ(prefs.getText(c.key).has_value(), c.asText) << c.key;
        EXPECT_EQ(prefs.getTextList(c.key).has_value(), c.asList) << c.key;
        EXPECT_EQ(prefs.contains(c.key), QString(c.key) != "missing") << c.key;
    }
    EXPECT_EQ(prefs.getDouble("int"), 4.0);
}

TEST_F(PreferencesTest, CorruptOrMissingFileReadsEmptyWithOneDebugLine) {
    for (const QByteArray& content : {QByteArray(), QByteArray("{\"a\":"), QByteArray("[1,2]"), QByteArray("\"x\"")}) {
        QFile::remove(path());
        if (!content.isNull()) writeRaw(path(), content);
        DebugLineCapture lines;
        Preferences prefs(path());
        EXPECT_EQ(lines.lines().size(), 1) << content.constData();
        EXPECT_TRUE(prefs.keys().isEmpty());
        EXPECT_TRUE(prefs.setInt("a", 1));
        EXPECT_EQ(Preferences(path()).getInt("a"), 1);
    }
}

TEST_F(PreferencesTest, StaleTemporaryFileFromAnInterruptedWriteIsIgnoredAndReplaced) {
    writeRaw(path(), R"({"kept":"old"})");
    writeRaw(tmpPath(), R"({"kept":"half-writ)");
    Preferences prefs(path());
    EXPECT_EQ(prefs.getText("kept"), "old");
    EXPECT_TRUE(prefs.setText("next", "new"));
    EXPECT_FALSE(QFile::exists(tmpPath()));
    Preferences again(path());
    EXPECT_EQ(again.getText("kept"), "old");
    EXPECT_EQ(again.getText("next"), "new");
}

TEST_F(PreferencesTest, FailedWriteLeavesOldFileAndStoreAsTheyWere) {
    Preferences prefs(path());
    ASSERT_TRUE(prefs.setText("kept", "old"));
    QSignalSpy changes(&prefs, &Preferences::changed);
    // A folder where the temporary file goes: the write cannot complete.
    ASSERT_TRUE(dir_.mkdir("preferences.json.tmp"));

    EXPECT_FALSE(prefs.setText("kept", "new"));
    EXPECT_FALSE(prefs.setBool("added", true));
    EXPECT_FALSE(prefs.remove("kept"));
    EXPECT_EQ(prefs.getText("kept"), "old");
    EXPECT_FALSE(prefs.contains("added"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(Preferences(path()).getText("kept"), "old");

    ASSERT_TRUE(dir_.rmdir("preferences.json.tmp"));
    EXPECT_TRUE(prefs.setText("kept", "new"));
    EXPECT_EQ(Preferences(path()).getText("kept"), "new");
}

TEST_F(PreferencesTest, ReloadPicksUpAnotherWritersChangesAndSignalsThem) {
    Preferences mine(path());
    ASSERT_TRUE(mine.setText("same", "s"));
    ASSERT_TRUE(mine.setInt("edited", 1));
    ASSERT_TRUE(mine.setBool("dropped", true));
    Preferences other(path());
    ASSERT_TRUE(other.setInt("edited", 2));
    ASSERT_TRUE(other.remove("dropped"));
    ASSERT_TRUE(other.setText("added", "a"));

    EXPECT_EQ(mine.getInt("edited"), 1);
    QSignalSpy changes(&mine, &Preferences::changed);
    mine.reload();
    EXPECT_EQ(mine.getInt("edited"), 2);
    EXPECT_FALSE(mine.contains("dropped"));
    EXPECT_EQ(mine.getText("added"), "a");
    QStringList signalled;
    for (const auto& args : changes) signalled.append(args.at(0).toString());
    signalled.sort();
    EXPECT_EQ(signalled, QStringList({"added", "dropped", "edited"}));
}

TEST_F(PreferencesTest, KeysByPrefixRemoveAndChangeSignals) {
    Preferences prefs(path());
    QSignalSpy changes(&prefs, &Preferences::changed);
    prefs.setText("velto_shared_store.b", "1");
    prefs.setText("other", "2");
    prefs.setText("velto_shared_store.a", "3");
    prefs.setText("other", "2");  // unchanged: no write, no signal
    EXPECT_EQ(prefs.keys("velto_shared_store."), QStringList({"velto_shared_store.b", "velto_shared_store.a"}));
    EXPECT_EQ(prefs.keys(), QStringList({"velto_shared_store.b", "other", "velto_shared_store.a"}));
    EXPECT_EQ(changes.count(), 3);

    EXPECT_TRUE(prefs.remove("other"));
    EXPECT_TRUE(prefs.remove("never-there"));
    EXPECT_FALSE(prefs.contains("other"));
    EXPECT_EQ(changes.count(), 4);
    EXPECT_EQ(changes.last().at(0).toString(), "other");
    EXPECT_EQ(Preferences(path()).keys(), QStringList({"velto_shared_store.b", "velto_shared_store.a"}));
}

TEST_F(PreferencesTest, IntAndFloatOfTheSameValueAreDifferentWrites) {
    Preferences prefs(path());
    ASSERT_TRUE(prefs.setInt("n", 4));
    ASSERT_TRUE(prefs.setDouble("n", 4.0));
    EXPECT_FALSE(prefs.getInt("n"));
    EXPECT_FALSE(prefs.setDouble("n", std::nan("")));
    EXPECT_EQ(Preferences(path()).getDouble("n"), 4.0);
}

TEST(PreferencesDefault, LivesInTheSupportFolder) {
    Preferences prefs;
    EXPECT_EQ(prefs.path(), QDir(AppFolders::support()).filePath("preferences.json"));
    EXPECT_TRUE(prefs.setBool("written", true));
    EXPECT_TRUE(QFile::exists(prefs.path()));
}

TEST_F(PreferencesTest, ABackgroundWriteLeavesTheCallerFreeAndReadsSeeItAtOnce) {
    Preferences prefs(path());
    // Larger than a pipe holds: a write on this thread would wait for the reader.
    const QString large(200000, QLatin1Char('d'));
    testing_support::HeldWrite held(path());
    ASSERT_TRUE(held.made());
    EXPECT_TRUE(prefs.setTextInBackground("kept", large));
    held.callerFree();
    EXPECT_EQ(prefs.getText("kept"), large);
    EXPECT_TRUE(held.callerWasFreeFirst());
    EXPECT_EQ(json::parse(held.written()), Json({{"kept", large.toStdString()}}));
}

TEST_F(PreferencesTest, BackgroundAndSynchronousWritesLandInOrderAndTheLastIsOnDiskWhenTheStoreGoes) {
    {
        Preferences prefs(path());
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(prefs.setTextInBackground("doc", QString::number(i)));
            if (i == 20) {
                ASSERT_TRUE(prefs.setInt("count", i));
            }
            if (i == 30) {
                ASSERT_TRUE(prefs.remove("count"));
            }
        }
        ASSERT_TRUE(prefs.setTextInBackground("other", "last"));
        // A synchronous write after background ones holds them too, and is not overtaken.
        ASSERT_TRUE(prefs.setBool("flag", true));
        EXPECT_EQ(Preferences(path()).getText("other"), "last");
        ASSERT_TRUE(prefs.setTextInBackground("doc", "final"));
    }
    Preferences again(path());
    EXPECT_EQ(again.getText("doc"), "final");
    EXPECT_EQ(again.getText("other"), "last");
    EXPECT_EQ(again.getBool("flag"), true);
    EXPECT_FALSE(again.contains("count"));
    EXPECT_FALSE(QFile::exists(tmpPath()));
}

TEST_F(PreferencesTest, AFailedBackgroundWriteIsSignalledAndLoggedAndTheValueGoesWithTheNextWrite) {
    Preferences prefs(path());
    ASSERT_TRUE(prefs.setText("kept", "old"));
    QSignalSpy failures(&prefs, &Preferences::notWritten);
    ASSERT_TRUE(dir_.mkdir("preferences.json.tmp"));
    DebugLineCapture lines;
    EXPECT_TRUE(prefs.setTextInBackground("kept", "new"));
    EXPECT_EQ(prefs.getText("kept"), "new");
    ASSERT_TRUE(failures.wait(5000));
    EXPECT_TRUE(lines.contains("preferences: not written in the background"));
    EXPECT_EQ(Preferences(path()).getText("kept"), "old");

    ASSERT_TRUE(dir_.rmdir("preferences.json.tmp"));
    EXPECT_TRUE(prefs.setBool("next", true));
    EXPECT_EQ(Preferences(path()).getText("kept"), "new");
    EXPECT_FALSE(Preferences(QString()).setTextInBackground("kept", "x"));
}
