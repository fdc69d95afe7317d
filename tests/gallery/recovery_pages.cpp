// Friend-assisted recovery: the asking device's page (the form, a form the checks stopped, and
// the waiting view of a reset the test service accepted) and the asks over every page (a reset
// of the member's own password above a friend's ask).
#include "account/src/services/friend_recovery.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/friend_recovery_page.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "gallery.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "routes/account_book.h"
#include "screen_probe.h"
#include "test_service.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/text_field.h"
#include "trusted_zavevid/src/ui/recovery_asks_bar.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>

using namespace velto;

namespace {

using gallery::spinUntil;

// A local service where Kim, who forgot her password, trusts two friends; and Robin, signed in
// here, who is asked about Sam and whose own password someone is resetting.
class RecoverySamples {
public:
    // One set of samples for the whole run, built on first use and never deleted, so a reset asked
    // for on one page is still in the service for the next.
    static RecoverySamples& get() {
        static auto* samples = new RecoverySamples;
        return *samples;
    }
    VeltoAccount& account() { return *account_; }
    FriendRecovery& recovery() { return *recovery_; }
    // Filled in by the constructor from the account the service made, and handed to the form as
    // the number of the account to recover.
    QString kimNumber;

private:
    RecoverySamples() {
        service_.start();
        AccountBook& book = *AccountBook::of(service_);
        BookAccount& kim = book.create();
        kim.handle = "kim";
        kim.passwords = {BookPassword{1, "old-password", {}, AccountBook::nowText()}};
        kimNumber = kim.loginNumber;
        BookAccount& robin = book.create();
        robin.handle = "robin";
        BookAccount& sam = book.create();
        sam.handle = "sam";
        // Kim has two helpers and needs both, keyed by her user id as text.
        service_.store("locate_setup") = Json{{std::to_string(kim.userId), {{"helpers", {robin.userId, sam.userId}}, {"required", 2}}}};
        // A fixed answer rather than a failure, despite the call's name: status 200 with one ask
        // of each kind. Sam's is pending, and the reset of Robin's own password has 2 of 2
        // approvals and is waiting for its end time. It is in place before sign-in, so the first
        // read already gets it.
        service_.injectFault("GET", "/api/recovery/zavevid/asks", ServiceFault::answer(200, Json{
            {"asked", {{{"id", 7}, {"userId", sam.userId}, {"name", "Sam Rivers"}, {"status", "pending"}}}},
            {"aboutMe", {{{"id", 8}, {"status", "waiting"}, {"deviceName", "a new phone"}, {"zavevid", {"Kim", "Sam Rivers"}},
                          {"required", 2}, {"approved", 2}, {"waitEndsAt", "2026-12-16T18:40:00.000Z"}}}}}));
        // The 7 in the path is the id of Sam's ask above, so the two have to change together.
        // Sam's video is answered as not found.
        service_.injectFault("GET", "/api/recovery/zavevid/7/video", ServiceFault::answer(404));
        account_ = std::make_unique<VeltoAccount>(prefs_, secure_, client());
        bool done = false;
        // The login number is copied in, while done is shared by reference. The lambda has to
        // outlive its coroutine, which the wait below sees to.
        auto signIn = [this, &done, robinNumber = robin.loginNumber]() -> QCoro::Task<> {
            co_await account_->load();
            try {
                co_await account_->signIn("robin", robinNumber, "robin-pw");
            } catch (...) {
            }
            done = true;
        };
        // Set after the lambda is written but before it is called, which is what counts: signIn()
        // starts the sign-in at once and needs this password in the book.
        robin.passwords = {BookPassword{1, "robin-pw", {}, AccountBook::nowText()}};
        signIn();
        spinUntil([&] { return done; });
        recovery_ = std::make_unique<FriendRecovery>(*account_, client());
    }
    std::unique_ptr<ApiClient> client() {
        return std::make_unique<ApiClient>(SharedHttp::client(), service_.baseUrl(), std::chrono::seconds(10));
    }

    // Has to stay above prefs_, whose path is taken from it as the members are initialised in
    // order.
    QTemporaryDir dir_;
    Preferences prefs_{dir_.filePath("recovery.json")};
    MemorySecureStore secure_;
    TestService service_;
    std::unique_ptr<VeltoAccount> account_;
    std::unique_ptr<FriendRecovery> recovery_;
};

FriendRecoveryPage* recoveryPage(QWidget* host) {
    // The hook is static and stays set for later pages. It stands in for a camera by handing back
    // a few bytes at once, so no device is needed.
    FriendRecoveryPage::hooks.recoveryVideoRecorder = [](QWidget*) -> QCoro::Task<std::optional<RecoveryVideo>> {
        co_return RecoveryVideo{"VIDEO", "video/mp4"};
    };
    RecoverySamples& samples = RecoverySamples::get();
    return new FriendRecoveryPage(samples.account(), samples.recovery(), samples.kimNumber, "kim", host);
}

void setPasswords(QWidget* page, const QString& password, const QString& repeat) {
    for (TextField* field : page->findChildren<TextField*>()) {
        // Fields are told apart by their label text, so a reworded label leaves its field empty.
        if (field->labelText() == "New password") field->controller()->setText(password);
        if (field->labelText() == "The new password again") field->controller()->setText(repeat);
    }
}

void recordAndAsk(QWidget* page, const QString& repeat) {
    ScreenProbe probe(page);
    probe.click("Record my video", QAccessible::Button);
    // The recorder answers through a coroutine, so the form is given time to show the video before
    // the rest is filled in and sent.
    spinUntil([&] { return probe.shows("Recorded"); });
    // The first password is fixed and the caller picks the repeat. "brand-new-pX" differs from it
    // in the last letter, which gives the refused form; "brand-new-pw" matches and lets the ask go
    // out.
    setPasswords(page, "brand-new-pw", repeat);
    probe.click("Ask my trusted friends", QAccessible::Button);
}

QWidget* asksPage(QWidget* host) {
    // Every asker a friend, with a round letter for a picture; answers go ahead at once.
    struct Sources final : RecoveryAsksSources {
        bool isFriend(qint64) override { return true; }
        // Never calls back, because the friends here do not change.
        void watchFriends(QObject*, std::function<void()>) override {}
        QWidget* picture(qint64, const QString& name, double radius, QWidget* parent) override {
            auto* picture = new QLabel(name.left(1), parent);
            picture->setAlignment(Qt::AlignCenter);
            // The side is twice the radius and the corner radius equals it, which makes a circle:
            // a radius of 20 gives a 40 by 40 label with 20px corners.
            picture->setFixedSize(int(radius * 2), int(radius * 2));
            picture->setStyleSheet(
                QStringLiteral("background:#9585F2;color:white;font-size:40px;border-radius:%1px;").arg(int(radius)));
            return picture;
        }
        QCoro::Task<bool> appearOnlineFirst(const QWidget*, qint64, QString, QString) override { co_return true; }
    };
    // Static because the shell is handed the sources and outlives this function; a plain local
    // would be gone when it returns.
    static Sources sources;
    auto* page = new QLabel("The page under the asks");
    page->setAlignment(Qt::AlignCenter);
    auto* shell = new RecoveryAsksShell(page, RecoverySamples::get().recovery(), sources, host);
    // The asks come from the service, so the bar is empty until they have been read.
    spinUntil([&] { return shell->bar()->hasCards(); });
    return shell;
}

// Registered before main runs; the lambdas put off building RecoverySamples until a page is drawn.
[[maybe_unused]] const bool recoveryPages = gallery::addPages(
    "recovery", {
                    {"friend-recovery-form", [](QWidget* host) { return recoveryPage(host); }, gallery::windowHeight},
                    {"friend-recovery-form-refused", [](QWidget* host) { return recoveryPage(host); }, gallery::windowHeight,
                     [](QWidget* page) { recordAndAsk(page, "brand-new-pX"); }},
                    {"friend-recovery-waiting", [](QWidget* host) { return recoveryPage(host); }, gallery::windowHeight,
                     [](QWidget* page) {
                         recordAndAsk(page, "brand-new-pw");
                         auto* recovery = qobject_cast<FriendRecoveryPage*>(page);
                         // The waiting view needs the service's reply, so the drawing is held back
                         // until the page has a status.
                         spinUntil([&] { return recovery && recovery->status().has_value(); });
                     }},
                    {"recovery-asks", asksPage, gallery::windowHeight},
                });

}  // namespace
