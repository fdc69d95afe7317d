/*
 * Runs ContactColours on a preferences file in a temporary folder, with a shared store, the
 * palettes and a contacts cache. Attaching reads the saved seed and slots, takes in the chosen
 * colours and ranks the cache's contacts by use; up to forty of them hold a slot. A lookup takes a
 * chosen colour first, then the slot's colour in the palette in use, then blue grey for a full
 * number that nobody has. The slot is saved but its colour is not, so a new palette recolours
 * people without a new ranking. Most tests therefore fill the cache before they attach.
 */
#include "device_contacts/src/contact_colours.h"

#include "device/src/contacts_cache.h"
#include "device_contacts/src/contact_palettes.h"
#include "platform/src/preferences.h"
#include "raw_contacts.h"
#include "shared_store/src/velto_shared_store.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/platform_channels.h"

#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace velto {
namespace {

using testing_support::rawContact;

// Only for literals that are known to parse, since the result is dereferenced unchecked.
ContactColour colour(const char* text) { return *ContactColour::parse(QString::fromUtf8(text)); }

// The bright palette's colours without its blue grey, as slots use them.
QList<ContactColour> brightSlotColours() {
    // The palette's order is kept, because a slot finds its colour by index: slot n takes entry n
    // % 19 of this list.
    QList<ContactColour> colours;
    for (const PaletteColour& colour : ContactPalette::bright().colours)
        if (!(colour.colour == ContactColour::blueGrey())) colours << colour.colour;
    return colours;
}

class ContactColoursTest : public ::testing::Test {
protected:
    // A second object over the same preferences and store acts as the app after a restart.
    std::unique_ptr<ContactColours> make() {
        return std::make_unique<ContactColours>(prefs, store, palettes, lifecycle);
    }
    void useContacts(const QList<RawContact>& list) {
        cache.useContacts(list);
        // Waits for the load, so that the index is filled before a test attaches the colours to
        // it.
        waitForTask(cache.load(QStringLiteral("1")));
    }
    // Fifty contacts "p10" to "p59", each with one number of its own.
    void useFifty() {
        QList<RawContact> list;
        // The number is padded to four digits, so p10 has +15550100010, or 5550100010 in its
        // normal form. The ids all have two digits, so their text order is also their number
        // order.
        for (int i = 10; i < 60; ++i)
            list << rawContact(QStringLiteral("p%1").arg(i), QStringLiteral("Person %1").arg(i),
                               {QStringLiteral("+1555010%1").arg(i, 4, 10, QLatin1Char('0'))});
        useContacts(list);
    }
    QMap<QString, QString> chosenStore() { return waitForTask(store.read(ContactColours::chosenSpace)); }
    std::optional<QString> chosenWritten() {
        // Answers none when the space was never written, which the map from chosenStore() cannot
        // tell from an empty one.
        return prefs.getText(VeltoSharedStore::localPrefix + ContactColours::chosenSpace);
    }
    // The map sorts by id and so loses the ranking; a test that needs the order reads people()
    // itself.
    QMap<QString, int> heldSlots(const ContactColours& of) {
        QMap<QString, int> held;
        for (const ContactColours::Person& person : of.people()) held.insert(person.id, person.slot);
        return held;
    }

    QTemporaryDir dir;
    VirtualTime time;
    Preferences prefs{QDir(dir.path()).filePath("preferences.json")};
    PlatformChannels channels;
    VeltoSharedStore store{prefs, channels};
    ContactPalettes palettes{prefs, store};
    AppLifecycle lifecycle;
    ContactsCache cache;
    // Stays the last member: make() uses the preferences, store, palettes and lifecycle, which
    // have to be constructed by then.
    std::unique_ptr<ContactColours> colours = make();
};

TEST_F(ContactColoursTest, FiftyRankedContactsGiveFortyDistinctSlotsAndTheTieGoesById) {
    useFifty();
    ContactUses uses;
    for (int i = 10; i < 49; ++i) uses.insert(QStringLiteral("p%1").arg(i), 100 - i);  // 39 clear places
    // Added before p49, so the order in which the uses are filled in points the other way from the
    // order by id.
    uses.insert("p50", 5);
    uses.insert("p49", 5);  // ties with p50 for the last place and comes first by id
    // Nine more with a single use each rank below the tie, so the cut after forty falls exactly
    // between p49 and p50.
    for (int i = 51; i < 60; ++i) uses.insert(QStringLiteral("p%1").arg(i), 1);
    cache.setFrequency(uses);
    waitForTask(colours->attach(cache));

    const QMap<QString, int> held = heldSlots(*colours);
    EXPECT_EQ(held.size(), 40);
    // The set is as large as the map only when no two people share a slot.
    EXPECT_EQ(QSet<int>(held.begin(), held.end()).size(), 40);
    for (int slot : held) EXPECT_TRUE(slot >= 0 && slot < 40);
    EXPECT_TRUE(held.contains("p49"));
    EXPECT_FALSE(held.contains("p50"));
    // The first of them took the first slot of the shuffled order, and its numbers came along.
    EXPECT_EQ(held.value("p10"), colours->order().first());
    EXPECT_EQ(colours->people().first().numbers, QStringList({"5550100010"}));
    EXPECT_EQ(colours->people().first().name, "Person 10");
}

TEST_F(ContactColoursTest, AContactThatStaysKeepsItsSlotAndOneThatDropsOutFreesIt) {
    useFifty();
    ContactUses uses;
    // Exactly forty people are ranked, so all slots are taken and a newcomer can only get one that
    // somebody gives up.
    for (int i = 10; i < 50; ++i) uses.insert(QStringLiteral("p%1").arg(i), 100 - i);
    cache.setFrequency(uses);
    waitForTask(colours->attach(cache));
    const QMap<QString, int> before = heldSlots(*colours);

    QSignalSpy changes(colours.get(), &ContactColours::changed);
    // No uses means no rank, so the contact leaves even though it is still in the index.
    uses.insert("p20", 0);   // drops out
    uses.insert("p55", 500);  // comes in on top
    // Nothing is waited for: once attached, the colours rank again within this call.
    cache.setFrequency(uses);

    const QMap<QString, int> after = heldSlots(*colours);
    EXPECT_FALSE(after.contains("p20"));
    EXPECT_EQ(after.value("p55"), before.value("p20"));  // the one free slot
    QMap<QString, int> stayed = before;
    stayed.remove("p20");
    // A ranking must not deal the slots out afresh. p55 enters at the top and moves everybody's
    // place, but their colours have to stay as people know them.
    for (auto held = stayed.cbegin(); held != stayed.cend(); ++held)
        EXPECT_EQ(after.value(held.key()), held.value()) << held.key().toStdString();
    // One signal for the whole ranking, not one for each person who came or went.
    EXPECT_EQ(changes.count(), 1);

    cache.setFrequency(uses);  // the same ranking changes nothing
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(ContactColoursTest, AFrequencyKeyOutsideTheIndexIsNotRanked) {
    useContacts({rawContact("a1", "Ann", {"+15550100200"})});
    // "gone" has the most uses but no contact in the index, so it must not take a slot or push Ann
    // out.
    cache.setFrequency({{"a1", 1}, {"gone", 9}});
    waitForTask(colours->attach(cache));
    EXPECT_EQ(heldSlots(*colours).keys(), QStringList({"a1"}));
}

TEST_F(ContactColoursTest, TheSeedIsKeptSoTheSameSlotsComeBackAfterARestart) {
    useFifty();
    ContactUses uses;
    for (int i = 10; i < 30; ++i) uses.insert(QStringLiteral("p%1").arg(i), 100 - i);
    cache.setFrequency(uses);
    waitForTask(colours->attach(cache));
    const QMap<QString, int> first = heldSlots(*colours);
    const qint64 seed = *colours->seed();
    EXPECT_GE(seed, 0);
    // The seed lies from 0 up to, but not including, 2 to the power of 31.
    EXPECT_LT(seed, qint64(1) << 31);

    const QString saved = *prefs.getText(ContactColours::savedKey);
    // The order of the keys is checked too: the seed comes before the people, and the people
    // follow their rank. A QJsonObject would sort its keys and put "people" first.
    EXPECT_TRUE(saved.startsWith(QStringLiteral("{\"seed\":%1,\"people\":{\"p10\":{\"c\":").arg(seed))) << saved.toStdString();
    // Beside the slot, each person is saved with the normalised numbers and the name, so that
    // lookups by these also work from the saved text.
    EXPECT_TRUE(saved.contains(R"("p11":{"c":)" + QString::number(first.value("p11")) +
                               R"(,"n":["5550100011"],"name":"Person 11"})"));

    // Only the seed survives: the same seed hands out the same slots again.
    prefs.setText(ContactColours::savedKey, QStringLiteral("{\"seed\":%1}").arg(seed));
    colours = make();
    waitForTask(colours->attach(cache));
    EXPECT_EQ(*colours->seed(), seed);
    // The slots agree because the ranking is the same and, with nobody stored, all forty slots are
    // free again and are handed out in the seed's order.
    EXPECT_EQ(heldSlots(*colours), first);

    // One seed gives one order on every build.
    EXPECT_EQ(ContactColours::shuffledSlots(seed), colours->order());
    // Pins the shuffle itself. With another algorithm a stored seed would give another order, and
    // people ranked later would get different slots.
    EXPECT_EQ(ContactColours::shuffledSlots(12345).mid(0, 8), QList<int>({9, 14, 34, 6, 19, 8, 3, 30}));
}

TEST_F(ContactColoursTest, OfTakesTheChosenColourThenTheSlotThenBlueGreyForUnsavedNumbers) {
    useContacts({rawContact("a1", "Ann", {"+15550100200"}), rawContact("b1", "Bob", {"+15550100300"})});
    // Only Ann has uses, so Bob stands for a contact that is saved but holds no slot.
    cache.setFrequency({{"a1", 5}});
    waitForTask(colours->attach(cache));
    // Forty slots share nineteen colours, so slot 25, for example, shows colour 6.
    const ContactColour annSlot = brightSlotColours()[*colours->slotOf("a1") % 19];
    const std::optional<QString> none;

    struct Case {
        const char* what;
        std::optional<QString> id;
        std::optional<QString> name;
        QStringList numbers;
        std::optional<ContactColour> expected;
    };
    // Blue grey is kept for a full number that no contact has. 12345 is too short to normalise,
    // and 555 010 0300 is Bob's, so both answer none. Ann is found by id, number or name alone;
    // the short "12" before her number is passed over, and the name matches without its spaces and
    // capitals.
    const QList<Case> cases = {
        {"a short number", none, none, {"12345"}, std::nullopt},
        {"an unsaved number", none, none, {"+1 555 999 0000"}, ContactColour::blueGrey()},
        {"a saved number without a slot", none, none, {"555 010 0300"}, std::nullopt},
        {"a saved contact without a slot", QString("b1"), QString("Bob"), {"+15550100300"}, std::nullopt},
        {"a ranked id", QString("a1"), none, {}, annSlot},
        {"a ranked contact's number", none, none, {"12", "(555) 010-0200"}, annSlot},
        {"a ranked contact's name", none, QString("  ANN "), {}, annSlot},
    };
    for (const Case& c : cases) EXPECT_EQ(colours->of(c.id, c.name, c.numbers), c.expected) << c.what;

    // Stored under the number only. The next two lookups pass that number and so find the choice
    // ahead of Ann's slot.
    waitForTask(store.write(ContactColours::chosenSpace, "n:5550100200", "FF0000:800000"));
    waitForTask(colours->refreshChosen());
    EXPECT_EQ(colours->of(QString("a1"), QString("Ann"), {"+15550100200"}), colour("FF0000:800000"));
    EXPECT_EQ(colours->of(none, none, {"5550100200"}), colour("FF0000:800000"));
    EXPECT_EQ(colours->of(QString("a1")), annSlot);  // the id alone has no chosen key
}

TEST_F(ContactColoursTest, SlotColoursFollowThePaletteInUseWithoutRankingAgain) {
    QList<RawContact> list;
    ContactUses uses;
    // Forty contacts fill all forty slots, so whichever slot a check below asks for has somebody
    // in it.
    for (int i = 0; i < 40; ++i) {
        const QString id = QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0'));
        list << rawContact(id, id, {QStringLiteral("+1555020%1").arg(i, 4, 10, QLatin1Char('0'))});
        uses.insert(id, 100 - i);
    }
    useContacts(list);
    cache.setFrequency(uses);
    waitForTask(colours->attach(cache));
    const auto idOfSlot = [&](int slot) {
        for (const ContactColours::Person& person : colours->people())
            if (person.slot == slot) return person.id;
        return QString();
    };

    const QList<ContactColour> bright = brightSlotColours();
    EXPECT_EQ(colours->of(idOfSlot(0)), bright[0]);
    EXPECT_EQ(colours->of(idOfSlot(20)), bright[1]);  // 19 colours go round

    const QString saved = *prefs.getText(ContactColours::savedKey);
    QSignalSpy changes(colours.get(), &ContactColours::changed);
    // Blue grey is not used for slots, so this palette leaves them no colour at all and they fall
    // back to the hue circle.
    ContactPalette grey;
    grey.name = "Greys";
    grey.colours = {{QStringLiteral("Blue grey"), ContactColour::blueGrey()}};
    waitForTask(palettes.keep(grey));
    EXPECT_GE(changes.count(), 1);
    EXPECT_EQ(colours->of(idOfSlot(0)), ContactColour::fromHue(0));
    EXPECT_EQ(colours->of(idOfSlot(1)), ContactColour::fromHue(137.50776));
    // Each slot goes 137.50776 degrees further, so slot 3 is at 412.523 and wraps to 52.523. The
    // wrapping matters: from 360 upwards fromHue() answers blue grey.
    EXPECT_EQ(colours->of(idOfSlot(3)), ContactColour::fromHue(std::fmod(3 * 137.50776, 360)));

    waitForTask(palettes.use("pastel"));
    // Slot 0 gets the second pastel colour, so the first is one that slots pass over.
    EXPECT_EQ(colours->of(idOfSlot(0)), ContactPalette::pastel().colours[1].colour);
    EXPECT_EQ(*prefs.getText(ContactColours::savedKey), saved);  // no ranking, no save
}

// Damaged entries are skipped one by one: 40 and -1 lie outside the slots 0 to 39, "w" is not an
// object and "v" has no slot. Only "z" remains.
TEST_F(ContactColoursTest, LoadingSkipsBadSlotsAndMovesTheOldChosenColoursOnce) {
    prefs.setText(ContactColours::savedKey, QString::fromUtf8(R"({"seed": 7, "people": {
        "x": {"c": 40}, "y": {"c": -1}, "w": 5, "v": {"n": ["1"]},
        "z": {"c": 3, "n": ["5550100200"], "name": "Zed"}}})"));
    // The old form held either a hue as a number or a pair as text. 200 becomes the pair of that
    // hue, the text moves as it is, and the unreadable text and the list are left behind.
    prefs.setText(ContactColours::oldChosenKey,
                  QString::fromUtf8(R"({"n:5550100200": 200, "id:q": "FF0000:800000", "bad": "zz", "list": []})"));
    waitForTask(colours->attach(cache));

    EXPECT_EQ(*colours->seed(), 7);
    EXPECT_EQ(colours->order(), ContactColours::shuffledSlots(7));
    ASSERT_EQ(colours->people().size(), 1);
    EXPECT_EQ(colours->people().first(),
              (ContactColours::Person{.id = "z", .slot = 3, .numbers = {"5550100200"}, .name = QString("Zed")}));
    // Stored slots hold even with no frequencies to rank by.
    EXPECT_EQ(colours->of(std::nullopt, QString("zed")), brightSlotColours()[3]);

    const QMap<QString, QString> moved = chosenStore();
    EXPECT_EQ(moved.keys(), QStringList({"id:q", "n:5550100200"}));
    EXPECT_EQ(moved.value("n:5550100200"), ContactColour::fromHue(200).toText());
    // Removing the old entry is what makes the move happen once; if it stayed, a later start could
    // put old colours back over newer choices.
    EXPECT_FALSE(prefs.contains(ContactColours::oldChosenKey));
    EXPECT_EQ(colours->chosen().value("id:q"), colour("FF0000:800000"));
}

TEST_F(ContactColoursTest, AWrongTypeStopsReadingButKeepsWhatWasReadAndTheSeed) {
    DebugLineCapture lines;
    // Unlike a slot out of range, a slot of the wrong type ends the reading. "a" was read before
    // it and stays, while "c" is lost although it is sound.
    prefs.setText(ContactColours::savedKey,
                  QString::fromUtf8(R"({"seed": 9, "people": {"a": {"c": 1}, "b": {"c": "2"}, "c": {"c": 3}}})"));
    QSignalSpy changes(colours.get(), &ContactColours::changed);
    waitForTask(colours->attach(cache));
    EXPECT_TRUE(lines.contains("contact colours: a slot is not a number"));
    EXPECT_EQ(*colours->seed(), 9);
    EXPECT_EQ(heldSlots(*colours), (QMap<QString, int>{{"a", 1}}));
    // Attaching is not announced as a change here, even though a slot was loaded.
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(ContactColoursTest, ChosenColoursAreReadAgainWhenTheAppComesBack) {
    // Attached before the writes, so the new entries can only be seen through the later return to
    // the app.
    waitForTask(colours->attach(cache));
    QSignalSpy changes(colours.get(), &ContactColours::changed);
    waitForTask(store.write(ContactColours::chosenSpace, "id:a1", "00FF00:008000"));
    // Not a pair of codes. It must be left out without spoiling the good entry beside it.
    waitForTask(store.write(ContactColours::chosenSpace, "id:bad", "green"));
    lifecycle.setState(AppLifecycleState::resumed);
    // The reading may finish at once or only in the event loop. wait() sees only signals that come
    // after it starts, so the count is looked at first.
    ASSERT_TRUE(changes.count() > 0 || changes.wait(1000));
    EXPECT_EQ(colours->chosen().keys(), QStringList({"id:a1"}));
    EXPECT_EQ(colours->of(QString("a1")), colour("00FF00:008000"));
}

// The two contacts share the number 5550100201, which makes them two records of one person. Nobody
// has uses, so no slot colour gets in the way of the chosen ones.
class ContactColoursChooseTest : public ContactColoursTest {
protected:
    void SetUp() override {
        useContacts({rawContact("a1", "Ann", {"+15550100200", "+15550100201"}),
                     rawContact("b1", "Ann at work", {"+15550100201"})});
        waitForTask(colours->attach(cache));
    }
    const ContactColour red = colour("FF0000:800000");
};

TEST_F(ContactColoursChooseTest, TheKeysOfAContactAreWrittenTogetherAndAutomaticRemovesThem) {
    waitForTask(colours->choose(red, QString("a1"), "Ann", {"+15550100200", "+1 555 010 0201"}));
    const QString text = red.toText();
    // The name adds no key here, since the contact already has an id and numbers.
    EXPECT_EQ(chosenStore(), (QMap<QString, QString>{{"id:a1", text}, {"n:5550100200", text}, {"n:5550100201", text}}));
    // The id is enough, as the choice was written under each key and not under the numbers alone.
    EXPECT_EQ(colours->chosenColour(QString("a1"), QString("Ann"), {}), red);

    // No colour stands for "Automatic". It takes the keys out of the store and does not write a
    // value for them.
    waitForTask(colours->choose(std::nullopt, QString("a1"), "Ann", {"+15550100200", "+1 555 010 0201"}));
    EXPECT_TRUE(chosenStore().isEmpty());
    EXPECT_TRUE(colours->chosen().isEmpty());
}

TEST_F(ContactColoursChooseTest, AContactKnownOnlyByNameIsChosenUnderItsName) {
    waitForTask(colours->choose(red, std::nullopt, "  Cy   DEE ", {"123"}));
    // The name is trimmed, put in small letters and its inner runs of spaces made one, so later
    // lookups match however it is written. The number 123 is too short to give a key.
    EXPECT_EQ(chosenStore().keys(), QStringList({"name:cy dee"}));
    EXPECT_EQ(colours->of(std::nullopt, QString("cy dee")), red);
}

TEST_F(ContactColoursChooseTest, AContactWithNoKeysWritesNothing) {
    // A blank name and a two-digit number leave nothing to file the colour under, so the choice is
    // dropped.
    waitForTask(colours->choose(red, std::nullopt, " ", {"12"}));
    EXPECT_TRUE(colours->chosen().isEmpty());
    waitForTask(colours->choose(std::nullopt, QString("a1"), "Ann", {}));  // nothing chosen to remove
    // Neither call may create the space, not even the removal, which has keys but finds nothing
    // under them.
    EXPECT_FALSE(chosenWritten());
}

TEST_F(ContactColoursChooseTest, AChoiceUnderAnotherRecordOfTheSamePersonIsRemoved) {
    // Without numbers this writes "id:b1" alone, the entry that has to disappear below.
    waitForTask(colours->choose(red, QString("b1"), "Ann at work", {}));
    waitForTask(store.write(ContactColours::chosenSpace, "id:q", "00FF00:008000"));  // not in the index
    // Makes "id:q" known to the colours object, so that its survival below is not just a result of
    // never having been read.
    waitForTask(colours->refreshChosen());
    // The number given here is also b1's, so b1 counts as the same person and its older choice
    // goes; otherwise the two records would show different colours. "id:q" matches no contact in
    // the index and is left alone.
    waitForTask(colours->choose(colour("0000FF:000080"), QString("a1"), "Ann", {"+15550100201"}));
    EXPECT_EQ(chosenStore().keys(), QStringList({"id:a1", "id:q", "n:5550100201"}));
}

}  // namespace
}  // namespace velto
