/*
 * Drives the contacts cache through each way it can get contacts (a picked vCard file, a list
 * handed to it, a pick override) and checks the index, failures and change counters that follow. A
 * load suspends at the fake dialog, so a test starts it first, answers the dialog second and waits
 * for the result last. The hooks are static state shared by the whole process, so whatever a test
 * puts in them has to be put back before the next one. The later tests check the steps the cache
 * relies on without a dialog: normalising, number lookup, search terms and the merging of use
 * counts.
 */
#include "device/src/contacts_cache.h"
#include "device/src/contacts_unavailable.h"
#include "device/src/search_terms.h"
#include "device/src/shared_frequency.h"
#include "toolkit_core/src/debug_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace velto {
namespace {

QString cacheFixture(const QString& name) { return QDir(QStringLiteral(VELTO_VCARD_FIXTURES)).filePath(name); }

RawContact rawContact(const QString& id, const QString& name, const QStringList& numbers) {
    return RawContact{id, name, numbers, std::nullopt, std::nullopt, 0};
}

// The open dialog, held open until the test answers it with a path or "cancelled".
class FakePicker {
    // Both restorers take their copy before the constructor body installs the fake dialog, and put
    // it back when the picker is destroyed. The hook captures this, so leaving it installed would
    // give later tests a dangling pointer. The cache hooks are saved too, because tests set
    // explain while a picker is alive.
    ScopedRestore<VCardContactsRepository::Hooks> repositoryHooks{VCardContactsRepository::hooks};
    ScopedRestore<ContactsCache::Hooks> cacheHooks{ContactsCache::hooks};

public:
    FakePicker() {
        VCardContactsRepository::hooks.openFile = [this](FileTypeGroup, QString) -> QCoro::Task<std::optional<QString>> {
            ++opened;
            // Shared between this coroutine and the answers list, so the completion stays alive
            // while the coroutine waits, even after answer() has taken it off the list.
            auto answer = std::make_shared<Completion<std::optional<QString>>>();
            answers.push_back(answer);
            auto waiting = answer->wait();
            co_return co_await waiting;
        };
    }
    void answer(std::optional<QString> path) {
        ASSERT_FALSE(answers.empty());
        // The oldest open dialog is answered first. It leaves the list before it is completed, so
        // code resumed by complete() sees just the dialogs still waiting, and next keeps the
        // completion alive through the call.
        auto next = answers.front();
        answers.erase(answers.begin());
        next->complete(std::move(path));
    }
    int opened = 0;
    std::vector<std::shared_ptr<Completion<std::optional<QString>>>> answers;
};

// The failure a load ends with; fails the test when it succeeds.
ContactsUnavailable failureOf(QCoro::Task<SharedContactsIndex> load) {
    try {
        waitForTask(std::move(load));
    } catch (const ContactsUnavailable& failure) {
        return failure;
    }
    // ADD_FAILURE records the failure without leaving the function, so a placeholder still has to
    // be returned.
    ADD_FAILURE() << "the load succeeded";
    return ContactsUnavailable({}, false);
}

// Keeps the order of the entries, so comparing the ids checks display order as well as membership.
QStringList idsOf(const QList<ContactEntry>& entries) {
    QStringList ids;
    for (const auto& entry : entries) ids.append(entry.id);
    return ids;
}

TEST(ContactsCache, TwoLoadsAtOnceShareOnePickAndOneIndex) {
    FakePicker picker;
    ContactsCache cache;
    auto first = cache.load("1");
    // Started while the first load still waits at the dialog. One answer has to finish both, so a
    // second dialog would show up in the count below and leave the second load hanging.
    auto second = cache.load("1");
    picker.answer(cacheFixture("one_number_three_ways.vcf"));
    const SharedContactsIndex a = waitForTask(std::move(first));
    const SharedContactsIndex b = waitForTask(std::move(second));
    EXPECT_EQ(picker.opened, 1);
    EXPECT_EQ(a, b);
    ASSERT_EQ(a->entries().size(), 1);
    EXPECT_EQ(a->entries()[0].name, "+15550100000");
    EXPECT_EQ(a->entries()[0].numbers, QStringList{"+15550100000"});
    // Once loaded, both load() and contacts() are served from what the cache holds: the dialog
    // count and the index counter stay at 1.
    EXPECT_EQ(waitForTask(cache.load("1")), a);
    EXPECT_EQ(waitForTask(cache.contacts()).size(), 1);
    EXPECT_EQ(picker.opened, 1);
    EXPECT_EQ(cache.indexChanges().value(), 1);
}

TEST(ContactsCache, ACancelledOrUnreadablePickFailsAsAMissingSourceAndAsksAgainNextTime) {
    FakePicker picker;
    ContactsCache cache;
    auto load = cache.load("1");
    picker.answer(std::nullopt);
    const ContactsUnavailable cancelled = failureOf(std::move(load));
    EXPECT_TRUE(cancelled.sourceMissing());
    EXPECT_EQ(cancelled.message(), "Pick a contacts file to compare. Export one as vCard (.vcf) from your phone, "
                                   "Outlook, or Google Contacts.");

    // An unreadable file still asks for another, and says why this one would not do.
    const struct {
        const char* file;
        QString reason;
    } unreadable[] = {
        {"not_utf8.vcf", "That file is not UTF-8 text. Export the contacts again as vCard in UTF-8."},
        {"utf16.vcf", "That file is not UTF-8 text. Export the contacts again as vCard in UTF-8."},
        {"no_such_file.vcf", "That file could not be opened."},
    };
    // Counts the cancelled pick above. Each row adds one, because a failed pick is not remembered
    // and the next load has to ask again.
    int opened = 1;
    for (const auto& row : unreadable) {
        // Made anew for each row, so the count of one debug line below covers this load alone.
        DebugLineCapture lines;
        load = cache.load("1");
        picker.answer(cacheFixture(row.file));
        const ContactsUnavailable failure = failureOf(std::move(load));
        EXPECT_TRUE(failure.sourceMissing()) << row.file;
        EXPECT_EQ(failure.message(), row.reason) << row.file;
        ASSERT_EQ(lines.lines().size(), 1) << row.file;
        // The file name goes to the debug line; the message shown to the user gives just the
        // reason.
        EXPECT_TRUE(lines.lines()[0].contains(QString::fromLatin1(row.file))) << row.file;
        EXPECT_EQ(picker.opened, ++opened);
    }
    // Failed picks leave no half-filled source behind. Asked directly, the repository returns an
    // empty list and does not throw.
    EXPECT_FALSE(cache.rawContacts());
    EXPECT_EQ(waitForTask(cache.repository().loadRaw()).size(), 0);

    // Declining the explanation ends the load before the dialog opens, so the count does not move,
    // and the failure is still a missing source. The picker restores this hook when it goes.
    ContactsCache::hooks.explain = []() -> QCoro::Task<bool> { co_return false; };
    EXPECT_TRUE(failureOf(cache.load("1")).sourceMissing());
    EXPECT_EQ(picker.opened, opened);
}

TEST(ContactsCache, AFileWithoutUsableNumbersFailsTheSameWayUntilCleared) {
    FakePicker picker;
    ContactsCache cache;
    auto load = cache.load("1");
    picker.answer(cacheFixture("no_usable_numbers.vcf"));
    const ContactsUnavailable empty = failureOf(std::move(load));
    // The file was read, so a source exists and merely holds nothing usable. That is why the next
    // load repeats the failure without asking again.
    EXPECT_FALSE(empty.sourceMissing());
    EXPECT_EQ(empty.message(), "No contacts with phone numbers were found in that file.");
    EXPECT_EQ(failureOf(cache.load("1")).message(), empty.message());
    EXPECT_EQ(picker.opened, 1);
    cache.clear();
    load = cache.load("1");
    // Checked before any answer is given: load() runs as far as the dialog on its own, without
    // being waited for.
    EXPECT_EQ(picker.opened, 2);
    picker.answer(std::nullopt);
    failureOf(std::move(load));

    // With calling code 1, "911" becomes 1911, too few digits for a number, so the list normalises
    // to nothing. The message speaks of a backup because this source was handed over and not
    // picked.
    cache.useContacts({rawContact("b1", "Bo", {"911"})});
    EXPECT_EQ(failureOf(cache.load("1")).message(), "Your contacts backup has no contacts with phone numbers.");
}

TEST(ContactsCache, AListHandedOverDuringAPickWins) {
    FakePicker picker;
    ContactsCache cache;
    auto load = cache.load("1");
    // Arrives while the load is suspended at the dialog. The load must then finish with this list
    // and ignore the file picked afterwards, or a late answer would overwrite newer contacts.
    cache.useContacts({rawContact("b1", "Handed", {"+44 20 7946 0000"})});
    picker.answer(cacheFixture("grouped.vcf"));
    const SharedContactsIndex index = waitForTask(std::move(load));
    EXPECT_EQ(idsOf(index->entries()), QStringList{"b1"});
    EXPECT_EQ(idsOf(waitForTask(cache.contacts())), QStringList{"b1"});
    // clear() keeps a list that was handed over, unlike a picked file, which it drops so that the
    // next load asks again.
    cache.clear();
    EXPECT_EQ(idsOf(waitForTask(cache.contacts())), QStringList{"b1"});
    EXPECT_EQ(picker.opened, 1);
}

TEST(ContactsCache, ACacheGoneWhileThePickIsOpenFailsItsLoadQuietly) {
    FakePicker picker;
    auto cache = std::make_unique<ContactsCache>();
    auto load = cache->load("1");
    // Destroys the cache under a suspended load. The answer below resumes that load, which must
    // notice that its cache has gone and end as a missing source without touching it.
    cache.reset();
    picker.answer(cacheFixture("grouped.vcf"));
    EXPECT_TRUE(failureOf(std::move(load)).sourceMissing());
}

TEST(ContactsCache, ThePickOverrideFillsTheSourceBeforeAnyFileIsAsked) {
    FakePicker picker;
    // Returning true tells the pick that the source is already filled, so the dialog count stays
    // at 0.
    VCardContactsRepository::hooks.pickOverride = [](VCardContactsRepository& repository) -> QCoro::Task<bool> {
        repository.useServerContacts({rawContact("cloud1", "Cloud", {"+15550100000"})});
        co_return true;
    };
    ContactsCache cache;
    EXPECT_EQ(idsOf(waitForTask(cache.contacts())), QStringList{"cloud1"});
    EXPECT_EQ(picker.opened, 0);
}

TEST(ContactsCache, CountersRiseAsTheSourceTheIndexAndTheFrequencyChange) {
    ContactsCache cache;
    cache.useContacts({rawContact("vcf0", "Ann", {"555 0100"})});
    EXPECT_EQ(cache.sourceChanges().value(), 1);
    waitForTask(cache.load("1"));
    EXPECT_EQ(cache.indexChanges().value(), 1);

    // Both additions reuse the id "vcf0". The cache prefixes added ids with the number of the
    // addition, giving "add1-vcf0" and "add2-vcf0", so that all three contacts stay distinct.
    cache.addContacts({rawContact("vcf0", "Bo", {"555 0101"})});
    cache.addContacts({rawContact("vcf0", "Cy", {"555 0102"})});
    EXPECT_EQ(cache.sourceChanges().value(), 3);
    EXPECT_EQ(idsOf(waitForTask(cache.contacts())), QStringList({"vcf0", "add1-vcf0", "add2-vcf0"}));
    // Two additions raise the source counter twice, from 1 to 3, but the index counter once, from
    // 1 to 2.
    EXPECT_EQ(cache.indexChanges().value(), 2);

    // Removes the contact from both the raw list and the index already held. The index counter
    // stays at 2, so code that watches that counter alone does not see this change.
    cache.forget("add1-vcf0");
    EXPECT_EQ(idsOf(cache.index()->entries()), QStringList({"vcf0", "add2-vcf0"}));
    EXPECT_EQ(cache.rawContacts()->size(), 2);
    EXPECT_FALSE(waitForTask(cache.added("vcf0")));
    EXPECT_EQ(cache.sourceChanges().value(), 4);
    EXPECT_EQ(cache.indexChanges().value(), 2);

    cache.setFrequency({{"vcf0", 3}});
    EXPECT_EQ(cache.frequencyChanges().value(), 1);
    EXPECT_EQ(cache.frequency().value("vcf0"), 3);
}

// A source that can read one contact again, as a phone's address book can.
class ReReadingRepository : public VCardContactsRepository {
public:
    // Gives nothing for ids other than these two. The names are chosen to sort differently from
    // the contacts they join.
    QCoro::Task<std::optional<RawContact>> loadOne(QString id) override {
        std::optional<RawContact> contact;
        if (id == "vcf0") contact = rawContact("vcf0", "Zed Renamed", {"555 0199"});
        if (id == "new") contact = rawContact("new", "Newcomer", {"555 0198"});
        co_return contact;
    }
};

TEST(ContactsCache, AContactReadAgainReplacesItsEntryInDisplayOrder) {
    ContactsCache cache(std::make_unique<ReReadingRepository>());
    cache.useContacts({rawContact("vcf0", "Ann", {"555 0100"}), rawContact("vcf1", "Bo", {"555 0101"})});
    waitForTask(cache.load("1"));
    const auto renamed = waitForTask(cache.refresh("vcf0"));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->numbers, QStringList{"+15550199"});
    // Ann has become Zed Renamed, so the entry has to move behind Bo. Replacing it in place would
    // leave the index out of display order.
    EXPECT_EQ(idsOf(cache.index()->entries()), QStringList({"vcf1", "vcf0"}));
    EXPECT_EQ(cache.index()->find("555 0199")->name, "Zed Renamed");
    // The old number must leave the lookup with the old entry, or it would still lead to the
    // renamed contact.
    EXPECT_EQ(cache.index()->find("555 0100"), nullptr);
    EXPECT_TRUE(waitForTask(cache.added("new")));
    EXPECT_EQ(idsOf(cache.index()->entries()), QStringList({"vcf1", "new", "vcf0"}));
    EXPECT_EQ(cache.rawContacts()->size(), 3);
    EXPECT_EQ(cache.sourceChanges().value(), 2);
    // Both changes were worked into the existing index, so its counter stays at the single build
    // from load().
    EXPECT_EQ(cache.indexChanges().value(), 1);
}

TEST(ContactsCache, TheLoadedListsGeographyIsWorkedOutOnceAndGoesWithTheList) {
    ContactsCache cache;
    cache.useContacts({rawContact("a", "Ann", {"+1 212 555 0100"}), rawContact("b", "Bo", {"+1 416 555 0101"}),
                       rawContact("c", "Cy", {"+1 212 555 0102"})});
    QList<ContactEntry> loaded = waitForTask(cache.contacts());
    {
        // A list other than the loaded one has its own.
        EXPECT_EQ(cache.geographyOf(loaded.mid(1)).pie(), QList<PieSlice>({{1, "Canada"}, {1, "United States"}}));
        const ContactGeography first = cache.geographyOf(loaded);
        EXPECT_EQ(first.pie(), QList<PieSlice>({{2, "United States"}, {1, "Canada"}}));
        // Asked again, the loaded list's geography is the one already worked out, not a new one.
        EXPECT_EQ(cache.geographyOf(loaded).countries.constData(), first.countries.constData());
    }
    // Once the cache lets the list go, nothing else holds it.
    // The index was built off the UI loop: the thread and the watcher that carried it let it go.
    QThreadPool::globalInstance()->waitForDone();
    // Objects given to deleteLater() go when their event is delivered, and no event loop is sure
    // to run here, so the events are sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    cache.clear();
    // isDetached() is true when this list is the sole owner of its data, so any copy left in the
    // cache, its index or its geography would make it false.
    EXPECT_TRUE(loaded.isDetached());
}

TEST(ContactsIndex, FindsNumbersExactlyThenByTheirLastTenDigits) {
    // Normalising sorts by name: Abe, Sho, Uma, Zed. "us" and "shared" both become +15550100000,
    // so Abe's entry, "shared", comes first for that number.
    const ContactsIndex index(ContactsRepository::normalize(
        {rawContact("us", "Zed", {"(555) 010-0000"}), rawContact("uk", "Uma", {"+44 20 7946 0000"}),
         rawContact("short", "Sho", {"+1555010"}), rawContact("shared", "Abe", {"555 010 0000"})},
        PhoneNormalizer("1")));
    const struct {
        QString typed;
        QString found;
    } cases[] = {
        {"(555) 010-0000", "shared"},      // two hold it: the first in display order
        {"+44 555 010 0000", "shared"},    // no exact match, the same last ten digits
        {"0044 20 7946 0000", "uk"},
        {"20 7946 0000", "uk"},            // normalised with 1, found by its last ten digits
        {"555 010", "short"},              // six digits: only an exact match
        {"555 011", ""},
        {"  ", ""},
        {"no number", ""},
        {"+1 999 555 0000", ""},
    };
    for (const auto& c : cases) {
        const ContactEntry* found = index.find(c.typed);
        // An empty expected id stands for no match, where find() returns null.
        EXPECT_EQ(found ? found->id : QString(), c.found) << c.typed.toStdString();
    }
    EXPECT_EQ(index.byId("uk")->name, "Uma");
    EXPECT_EQ(index.byNumber("+15550100000")->id, "shared");
    EXPECT_EQ(index.byId("none"), nullptr);

    // An index built for another calling code still reads typed numbers with 1.
    const ContactsIndex british(ContactsRepository::normalize({rawContact("uk", "Uma", {"020 7946 0000"})},
                                                              PhoneNormalizer("44")));
    EXPECT_EQ(british.entries()[0].numbers, QStringList{"+442079460000"});
    EXPECT_EQ(british.find("+44 20 7946 0000")->id, "uk");
    // Read with 1 the typed number matches nothing exactly, but its last ten digits, 2079460000,
    // are also those of +442079460000.
    EXPECT_EQ(british.find("020 7946 0000")->id, "uk");
}

TEST(ContactsRepository, NormalisingKeepsEachNumberOnceAndDropsContactsWithoutOne) {
    const QList<ContactEntry> entries = ContactsRepository::normalize(
        {rawContact("a", "  ", {"555 0101", "+1 555 0100", "5550101", "x"}), rawContact("b", "Bo", {"911", ""}),
         rawContact("c", " Cy ", {"555 0102"})},
        PhoneNormalizer("1"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, "Cy");
    // The blank name falls back to the first usable number as given, +15550101, while the numbers
    // themselves are sorted and start with +15550100. The repeated 5550101 and the "x" are
    // dropped.
    EXPECT_EQ(entries[1].name, "+15550101");
    EXPECT_EQ(entries[1].numbers, QStringList({"+15550100", "+15550101"}));
    const auto byNumber = ContactsRepository::indexByNumber(entries);
    EXPECT_EQ(byNumber.value("+15550100").id, "a");
    // Counts numbers, not contacts: two from "a" and one from "c".
    EXPECT_EQ(byNumber.size(), 3);
}

TEST(SearchTerms, EveryWordMustBeFoundInANameOrNumber) {
    const QList<std::optional<QString>> names{QString("Lee, Annabel"), std::nullopt, QString()};
    const QStringList numbers{"+1 (555) 010-0000"};
    // Words match in any order, and number words ignore punctuation: "555-01" is sought as 55501
    // in 15550100000. "5a" holds a letter, so its digit alone does not count. A query without
    // words matches everything, while "--" is a word that has no digits to find.
    const struct {
        QString query;
        bool matches;
    } cases[] = {
        {"  Ann\tLEE ", true}, {"555-01", true}, {"(555) 0100", true}, {"5a", false},
        {"", true},            {"ann bob", false}, {"+1", true},       {"--", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SearchTerms(c.query).matches(names, numbers), c.matches) << c.query.toStdString();
    // The ideographic space separates words just as an ASCII space does.
    EXPECT_EQ(SearchTerms(QString::fromUtf8("Ann\u3000Lee")).terms(), QStringList({"ann", "lee"}));
    EXPECT_FALSE(SearchTerms("555").matches({QString("Bo")}, {}));
    // Letters beyond ASCII match in either case.
    const QList<std::optional<QString>> accented{QString::fromUtf8("\u00C9lodie Br\u00FCck")};
    EXPECT_TRUE(SearchTerms(QString::fromUtf8("\u00E9lo BR\u00DCCK")).matches(accented, {}));
    // Case is folded but accents are not, so a plain e does not find é.
    EXPECT_FALSE(SearchTerms(QString::fromUtf8("elo")).matches(accented, {}));
}

TEST(SharedFrequency, KeepsTheLargestCountOfEveryIdAndHasNoOthersHere) {
    // Takes the largest count and not the sum: "a" stays 3 although another map adds 2, and "b" is
    // 4 from 4 and 1.
    EXPECT_EQ(SharedFrequency::merge({{"a", 3}}, {{{"a", 2}, {"b", 4}}, {{"b", 1}}}), ContactUses({{"a", 3}, {"b", 4}}));
    EXPECT_TRUE(waitForTask(SharedFrequency::others()).isEmpty());
}

}  // namespace
}  // namespace velto
