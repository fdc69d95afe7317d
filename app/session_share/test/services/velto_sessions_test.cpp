/*
 * Exercises the holder of the app's current session: taking a controller, ending or dropping it,
 * and registering on the relay after a resume. A Desk replaces the holder's hooks with counters
 * and lists, and a guest's connect call hands one end of an in-memory link straight to the host.
 * Controllers are made, started or joined, and then owned by the holder through take or by the
 * outside list. Much of the work is queued, so tests settle the desk before reading results. The
 * last two tests use the app's shared instance and set the process-wide contacts and device id it
 * depends on.
 */
#include "session_share/src/services/velto_sessions.h"

#include "api_client/src/device_id.h"
#include "link_test_support.h"
#include "platform/src/preferences.h"
#include "services/session/in_memory_session.h"
#include "tests/support/memory_peer_link.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace velto {
namespace {

using namespace std::chrono_literals;
using test::MemoryPeerLink;
using testing_support::InMemorySession;
using testing_support::answerAddress;
using testing_support::vcfSource;
using testing_support::watch;

// A holder on the virtual clock with hosts and guests that meet over in-memory links; the
// holder's hooks record what it asks of the screens.
struct Desk {
    // Members are destroyed in reverse order, so the clock, declared first, outlives the holder
    // and the sessions that run on it.
    VirtualTime time;
    // The hooks are static and shared by the whole test process. Declared before the holder, this
    // puts them back after the holder is gone, and the next Desk starts from the original ones.
    ScopedRestore<VeltoSessions::Hooks> restore{VeltoSessions::hooks};
    VeltoSessions holder{VeltoSessions::Setup{
        .controllerSetup = [this] { return setupFor(QStringLiteral("Hosty")); },
        .hostPin = [] { return QStringLiteral("@hosty"); },
        .history = [] { return nullptr; },
    }};
    int changes = 0;
    int tabsOpened = 0;
    QStringList banners;
    QStringList alerts;
    std::vector<std::unique_ptr<SessionController>> outside;  // sessions the holder does not hold
    // The host takes ownership of these ends, so they are only observed here: a QPointer turns
    // null when its link is deleted.
    std::vector<QPointer<MemoryPeerLink>> hubEnds;

    Desk() {
        // Counts notifications over the whole life of the desk, so a test takes a snapshot and
        // compares the difference.
        QObject::connect(&holder, &Listenable::changed, [this] { ++changes; });
        VeltoSessions::hooks.openTab = [this] { ++tabsOpened; };
        VeltoSessions::hooks.showBanner = [this](const QString& text, std::optional<VeltoSessions::BannerAction>) {
            banners.append(text);
            return true;
        };
        // Both alert hooks write to one list, which therefore also shows the order of the calls.
        VeltoSessions::hooks.watchAlerts = [this](SessionController&) { alerts.append(QStringLiteral("watch")); };
        VeltoSessions::hooks.forgetAlerts = [this](SessionController&) { alerts.append(QStringLiteral("forget")); };
    }

    // The hooks write into members declared after the holder, which are destroyed before it.
    // Ending the session and running the queued work here lets those calls arrive while the lists
    // still exist.
    ~Desk() {
        holder.end();
        settle();
    }

    // The name decides the device id as well: "Ana" gives "Ana-device" on each call. Without a
    // host the setup suits a controller that hosts; with one, its LAN connection leads to that
    // host.
    SessionControllerSetup setupFor(const QString& name, QPointer<SessionController> host = {}) {
        SessionControllerSetup setup;
        setup.name = name;
        setup.deviceId = name + QStringLiteral("-device");
        setup.bindAddress = QHostAddress(QHostAddress::LocalHost);
        setup.lanAddress = [] { return answerAddress(QStringLiteral("127.0.0.1")); };
        // The payload and the time limit are ignored, since the link is made in memory. The host
        // is held as a QPointer, so one deleted before the guest connects is seen as null.
        setup.lanConnect = [this, host](SessionPayload, std::chrono::milliseconds) { return connectTo(host); };
        setup.contactsFile = vcfSource(InMemorySession::defaultCard);
        return setup;
    }

    QCoro::Task<std::unique_ptr<PeerLink>> connectTo(QPointer<SessionController> host) {
        auto [guestEnd, hubEnd] = MemoryPeerLink::pair();
        // This has to come before the move below, which leaves hubEnd empty.
        hubEnds.push_back(hubEnd.get());
        // With no host the hub end is destroyed when the coroutine finishes, and the guest is left
        // with a link that has nobody behind it.
        if (host) host->acceptGuest(std::move(hubEnd));
        co_return std::unique_ptr<PeerLink>(std::move(guestEnd));
    }

    // A hosting controller the holder made, waiting for guests; not yet current.
    SessionController* host() {
        // The caller must pass the returned controller on, either to holder.take or to outside;
        // until then nothing owns it.
        SessionController* controller = holder.make();
        watch(controller->startHosting());
        InMemorySession::contactsRead(*controller);
        settle();
        return controller;
    }

    // A guest of that host; not yet held, joining once started.
    SessionController* guest(const QString& name, SessionController* host) {
        // As with host, the raw pointer has to end up in the holder or in outside. The host
        // pointer becomes a QPointer on its way into the setup.
        return new SessionController(setupFor(name, host));
    }

    void join(SessionController* guest, SessionController* host) {
        // The code is dereferenced unchecked, so the host must already be hosting, as one returned
        // by host() is.
        watch(guest->joinSession(*host->code()));
        InMemorySession::contactsRead(*guest);
        settle();
    }

    // A guest the holder does not hold, joined to that host.
    SessionController& joinOutside(const QString& name, SessionController* host) {
        // The list stores pointers, so the reference returned below stays valid when later guests
        // make the vector grow.
        outside.emplace_back(guest(name, host));
        join(outside.back().get(), host);
        return *outside.back();
    }

    void settle() {
        // One pass can queue work for another: a timer that is due posts an event, whose handler
        // defers a call. Repeating the three steps lets such chains run out, and advancing by 0 ms
        // leaves the virtual time where it is.
        for (int pass = 0; pass < 4; ++pass) {
            time.advance(0ms);
            settleEventLoop();
            Deferred::drain();
        }
    }
};

// One row of the table below. The function gets a fresh Desk, so no case depends on the sessions
// or counters of another.
struct HolderCase {
    const char* name;
    std::function<void(Desk&)> run;
};

TEST(VeltoSessions, TakesEndsAndDropsSessions) {
    const std::vector<HolderCase> cases = {
        {"taking the current controller again neither closes it nor notifies",
         [](Desk& desk) {
             SessionController* host = desk.host();
             desk.holder.take(host);
             // Taken after the first take, so that only what the second one does is measured.
             const int changes = desk.changes;
             desk.holder.take(host);
             desk.settle();
             EXPECT_EQ(desk.changes, changes);
             EXPECT_EQ(desk.holder.current(), host);
             EXPECT_FALSE(host->isClosed());
             // A single "watch" and no "forget" shows that the repeated take did not let go of the
             // controller and pick it up again.
             EXPECT_EQ(desk.alerts, QStringList{QStringLiteral("watch")});
             EXPECT_TRUE(desk.holder.hosting());
             EXPECT_TRUE(desk.holder.hostingOpen());
             EXPECT_TRUE(desk.holder.isCurrent(*host->code()));
             EXPECT_EQ(host->code()->hostPin, QStringLiteral("@hosty"));
             // The copy differs in nothing but its token, which is enough for it to be another
             // session.
             EXPECT_FALSE(desk.holder.isCurrent(host->code()->copyWith({.token = QStringLiteral("ABCDEFGH")})));
         }},
        {"ending with no session clears the held code and notifies",
         [](Desk& desk) {
             SessionController* host = desk.host();
             // The outside list owns the host, so the holder's current session can be the guest.
             desk.outside.emplace_back(host);
             SessionController* guest = desk.guest(QStringLiteral("Ana"), host);
             desk.holder.take(guest, QStringLiteral("mc1:held"));
             desk.join(guest, host);
             // This lets go of the guest but leaves the code, giving the state the case is about:
             // no current session and a code still held.
             desk.holder.dropEnded();
             EXPECT_EQ(desk.holder.current(), nullptr);
             EXPECT_EQ(desk.holder.heldGuestCode(), QStringLiteral("mc1:held"));
             const int changes = desk.changes;
             desk.holder.end();
             // Exactly one notification, counted without settling, so it is sent within end
             // itself.
             EXPECT_EQ(desk.changes, changes + 1);
             EXPECT_TRUE(desk.holder.heldGuestCode().isEmpty());
             EXPECT_FALSE(desk.holder.started());
         }},
        {"a guest session that fails by itself keeps the held code",
         [](Desk& desk) {
             SessionController* host = desk.host();
             desk.outside.emplace_back(host);
             SessionController* guest = desk.guest(QStringLiteral("Ana"), host);
             desk.holder.take(guest, QStringLiteral("mc1:held"));
             desk.join(guest, host);
             EXPECT_TRUE(desk.holder.guestLive());
             // Closes the host's end of Ana's link while the host goes on, so the guest loses its
             // connection without being told that the session is over.
             desk.hubEnds.back()->closeNow();
             desk.settle();
             EXPECT_TRUE(guest->isEnded());
             EXPECT_FALSE(guest->endText().startsWith(QLatin1String("The host ended")));
             EXPECT_FALSE(desk.holder.guestLive());
             EXPECT_EQ(desk.holder.heldGuestCode(), QStringLiteral("mc1:held"));
         }},
        {"a guest session the host ended clears the held code",
         [](Desk& desk) {
             SessionController* host = desk.host();
             desk.outside.emplace_back(host);
             SessionController* guest = desk.guest(QStringLiteral("Ana"), host);
             desk.holder.take(guest, QStringLiteral("mc1:held"));
             desk.join(guest, host);
             // Unlike a link that just closes, disposing of the host tells the guest that the
             // session ended, and there is then nothing to come back to with the code.
             host->dispose();
             desk.settle();
             EXPECT_EQ(guest->endText(), QStringLiteral("The host ended the session."));
             EXPECT_TRUE(desk.holder.heldGuestCode().isEmpty());
             // The ended guest stays current, so its end text can still be read through the
             // holder.
             EXPECT_EQ(desk.holder.current(), guest);
         }},
        {"dropEnded forgets only a guest session",
         [](Desk& desk) {
             SessionController* host = desk.host();
             // A code passed along with a hosting controller is not kept, because the held code
             // belongs to guest sessions.
             desk.holder.take(host, QStringLiteral("mc1:ignored"));
             EXPECT_TRUE(desk.holder.heldGuestCode().isEmpty());
             desk.holder.dropEnded();
             EXPECT_EQ(desk.holder.current(), host);
             SessionController* guest = desk.guest(QStringLiteral("Ana"), host);
             desk.holder.take(guest, QStringLiteral("mc1:held"));
             desk.join(guest, host);
             EXPECT_EQ(desk.holder.current(), guest);
             // The same call that left the host in place now removes the guest, while the code
             // stays.
             desk.holder.dropEnded();
             EXPECT_EQ(desk.holder.current(), nullptr);
             EXPECT_EQ(desk.holder.heldGuestCode(), QStringLiteral("mc1:held"));
         }},
        {"started opens the Connect tab once per session and not while a Connect page shows",
         [](Desk& desk) {
             SessionController* first = desk.host();
             desk.holder.take(first);
             // Hosting alone does not count as started; the first guest to join makes the
             // difference.
             EXPECT_FALSE(desk.holder.started());
             desk.joinOutside(QStringLiteral("Ana"), first);
             EXPECT_TRUE(desk.holder.started());
             desk.joinOutside(QStringLiteral("Ben"), first);
             // Ana's arrival opened the tab, and Ben's falls in the same session, so the count
             // stays at 1.
             EXPECT_EQ(desk.tabsOpened, 1);
             // The session's notices go to the banner.
             EXPECT_TRUE(desk.banners.contains(QStringLiteral("Ana joined")));
             EXPECT_TRUE(desk.banners.contains(QStringLiteral("Ben joined")));

             // Stands in for a Connect page; only its identity matters. Reporting it as showing
             // twice still counts as one page.
             QObject page;
             desk.holder.screenShowing(&page, true);
             desk.holder.screenShowing(&page, true);
             desk.settle();
             EXPECT_EQ(desk.holder.showingCount(), 1);
             SessionController* second = desk.host();
             desk.holder.take(second);
             desk.joinOutside(QStringLiteral("Cleo"), second);
             EXPECT_TRUE(desk.holder.started());
             // The second session did start, but a page was already showing, so the count is still
             // the 1 from the first session.
             EXPECT_EQ(desk.tabsOpened, 1);

             desk.holder.screenShowing(&page, false);
             desk.settle();
             EXPECT_EQ(desk.holder.showingCount(), 0);
             SessionController* third = desk.host();
             desk.holder.take(third);
             desk.joinOutside(QStringLiteral("Dan"), third);
             // One tab for the first session, none for the second and one for the third, which
             // started after the page had gone.
             EXPECT_EQ(desk.tabsOpened, 2);
         }},
        {"a second take closes the earlier controller and its links say bye",
         [](Desk& desk) {
             SessionController* first = desk.host();
             desk.holder.take(first);
             SessionController& ana = desk.joinOutside(QStringLiteral("Ana"), first);
             // Turns null once the holder has deleted the first controller, which the settle after
             // the second take brings about.
             QPointer<SessionController> watched(first);
             SessionController* second = desk.host();
             desk.holder.take(second);
             desk.settle();
             EXPECT_EQ(desk.holder.current(), second);
             EXPECT_TRUE(watched.isNull());
             EXPECT_EQ(ana.endText(), QStringLiteral("The host ended the session."));
             // The first controller is watched, then forgotten when it is replaced, and the second
             // is watched after that.
             EXPECT_EQ(desk.alerts, (QStringList{"watch", "forget", "watch"}));
         }},
    };
    for (const HolderCase& one : cases) {
        SCOPED_TRACE(one.name);
        Desk desk;
        one.run(desk);
    }
}

QCoro::Task<std::unique_ptr<RelayHostSession>> refuseRelay(int* tries) {
    ++*tries;
    // The co_return after this is never reached, but it makes the function a coroutine. The
    // exception is therefore kept in the task and reaches whoever awaits it, instead of being
    // thrown out of the call.
    throw std::runtime_error("no relay here");
    co_return std::unique_ptr<RelayHostSession>();
}

// Coming back to the front, the hosted session registers on the relay again at once; a guest
// session has nothing to register.
TEST(VeltoSessions, ResumingRegistersAHostedSessionOnTheRelayAgain) {
    Desk desk;
    int tries = 0;
    // Installed, the holder stays in the chat's and the friends' lists for the whole run.
    auto* lifecycle = new AppLifecycle();
    auto* holder = new VeltoSessions(VeltoSessions::Setup{
        .controllerSetup =
            [&desk, &tries] {
                SessionControllerSetup setup = desk.setupFor(QStringLiteral("Hosty"));
                // Only controllers made by this holder count relay tries; those of desk.holder use
                // the plain setup and leave the counter alone.
                setup.relayHost = [&tries](QString) { return refuseRelay(&tries); };
                return setup;
            },
        .lifecycle = lifecycle});
    holder->install();

    SessionController* host = holder->make();
    watch(host->startHosting());
    InMemorySession::contactsRead(*host);
    desk.settle();
    holder->take(host);
    // The first try comes from startHosting. It fails, and the session goes on being hosted, so
    // there is something to register again.
    ASSERT_EQ(tries, 1);
    lifecycle->setState(AppLifecycleState::paused);
    desk.settle();
    lifecycle->setState(AppLifecycleState::resumed);
    desk.settle();
    EXPECT_EQ(tries, 2);

    SessionController* other = desk.host();
    desk.outside.emplace_back(other);
    SessionController* guest = desk.guest(QStringLiteral("Ana"), other);
    holder->take(guest);
    desk.join(guest, other);
    // Without a live guest, an unchanged count below would prove nothing.
    ASSERT_EQ(guest->phase(), SessionPhase::live);
    lifecycle->setState(AppLifecycleState::paused);
    lifecycle->setState(AppLifecycleState::resumed);
    desk.settle();
    EXPECT_EQ(tries, 2);
    // This holder outlives the test, but its setup refers to the local desk and counter. The
    // session is ended while both still exist.
    holder->end();
    desk.settle();
}

QCoro::Task<QList<ContactEntry>> backupOf(QList<ContactEntry> entries) { co_return entries; }

// The app's controllers read the shared contact list and add the contacts of the account's
// newest backup, as the contacts add-on reads them, before they compare.
TEST(VeltoSessions, TheAppsSessionsAddTheAccountsBackupToTheContactList) {
    ScopedRestore<VeltoSessions::Hooks> restore{VeltoSessions::hooks};
    ScopedRestore<ContactsCache::Hooks> cacheHooks{ContactsCache::hooks};
    InMemorySession session;
    ContactsCache cache;
    RawContact zed;
    zed.id = QStringLiteral("zed");
    zed.displayName = QStringLiteral("Zed");
    zed.numbers = {QStringLiteral("+15550000000")};
    // Zed is on the phone's list and Amy only in the backup, so finding both names later proves
    // that the two sources were joined.
    cache.useContacts({zed});
    ContactsCache::hooks.shared = &cache;
    VeltoSessions::hooks.accountContacts = [] {
        return backupOf({ContactEntry{.id = QStringLiteral("amy"), .name = QStringLiteral("Amy"),
                                      .numbers = {QStringLiteral("+15550000001")}, .photo = {}, .info = {}}});
    };

    std::unique_ptr<SessionController> guest(VeltoSessions::instance().make());
    watch(guest->joinSession(*session.host->code()));
    testing_support::waitOnEvents([&] { return guest->phase() == SessionPhase::live; }, 60s);
    ASSERT_EQ(guest->phase(), SessionPhase::live) << guest->errorText().toStdString();
    QStringList names;
    for (const ContactEntry& entry : guest->contacts().ownEntries()) names.append(entry.name);
    // The order counts too: the shared list comes first and the backup's contacts follow.
    EXPECT_EQ(names, (QStringList{"Zed", "Amy"}));
    guest->dispose();
    session.settle();
}

// A guest's hello names the install, not the run: after a restart (a new controller) the host
// gives the device its seat back.
TEST(VeltoSessions, AGuestThatRestartedComesBackToItsSeat) {
    ScopedRestore<VeltoSessions::Hooks> restore{VeltoSessions::hooks};
    ScopedRestore<ContactsCache::Hooks> cacheHooks{ContactsCache::hooks};
    ContactsCache cache;
    RawContact zed;
    zed.id = QStringLiteral("zed");
    zed.displayName = QStringLiteral("Zed");
    zed.numbers = {QStringLiteral("+15550000000")};
    cache.useContacts({zed});
    ContactsCache::hooks.shared = &cache;
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("preferences.json")));
    // The device id is kept for the whole process. Forgetting it makes load work from the
    // preferences of this test's empty folder.
    DeviceId::forgetForTest();
    auto loading = watch(DeviceId::load(prefs));
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return loading->done; }, 10s));
    InMemorySession session;
    QStringList seats;
    // Two controllers, one after the other, stand for two runs of one install: the device id stays
    // loaded between them.
    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<SessionController> guest(VeltoSessions::instance().make());
        watch(guest->joinSession(*session.host->code()));
        // A failed join ends the wait as well, so the assertion below reports its error text at
        // once rather than after the full minute.
        testing_support::waitOnEvents(
            [&] { return guest->phase() == SessionPhase::live || guest->phase() == SessionPhase::failed; }, 60s);
        ASSERT_EQ(guest->phase(), SessionPhase::live) << guest->errorText().toStdString();
        seats.append(guest->ownSeatId());
        guest->dispose();
        session.advance(1s);
    }
    DeviceId::forgetForTest();
    // One entry after two joins: the second took over the first one's seat, and the seat stays
    // listed after its guest has left.
    ASSERT_EQ(session.host->participants().size(), 1);
    EXPECT_EQ(session.host->participants().first().device, prefs.getText(QStringLiteral("device_id")));
    EXPECT_EQ(seats[0], seats[1]);
}

}  // namespace
}  // namespace velto
