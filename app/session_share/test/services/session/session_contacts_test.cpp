// Where a session's own contacts come from, and a contacts file added while it runs.
#include "session_share/src/services/session/session_controller.h"

#include "device/src/contacts_unavailable.h"
#include "in_memory_session.h"
#include "session_share/src/models/wire_reader.h"
#include "toolkit_core/src/debug_line.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace velto {
namespace {

using testing_support::answerAddress;
using testing_support::HandGuest;
using testing_support::InMemorySession;
using testing_support::vcard;
using testing_support::vcfSource;
using testing_support::waitOnEvents;
using testing_support::watch;
using namespace std::chrono_literals;

RawContact raw(const QString& id, const QString& name, QStringList numbers) {
    RawContact contact;
    contact.id = id;
    contact.displayName = name;
    contact.numbers = std::move(numbers);
    return contact;
}

// An entry as the account hook hands it over, with photo and info spelled out as empty because
// only id, name and numbers matter to these tests.
ContactEntry listed(const QString& id, const QString& name, QStringList numbers) {
    return ContactEntry{.id = id, .name = name, .numbers = std::move(numbers), .photo = {}, .info = {}};
}

// The list is taken by value so that it lives in the coroutine's own frame and not in the caller's
// temporary.
QCoro::Task<QList<ContactEntry>> answerEntries(QList<ContactEntry> entries) { co_return entries; }

// The co_return after the throw is never reached, but it is what makes this function a coroutine.
// Without it the exception would leave the call itself; with it the task stores the exception and
// rethrows it to whoever awaits the task.
QCoro::Task<QList<ContactEntry>> failEntries() {
    throw std::runtime_error("backup list failed");
    co_return QList<ContactEntry>();
}

// Fills the repository the way a backup does, not a file, and answers true to say that a source
// was given. The test table relies on this difference, since the failure sentence depends on where
// the contacts came from.
QCoro::Task<bool> handBackup(VCardContactsRepository& source, QList<RawContact> list) {
    source.useServerContacts(std::move(list));
    co_return true;
}

// Answers false and leaves the repository untouched, like a person who closes the picker without
// choosing.
QCoro::Task<bool> pickNothing(VCardContactsRepository&) { co_return false; }

// A host that reads its contacts and then waits for guests; `adjust` sets the sources up.
using Adjust = std::function<void(SessionControllerSetup&, std::unique_ptr<ContactsCache>&)>;

// Builds a host and drives startHosting until its contacts are settled, either way. The order of
// the members matters: they are destroyed in reverse, so the host goes before the cache it was
// given a plain pointer to, and the virtual time outlives both.
struct Start {
    VirtualTime time;
    std::unique_ptr<ContactsCache> cache;
    std::unique_ptr<SessionController> host;

    explicit Start(const Adjust& adjust) {
        SessionControllerSetup setup;
        setup.name = QStringLiteral("Hosty");
        setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
        setup.lanAddress = [] { return answerAddress(QStringLiteral("127.0.0.1")); };
        // Runs after the defaults, so a test can override any of them, and before the move below,
        // after which changes to setup would no longer reach the controller.
        adjust(setup, cache);
        host = std::make_unique<SessionController>(std::move(setup));
        auto hosting = watch(host->startHosting());
        // Both conditions are needed: the start task must have finished and the phase must have
        // moved on from loading. The phase may then be failed as well as waitingForPeer, so each
        // test checks which one it got.
        waitOnEvents([&] { return hosting->done && host->phase() != SessionPhase::loadingContacts; }, 10s);
    }
};

// The setup gets only a plain pointer; the caller's unique_ptr keeps the cache alive and must
// outlive the controller. An empty list is still handed to the cache, which is how the table sets
// up a cache with nothing in it.
void useCache(SessionControllerSetup& setup, std::unique_ptr<ContactsCache>& cache, QList<RawContact> list) {
    cache = std::make_unique<ContactsCache>();
    cache->useContacts(std::move(list));
    setup.contactsCache = cache.get();
}

QStringList idsOf(const QList<ContactEntry>& entries) {
    QStringList ids;
    for (const ContactEntry& entry : entries) ids.append(entry.id);
    return ids;
}

// Traces the merge by number. Backup entry x has only Ben's number, so it is dropped. Entry y
// brings a new number and gets the id account-y. Dee shares 0002 with Ben but also has 0004, so
// she is kept, and her empty id stays empty without a prefix.
TEST(SessionContacts, TheCacheComesFirstAndTheAccountBackupAddsWhatItLacks) {
    Start start([](SessionControllerSetup& setup, std::unique_ptr<ContactsCache>& cache) {
        useCache(setup, cache, {raw("a", "Ana", {"+15550000001"}), raw("b", "Ben", {"+15550000002"})});
        setup.accountContacts = [] {
            return answerEntries({listed("x", "Ben again", {"+15550000002"}), listed("y", "Cy", {"+15550000003"}),
                                  listed("", "Dee", {"+15550000002", "+15550000004"})});
        };
    });
    EXPECT_EQ(start.host->phase(), SessionPhase::waitingForPeer);
    EXPECT_EQ(idsOf(start.host->contacts().ownEntries()), (QStringList{"a", "b", "account-y", ""}));
    // Each number once, owned by the first contact that has it.
    EXPECT_EQ(start.host->contacts().ownDigestList().size(), 4);
    // The lookup ignores spacing and an absent country code, so this finds +15550000002. Dee lists
    // that number too, but Ben came first and keeps it.
    EXPECT_EQ(start.host->contacts().contactFor(QStringLiteral("555 000 0002"))->name, QStringLiteral("Ben"));
    EXPECT_EQ(start.host->contacts().contactFor(QStringLiteral("(555) 000-0004"))->name, QStringLiteral("Dee"));
    EXPECT_FALSE(start.host->contacts().contactFor(QStringLiteral("+15559999999")));
    EXPECT_FALSE(start.host->contacts().contactFor(QStringLiteral("12")));
    // Digests compare equal only when made with the same salt, so the hasher takes the one in the
    // host's own code.
    const ContactHasher hasher(ContactHasher::decodeSalt(start.host->code()->salt));
    EXPECT_EQ(start.host->contacts().nameForDigest(hasher.digest(QStringLiteral("+15550000003"))), QStringLiteral("Cy"));
    EXPECT_FALSE(start.host->contacts().nameForDigest(hasher.digest(QStringLiteral("+15559999999"))));
}

// The cache already gave a usable contact, so an exception from the account hook must not stop the
// start. Its text ends up in a debug line after the prefix "account contacts: ".
TEST(SessionContacts, AFailingAccountHookIsOneDebugLine) {
    // Declared before the start so that it is already capturing when the hook fails inside the
    // constructor below.
    DebugLineCapture lines;
    Start start([](SessionControllerSetup& setup, std::unique_ptr<ContactsCache>& cache) {
        useCache(setup, cache, {raw("a", "Ana", {"+15550000001"})});
        setup.accountContacts = [] { return failEntries(); };
    });
    EXPECT_EQ(start.host->phase(), SessionPhase::waitingForPeer);
    EXPECT_EQ(idsOf(start.host->contacts().ownEntries()), (QStringList{"a"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("account contacts: backup list failed")));
}

TEST(SessionContacts, WithoutACacheTheFileHookGivesTheContacts) {
    Start start([](SessionControllerSetup& setup, std::unique_ptr<ContactsCache>&) {
        // Ben's number is written with ten digits here and looked up below with +1 in front, so
        // both spellings have to come down to the same number.
        setup.contactsFile = vcfSource(vcard({{"Ana", "+15550000001"}, {"Ben", "5550000002"}}));
    });
    EXPECT_EQ(start.host->phase(), SessionPhase::waitingForPeer);
    EXPECT_EQ(start.host->contacts().ownEntries().size(), 2);
    EXPECT_EQ(start.host->contacts().contactFor(QStringLiteral("+15550000002"))->name, QStringLiteral("Ben"));
}

// One row of the failure table: how to set the sources up and the exact sentence the host must
// then show. The name becomes the suffix of the test's name, so it has to be made of letters and
// digits.
struct FailingStart {
    const char* name;
    Adjust adjust;
    QString sentence;
};

class SessionContactFailures : public ::testing::TestWithParam<FailingStart> {};

TEST_P(SessionContactFailures, EndTheStartWithTheirSentence) {
    Start start(GetParam().adjust);
    EXPECT_EQ(start.host->phase(), SessionPhase::failed);
    EXPECT_EQ(start.host->errorText(), GetParam().sentence);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionContactFailures,
    ::testing::Values(
        FailingStart{"cacheFailsWithoutBackup",
                     [](SessionControllerSetup& setup, std::unique_ptr<ContactsCache>& cache) {
                         // A contact is present, but "12" does not count as a phone number, so the
                         // cache is treated as having nothing to share.
                         useCache(setup, cache, {raw("a", "Ana", {"12"})});
                     },
                     ContactsUnavailable::noNumbersInBackup},
        FailingStart{"cacheFailsBackupWithoutNumbers",
                     [](SessionControllerSetup& setup, std::unique_ptr<ContactsCache>& cache) {
                         useCache(setup, cache, {});
                         // The backup hook succeeds with an empty list here. That gives the same
                         // sentence as having no hook at all, unlike a hook that throws, which the
                         // test further up covers.
                         setup.accountContacts = [] { return answerEntries({}); };
                     },
                     ContactsUnavailable::noNumbersInBackup},
        FailingStart{"noCacheNoPick",
                     [](SessionControllerSetup& setup, std::unique_ptr<ContactsCache>&) {
                         // A declined pick asks for a file; the sentences about lacking numbers
                         // are kept for a source that was read.
                         setup.contactsFile = pickNothing;
                     },
                     ContactsUnavailable::pickAFile},
        FailingStart{"noCacheBackupWithoutNumbers",
                     [](SessionControllerSetup& setup, std::unique_ptr<ContactsCache>&) {
                         // The same useless number as in the file row below, but handed over as
                         // server contacts, so the sentence speaks of a backup and not of a file.
                         setup.contactsFile = [](VCardContactsRepository& source) {
                             return handBackup(source, {raw("a", "Ana", {"12"})});
                         };
                     },
                     ContactsUnavailable::noNumbersInBackup},
        FailingStart{"noCacheFileWithoutNumbers",
                     [](SessionControllerSetup& setup, std::unique_ptr<ContactsCache>&) {
                         setup.contactsFile = vcfSource(vcard({{"Ana", "12"}}));
                     },
                     ContactsUnavailable::noNumbersInFile}),
    [](const auto& info) { return std::string(info.param.name); });

// The first comparison result arrives once for those who wait on it; a failed start or a
// disposed controller ends the wait with its sentence instead.
TEST(SessionContacts, TheFirstResultComesOnceOrEndsWithTheSessionsSentence) {
    {
        InMemorySession session;
        // The wait starts before any guest exists and must still be open after the loop settles,
        // which shows that hosting alone produces no result.
        auto first = watch(session.host->contacts().firstResult());
        session.settle();
        EXPECT_FALSE(first->done);
        session.join(QStringLiteral("Ana"), QStringLiteral("ana-device"));
        ASSERT_TRUE(first->done);
        ASSERT_TRUE(first->value) << testing_support::sentenceOf(first->error).toStdString();
        EXPECT_EQ(first->value->mutual.size(), 1);
        // A later waiter gets the first result at once.
        auto later = watch(session.host->contacts().firstResult());
        EXPECT_TRUE(later->done && later->value);
    }
    {
        // The host has already failed when the wait begins, so the wait is over at once, with no
        // further turn of the event loop.
        Start failed([](SessionControllerSetup& setup, std::unique_ptr<ContactsCache>&) { setup.contactsFile = pickNothing; });
        auto failing = watch(failed.host->contacts().firstResult());
        ASSERT_TRUE(failing->done);
        EXPECT_EQ(testing_support::sentenceOf(failing->error), ContactsUnavailable::pickAFile);
    }
    Start waiting([](SessionControllerSetup& setup, std::unique_ptr<ContactsCache>&) {
        setup.contactsFile = vcfSource(InMemorySession::defaultCard);
    });
    auto closed = watch(waiting.host->contacts().firstResult());
    // Disposing has to end the open wait by itself: the check below follows directly, without
    // settling anything in between.
    waiting.host->dispose();
    ASSERT_TRUE(closed->done);
    EXPECT_EQ(testing_support::sentenceOf(closed->error), SessionController::closedSentence);
}

TEST(SessionContacts, ACodeWhoseSaltDoesNotDecodeFailsTheJoin) {
    VirtualTime time;
    SessionControllerSetup setup;
    setup.name = QStringLiteral("Ana");
    setup.contactsFile = vcfSource(InMemorySession::defaultCard);
    SessionController guest(std::move(setup));
    SessionPayload code;
    code.host = QStringLiteral("127.0.0.1");
    code.token = QStringLiteral("ABCDEFGH");
    code.sessionKey = QStringLiteral("key");
    // Spaces and an exclamation mark are outside the base64url alphabet. The other fields are
    // filled in so that the salt is what the join stumbles on.
    code.salt = QStringLiteral("not a salt!");
    auto joining = watch(guest.joinSession(code));
    ASSERT_TRUE(waitOnEvents([&] { return joining->done; }, 10s));
    EXPECT_EQ(guest.phase(), SessionPhase::failed);
    EXPECT_EQ(guest.errorText(), QStringLiteral("the salt is not base64url"));
}

// A file picked through the platform's dialog, written to a temporary folder.
struct PickedFile {
    QTemporaryDir dir;
    QString text;

    // The hook is shared by all repositories and captures this object's address, so the object
    // must stay where it is while the hook is set, and the destructor clears the hook before the
    // address goes stale.
    PickedFile() {
        VCardContactsRepository::hooks.openFile = [this](FileTypeGroup, QString) { return answerPath(this); };
    }
    ~PickedFile() { VCardContactsRepository::hooks.openFile = nullptr; }

    // The file is written anew on each pick, so a test changes what the next pick returns by
    // assigning text. The pointer is a parameter because a coroutine keeps its parameters in its
    // frame, whereas a lambda's captures live only as long as the lambda.
    static QCoro::Task<std::optional<QString>> answerPath(PickedFile* self) {
        const QString path = self->dir.filePath(QStringLiteral("picked.vcf"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(self->text.toUtf8());
        // Closing flushes the text to disk before the path is handed out; a reader opening it
        // earlier could find it incomplete.
        file.close();
        co_return path;
    }
};

QList<WireMessage> framesOf(const HandGuest& guest, WireType type) { return guest.framesOf(type); }

// The guest claims 0001 and 0002 while the host holds only 0001, so the comparison starts at one
// mutual contact. Adding a file with 0002 must raise it to two without the guest sending anything
// again.
TEST(SessionContacts, AFileAddedMidSessionResendsTheDigestAndAddsOnlyNewContacts) {
    InMemorySession session({{QStringLiteral("Hosty"), vcard({{"Ana", "+15550000001"}})}}, true);
    HandGuest& guest = session.handGuest(QStringLiteral("Gus"), QStringLiteral("dev-g"));
    const ContactHasher hasher(ContactHasher::decodeSalt(session.host->code()->salt));
    guest.link->send(WireMessage::digest({hasher.digest("+15550000001"), hasher.digest("+15550000002")}, "p1"));
    session.settle();
    ASSERT_EQ(session.host->contacts().result()->mutualCount(), 1);
    ASSERT_EQ(framesOf(guest, WireType::digest).size(), 1);
    ASSERT_EQ(framesOf(guest, WireType::labels).size(), 1);

    PickedFile picked;
    picked.text = vcard({{"Ben", "+15550000002"}, {"Ana twin", "+15550000001"}});
    auto adding = watch(session.host->contacts().useVcfFile());
    ASSERT_TRUE(waitOnEvents([&] { return adding->done; }, 10s));
    session.settle();
    // The outer optional says that the task gave a value, the inner one is the file's count. It is
    // 2 because both cards were read, although only Ben is new.
    EXPECT_EQ(adding->value, std::optional<std::optional<int>>(2));
    // Ana twin repeats a known number and is left out. Ben is vcf0 within his own file, so the
    // prefix file1- keeps his id apart from the vcf0 already there.
    EXPECT_EQ(idsOf(session.host->contacts().ownEntries()), (QStringList{"vcf0", "file1-vcf0"}));
    EXPECT_EQ(session.host->contacts().result()->mutualCount(), 2);
    ASSERT_EQ(framesOf(guest, WireType::digest).size(), 2);
    // The frame carries the host's whole digest list, old contacts included, and not just the
    // numbers that were added.
    EXPECT_EQ(WireReader(framesOf(guest, WireType::digest).last()).hashes(), session.host->contacts().ownDigestList());
    EXPECT_EQ(framesOf(guest, WireType::labels).size(), 2);

    // Picking the same file again adds no entry, yet a digest still goes out, which makes three.
    auto again = watch(session.host->contacts().useVcfFile());
    ASSERT_TRUE(waitOnEvents([&] { return again->done; }, 10s));
    session.settle();
    EXPECT_EQ(idsOf(session.host->contacts().ownEntries()).size(), 2);
    EXPECT_EQ(framesOf(guest, WireType::digest).size(), 3);

    // A file without usable numbers fails only its own call: the contacts stay at two and the
    // session stays live.
    picked.text = vcard({{"Nobody", "12"}});
    auto empty = watch(session.host->contacts().useVcfFile());
    ASSERT_TRUE(waitOnEvents([&] { return empty->done; }, 10s));
    EXPECT_EQ(testing_support::sentenceOf(empty->error), ContactsUnavailable::noNumbersInFile);
    EXPECT_EQ(idsOf(session.host->contacts().ownEntries()).size(), 2);
    EXPECT_EQ(session.host->phase(), SessionPhase::live);
}

// A guest can send digest frames as fast as it likes: those of one turn of the event loop make
// one comparison, and it gives what the last frame of each guest said.
TEST(SessionContacts, DigestFramesOfOneTurnMakeOneComparison) {
    InMemorySession session({{QStringLiteral("Hosty"), vcard({{"Ana", "+15550000001"}, {"Ben", "+15550000002"}})}});
    HandGuest& gus = session.handGuest(QStringLiteral("Gus"), QStringLiteral("dev-g"));
    HandGuest& ivy = session.handGuest(QStringLiteral("Ivy"), QStringLiteral("dev-i"));
    const ContactHasher hasher(ContactHasher::decodeSalt(session.host->code()->salt));
    ivy.link->send(WireMessage::digest({hasher.digest("+15550000001")}, "p2"));
    session.settle();
    ASSERT_EQ(session.host->contacts().result()->mutualCount(), 1);

    // Read after Ivy's frame has been compared, so that the difference counts only what Gus
    // causes.
    const int before = session.host->contacts().comparisons();
    // Twenty frames go out with no settling between them. The first nineteen name a number the
    // host does not hold and the last names Ben's, so Ben appears in the result only if the last
    // frame wins. Ana comes from Ivy's earlier digest, which must survive.
    for (int i = 0; i < 19; ++i) gus.link->send(WireMessage::digest({hasher.digest("+15550000009")}, "p1"));
    gus.link->send(WireMessage::digest({hasher.digest("+15550000002")}, "p1"));
    session.settle();
    EXPECT_EQ(session.host->contacts().comparisons(), before + 1);
    QStringList names;
    for (const MutualContact& contact : session.host->contacts().result()->mutual) names.append(contact.entry.name);
    EXPECT_EQ(names, (QStringList{"Ana", "Ben"}));
}

}  // namespace
}  // namespace velto
