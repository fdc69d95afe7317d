/*
 * Runs ContactPalettes against a real preferences file in a temporary directory and a shared store
 * on top of it, with virtual time. The tests put data in beneath the class, through the old
 * preference keys or straight into the store, then call load or refresh and compare three things:
 * the palettes held, the stored text and the number of changed signals. Several build a second
 * ContactPalettes over the same store, which shows what a restart would read back.
 */
#include "device_contacts/src/contact_palettes.h"

#include "platform/src/preferences.h"
#include "shared_store/src/velto_shared_store.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/platform_channels.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

// A palette as it arrives from a post: it has a name and one colour but no id, which is what makes
// keep treat it as new.
ContactPalette postPalette(const QString& name) {
    ContactPalette palette;
    palette.name = name;
    palette.colours = {{QStringLiteral("Sand"), *ContactColour::parse("F2D49B:8A6A2A")}};
    return palette;
}

QStringList idsOf(const QList<ContactPalette>& palettes) {
    QStringList ids;
    for (const ContactPalette& palette : palettes) ids << palette.id;
    return ids;
}

// The member order matters: the store is built on the preferences and channels, the palettes on
// the store, and the spy on the palettes. Destruction runs the other way, so nothing outlives what
// it refers to.
class ContactPalettesTest : public ::testing::Test {
protected:
    QMap<QString, QString> space(const QString& name) { return waitForTask(store.read(name)); }
    // The space's raw preference, to see whether anything was written at all.
    std::optional<QString> written(const QString& name) { return prefs.getText(VeltoSharedStore::localPrefix + name); }
    // Writes to the store behind the back of the palettes object, which learns of it at its next
    // load or refresh.
    void put(const QString& name, const QString& key, const QString& value) {
        waitForTask(store.write(name, key, value));
    }

    QTemporaryDir dir;
    VirtualTime time;
    Preferences prefs{QDir(dir.path()).filePath("preferences.json")};
    PlatformChannels channels;
    VeltoSharedStore store{prefs, channels};
    ContactPalettes palettes{prefs, store};
    QSignalSpy changes{&palettes, &ContactPalettes::changed};
};

TEST_F(ContactPalettesTest, WithNothingStoredItHoldsTheBuiltInsAndBrightWithoutANotice) {
    EXPECT_EQ(idsOf(palettes.all()), QStringList({"bright", "pastel", "bold_dark", "ocean"}));
    waitForTask(palettes.load());
    waitForTask(palettes.refresh());
    EXPECT_EQ(idsOf(palettes.all()), QStringList({"bright", "pastel", "bold_dark", "ocean"}));
    EXPECT_EQ(palettes.current().id, "bright");
    // Loading an empty store ends in the state the object started in, so neither call signals or
    // writes a default.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(written(ContactPalettes::palettesSpace));
    EXPECT_FALSE(written(ContactPalettes::inUseSpace));
}

TEST_F(ContactPalettesTest, OldPreferencesMoveIntoTheStoreOnceAndAreRemoved) {
    // Of five entries two survive. The empty id, the empty colour list and the bare number 7 are
    // each skipped without failing the move.
    prefs.setText(ContactPalettes::oldPalettesKey, QString::fromUtf8(R"([
        {"id": "c2", "n": "Second", "c": [["a", "FFFFFF", "000000"]]},
        {"id": "", "n": "No id", "c": [["a", "FFFFFF", "000000"]]},
        {"id": "c1", "n": "First", "c": [["b", "#abc", "123"]], "extra": true},
        {"id": "c3", "n": "No colours", "c": []}, 7])"));
    prefs.setText(ContactPalettes::oldCurrentKey, "c2");
    waitForTask(palettes.load());

    const QMap<QString, QString> stored = space(ContactPalettes::palettesSpace);
    EXPECT_EQ(stored.keys(), QStringList({"c1", "c2"}));
    // The text is written anew rather than copied: "#abc" becomes AABBCC, "123" becomes 112233 and
    // the unknown "extra" field is gone.
    EXPECT_EQ(stored.value("c1"), R"({"id":"c1","n":"First","c":[["b","AABBCC","112233"]]})");
    EXPECT_EQ(space(ContactPalettes::inUseSpace).value("current"), "c2");
    EXPECT_FALSE(prefs.contains(ContactPalettes::oldPalettesKey));
    EXPECT_FALSE(prefs.contains(ContactPalettes::oldCurrentKey));
    // Own palettes come in key order, so c1 leads although the old list had c2 first.
    EXPECT_EQ(idsOf(palettes.own()), QStringList({"c1", "c2"}));
    EXPECT_EQ(palettes.current().name, "Second");
    // The move, the two palettes and the choice in use are announced together, by one signal.
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ContactPalettesTest, AFailedMoveLeavesTheOldPreferencesForTheNextStart) {
    DebugLineCapture lines;
    // Text that fails to parse as a whole stops the move, unlike a single bad entry. The valid
    // current id stays behind too, so that both keys can be tried again together.
    prefs.setText(ContactPalettes::oldPalettesKey, "[{not json");
    prefs.setText(ContactPalettes::oldCurrentKey, "c2");
    waitForTask(palettes.load());
    EXPECT_TRUE(lines.contains("contact palettes move: "));
    EXPECT_EQ(prefs.getText(ContactPalettes::oldPalettesKey), "[{not json");
    EXPECT_EQ(prefs.getText(ContactPalettes::oldCurrentKey), "c2");
    EXPECT_FALSE(written(ContactPalettes::palettesSpace));
    EXPECT_FALSE(written(ContactPalettes::inUseSpace));
}

TEST_F(ContactPalettesTest, StoredPalettesReadUnderTheirKeysAndUnreadableOnesStayInTheStore) {
    // The store key decides the id: this palette is read as c9 although its own text says "other".
    put(ContactPalettes::palettesSpace, "c9", R"({"id":"other","n":"Nine","c":[["a","FFFFFF","000000"]]})");
    put(ContactPalettes::palettesSpace, "c5", R"({"id":"c5","n":"Five","c":[["a","FFFFFF","000000"]]})");
    put(ContactPalettes::palettesSpace, "c7", "not json");
    put(ContactPalettes::palettesSpace, "c8", R"({"n":"No colours","c":[]})");
    // No palette has this id. currentId still reports it, while current falls back to bright.
    put(ContactPalettes::inUseSpace, "current", "c404");
    waitForTask(palettes.load());
    EXPECT_EQ(idsOf(palettes.own()), QStringList({"c5", "c9"}));
    EXPECT_EQ(palettes.own()[1].name, "Nine");
    EXPECT_EQ(palettes.currentId(), "c404");
    EXPECT_EQ(palettes.current().id, "bright");
    EXPECT_EQ(space(ContactPalettes::palettesSpace).keys(), QStringList({"c5", "c7", "c8", "c9"}));

    // Another app changes a palette; the next refresh notices it, once.
    put(ContactPalettes::palettesSpace, "c5", R"({"id":"c5","n":"Five again","c":[["a","FFFFFF","000000"]]})");
    // Drops the signal from load, so that the count below covers just the two refreshes: the first
    // finds the new text, the second finds nothing different.
    changes.clear();
    waitForTask(palettes.refresh());
    waitForTask(palettes.refresh());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(palettes.own()[0].name, "Five again");
}

TEST_F(ContactPalettesTest, KeepingAPostPaletteGivesFreeNamesAndKeepingAnOwnOneKeepsItsPlace) {
    const ContactPalette first = waitForTask(palettes.keep(postPalette("bright")));
    time.advance(std::chrono::seconds(1));
    const ContactPalette second = waitForTask(palettes.keep(postPalette("bright")));
    // The plain name counts as taken from the outset, so numbering starts at 2, and the second
    // keep moves on to 3.
    EXPECT_EQ(first.name, "bright 2");
    EXPECT_EQ(second.name, "bright 3");
    EXPECT_TRUE(first.id.startsWith(u'c'));
    EXPECT_NE(first.id, second.id);
    EXPECT_FALSE(first.builtIn);
    EXPECT_EQ(palettes.current().id, second.id);
    EXPECT_EQ(space(ContactPalettes::inUseSpace).value("current"), second.id);
    EXPECT_EQ(space(ContactPalettes::palettesSpace).value(first.id), first.toJsonText());

    // The copy carries the id of a stored palette, so keep overwrites that entry instead of adding
    // one. Its name does not clash with itself and stays "bright 2".
    ContactPalette edited = first;
    edited.colours.append({QStringLiteral("Kelp"), *ContactColour::parse("8CCB5E:3D6B1E")});
    const ContactPalette kept = waitForTask(palettes.keep(edited));
    EXPECT_EQ(kept.id, first.id);
    EXPECT_EQ(kept.name, "bright 2");
    EXPECT_EQ(idsOf(palettes.own()), QStringList({first.id, second.id}));
    EXPECT_EQ(palettes.own()[0].colours.size(), 2);
    EXPECT_EQ(palettes.currentId(), first.id);
    // Three keeps, one signal each, although each also changes which palette is current.
    EXPECT_EQ(changes.count(), 3);

    // A fresh start reads the same palettes back in the order they were made.
    ContactPalettes restarted(prefs, store);
    waitForTask(restarted.load());
    EXPECT_EQ(idsOf(restarted.own()), QStringList({first.id, second.id}));
    EXPECT_EQ(restarted.current().colours, kept.colours);
}

TEST_F(ContactPalettesTest, TwoKeepsAtOneInstantGiveTwoPalettes) {
    // Virtual time stands still between these two calls, so an id made from the time alone would
    // repeat and the second palette would overwrite the first.
    const ContactPalette a = waitForTask(palettes.keep(postPalette("Sea")));
    const ContactPalette b = waitForTask(palettes.keep(postPalette("Sea")));
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(space(ContactPalettes::palettesSpace).size(), 2);
    ContactPalettes restarted(prefs, store);
    waitForTask(restarted.load());
    // Order after a restart comes from the keys, so ids made at the same instant must still sort
    // in the order of making.
    EXPECT_EQ(idsOf(restarted.own()), QStringList({a.id, b.id}));
    EXPECT_EQ(restarted.own()[1].name, "Sea 2");
}

TEST_F(ContactPalettesTest, UsingTheCurrentOrAnUnknownPaletteWritesNothing) {
    // Bright is already current by default, so choosing it is no change and the in-use space stays
    // unwritten.
    waitForTask(palettes.use("bright"));
    waitForTask(palettes.use("c404"));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(written(ContactPalettes::inUseSpace));

    waitForTask(palettes.use("ocean"));
    EXPECT_EQ(palettes.current().name, "Ocean");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(space(ContactPalettes::inUseSpace).value("current"), "ocean");
}

TEST_F(ContactPalettesTest, DeletingThePaletteInUseMakesBrightCurrent) {
    const ContactPalette kept = waitForTask(palettes.keep(postPalette("Sea")));
    waitForTask(palettes.remove("bright"));
    waitForTask(palettes.remove("c404"));
    // The one signal is from keep; removing a built-in or an unknown id is ignored.
    EXPECT_EQ(changes.count(), 1);

    waitForTask(palettes.remove(kept.id));
    EXPECT_TRUE(palettes.own().isEmpty());
    EXPECT_EQ(palettes.current().id, "bright");
    // Removing the palette and falling back to bright add one signal between them, and the
    // fallback is stored so that no deleted id stays in use.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(space(ContactPalettes::palettesSpace).isEmpty());
    EXPECT_EQ(space(ContactPalettes::inUseSpace).value("current"), "bright");
}

}  // namespace
}  // namespace velto
