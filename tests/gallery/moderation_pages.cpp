// The moderation console with sample reports from a local test service: the settings card, the
// reports list (with reports, empty and failing), the report pages of a post with pictures, of
// a member and of a closed report, the suspend sheet and the question of each action.
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "gallery.h"
#include "members/src/member_pictures.h"
#include "moderation/src/moderation_service.h"
#include "moderation/src/ui/moderation_card.h"
#include "moderation/src/ui/moderation_page.h"
#include "moderation/src/ui/moderation_report_page.h"
#include "moderation/src/ui/report_picture.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "profile/src/velto_profile.h"
#include "test_service.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/page_frame.h"

#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velto;

namespace {

// One signed-in staff member on a service of their own; `broken` answers every list with 500.
struct ConsoleOfTheGallery {
    // The order of the members matters. They are initialised from the top, and `prefs` already
    // needs `dir`; they are destroyed from the bottom, so the profile goes before the account and
    // the service it was built on.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
    std::unique_ptr<ModerationService> moderation;
    std::unique_ptr<VeltoPins> pins;
    std::unique_ptr<MemberPictures> pictures;
    std::unique_ptr<VeltoProfile> profile;
    // Filled in by seedReports(). They stay 0 on the failing console, which has no reports.
    qint64 postReport = 0, memberReport = 0, closedReport = 0;

    // Reads the service's address on each call, so the service has to be started before the first
    // client is made.
    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(2));
    }
    // The temporary client lives until the end of the whole expression, so it is still there while
    // waitForTask() runs its request.
    Json control(const QString& path, const Json& body) { return waitForTask(client()->post(path, body)); }

    explicit ConsoleOfTheGallery(bool broken) {
        // The steps build on each other: the service runs before a client needs its address, the
        // account exists before it is made a moderator, and the profile comes after that so that
        // it loads with the new role.
        service.start();
        account = std::make_unique<VeltoAccount>(prefs, secure, client());
        waitForTask(account->load());
        const DeviceAccount staff = waitForTask(account->signUp("mod@example.com", "Mod", "pw-mod", "", "mod"));
        control("/test/moderation/moderator", Json{{"userId", staff.userId}, {"isModerator", true}});
        moderation = std::make_unique<ModerationService>(*account);
        pins = std::make_unique<VeltoPins>(*account, prefs);
        pictures = std::make_unique<MemberPictures>(*account, prefs, MemberPictureFiles(dir.filePath("support")));
        profile = std::make_unique<VeltoProfile>(*account, prefs, *pins, *pictures);
        // The profile loads by itself once it is made. Waiting here lets the settings card be
        // built with the profile already known.
        gallery::spinUntil([this] { return profile->profile() && !profile->loading(); });
        if (broken) {
            // Added only after the setup above has succeeded. It covers GET on the reports list
            // alone, so the signed-in account stays usable.
            service.injectFault("GET", "/api/moderation/reports", ServiceFault::answer(500));
            return;
        }
        seedReports();
    }

    // Writes the picture to `dir` and enters it in the service's table under the same name. For
    // "watch.png" the result is the base address followed by /api/media/watch.png. The name must
    // end in .png, since save() picks the format by it and the entry says image/png.
    QString samplePicture(const QString& name, int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient shade(0, 0, width, height);
        shade.setColorAt(0, QColor(0x3f, 0x51, 0xb5));
        shade.setColorAt(1, QColor(0xff, 0x98, 0x00));
        painter.fillRect(image.rect(), shade);
        painter.end();
        image.save(dir.filePath(name));
        service.store("media files")[name.toStdString()] = Json{{"path", dir.filePath(name).toStdString()}, {"mime", "image/png"}};
        return service.baseUrl() + "/api/media/" + name;
    }

    void seedReports() {
        // Posts one report through the test route and returns the id from the answer, which the
        // pages use to find it again.
        const auto seed = [this](Json report) { return json::integerOr(control("/test/moderation/reports", report), "id"); };
        // The id is not kept, because this report appears only in the lists and has no page of its
        // own.
        seed(Json{{"reason", "harassment"}, {"kind", "message"}, {"subject", "message:31"},
                  {"content", "You will regret posting that. Everyone at school knows where you live."},
                  {"reportedAt", "2026-03-02T08:15:00Z"},
                  {"reporter", {{"userId", 21}, {"nickname", "Priya"}}},
                  {"reported", {{"userId", 22}, {"nickname", "Tobias Lindqvist-Hargreaves"}, {"reports", 3}}},
                  {"current", {{"exists", true}, {"text", "You will regret posting that."}}}});
        // The only reply among the samples, and it is closed. An open one would put a row on the
        // page that shows the list empty.
        closedReport = seed(Json{{"reason", "other"}, {"kind", "reply"}, {"subject", "reply:12"}, {"status", "closed"},
                                 {"outcome", "dismissed"}, {"handledNote", "A joke between friends."},
                                 {"details", "Not sure, it felt off."}, {"reportedAt", "2026-03-01T18:40:00Z"},
                                 {"handledAt", "2026-03-02T09:00:00Z"},
                                 {"reporter", {{"userId", 23}, {"pin", "KD83"}}},
                                 {"reported", {{"userId", 24}, {"nickname", "Jo"}, {"pin", "JO42"}}},
                                 {"current", {{"exists", false}}}});
        // The member is already suspended, which the question about lifting a suspension relies
        // on. The reported name differs from the reporter's only by a second space.
        memberReport = seed(Json{{"reason", "impersonation"}, {"kind", "member"},
                                 {"details", "Uses my name and my photos and writes to my friends."},
                                 {"reportedAt", "2026-03-02T11:05:00Z"},
                                 {"reporter", {{"userId", 25}, {"nickname", "Maja Berg"}}},
                                 {"reported", {{"userId", 26}, {"nickname", "Maja  Berg"}, {"suspended", true},
                                               {"suspendedReason", "Pretending to be someone else"}}}});
        // Its items cover three cases: a picture the service has, a video, and a picture whose
        // name was never stored, so that loading it fails.
        postReport = seed(Json{{"reason", "spam"}, {"kind", "status"}, {"subject", "status:88"},
                               {"content", "Cheap watches! Message me for prices."}, {"details", "Posted ten times today."},
                               {"reportedAt", "2026-03-02T12:30:00Z"},
                               {"reporter", {{"userId", 27}, {"nickname", "Ann"}}},
                               {"reported", {{"userId", 28}, {"nickname", "Sam"}, {"pin", "SAM1"}, {"reports", 2}}},
                               {"current", {{"exists", true}, {"title", "Watches"}, {"text", "Cheap watches! Message me."},
                                            {"items", Json::array({
                                                Json{{"type", "image"}, {"url", samplePicture("watch.png", 900, 600).toStdString()}},
                                                Json{{"type", "video"}, {"url", "http://127.0.0.1:1/clip.mp4"}, {"bytes", 3565158}},
                                                Json{{"type", "image"}, {"url", (service.baseUrl() + "/api/media/gone.png").toStdString()}},
                                            })}}}});
    }

    ModerationReport report(qint64 id) {
        // Asks for a single report, starting one past the wanted id: for id 4 it passes 5, and a
        // list running downwards then begins with 4. "all" is needed to find the closed report
        // too.
        const ModerationReports page = waitForTask(moderation->reports("all", id + 1, 1));
        // value(0) gives an empty report if the list has none, where indexing would fail.
        return page.reports.value(0);
    }

    // Made when a page first needs it, then shared and never deleted, as the pages hold references
    // into it. What one page changes the next would see, so the action pages stop at their
    // question.
    static ConsoleOfTheGallery& shared() {
        static auto* made = new ConsoleOfTheGallery(false);
        return *made;
    }
    // A console of its own, because the injected fault would otherwise break the list on the other
    // pages too.
    static ConsoleOfTheGallery& failing() {
        static auto* made = new ConsoleOfTheGallery(true);
        return *made;
    }
};

QWidget* settingsSample(QWidget* host) {
    auto* page = new PageFrame("Settings", host);
    page->setReadableWidth(true);
    ConsoleOfTheGallery& console = ConsoleOfTheGallery::shared();
    page->bodyLayout()->addWidget(new ModerationCard(*console.profile, *console.moderation, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

void waitForTheList(QWidget* page) {
    // findChild() searches below a widget but not the widget itself, so the page is tried next. If
    // neither is a ModerationPage, the wait ends at once.
    auto* list = page->findChild<ModerationPage*>();
    if (!list) list = qobject_cast<ModerationPage*>(page);
    gallery::spinUntil([list] { return !list || !list->isBusy(); });
}

void waitForThePictures(QWidget* page) {
    gallery::spinUntil([page] {
        // A failed picture counts as finished, because the post report has one that can never
        // load. A page without pictures is ready at once.
        for (ReportPicture* picture : page->findChildren<ReportPicture*>())
            if (!picture->isLoaded() && !picture->hasFailed()) return false;
        return true;
    });
}

// Takes a pointer to the member, not its value: the id is set only when shared() has built the
// console, and the table below is filled before that.
QWidget* reportPage(QWidget* host, qint64 ConsoleOfTheGallery::*which) {
    ConsoleOfTheGallery& console = ConsoleOfTheGallery::shared();
    return new ModerationReportPage(*console.moderation, console.report(console.*which), std::make_shared<bool>(false), host);
}

// Starts one of the report page's actions, which opens its question.
void ask(QWidget* page, QCoro::Task<> (ModerationReportPage::*action)()) {
    auto* report = qobject_cast<ModerationReportPage*>(page);
    // The action waits for an answer to its question, so it is started and left running; blocking
    // on it here would never end.
    if (report) startTask("gallery", (report->*action)());
}

}  // namespace

// The builders are lambdas so that the service starts with the first page built and not while the
// table is registered. Each question is asked on a report that suits it, such as lifting a
// suspension on the suspended member.
[[maybe_unused]] const bool moderationPages = gallery::addPages("moderation", {
    {"card", settingsSample, gallery::windowHeight},
    {"reports", [](QWidget* host) -> QWidget* { return new ModerationPage(*ConsoleOfTheGallery::shared().moderation, host); },
     gallery::windowHeight, waitForTheList},
    {"reports-empty", [](QWidget* host) -> QWidget* {
         auto* page = new ModerationPage(*ConsoleOfTheGallery::shared().moderation, host);
         // Chosen before the page is shown, so waitForTheList() waits for the narrowed list.
         page->chooseKind("reply");
         return page;
     },
     gallery::windowHeight, waitForTheList},
    {"reports-failing", [](QWidget* host) -> QWidget* { return new ModerationPage(*ConsoleOfTheGallery::failing().moderation, host); },
     gallery::windowHeight, waitForTheList},
    {"report-post", [](QWidget* host) { return reportPage(host, &ConsoleOfTheGallery::postReport); }, gallery::windowHeight,
     waitForThePictures},
    {"report-member", [](QWidget* host) { return reportPage(host, &ConsoleOfTheGallery::memberReport); }, gallery::windowHeight},
    {"report-closed", [](QWidget* host) { return reportPage(host, &ConsoleOfTheGallery::closedReport); }, gallery::windowHeight},
    {"suspend-sheet", [](QWidget* host) { return reportPage(host, &ConsoleOfTheGallery::closedReport); }, gallery::windowHeight,
     [](QWidget* page) { ask(page, &ModerationReportPage::suspend); }},
    {"take-down-question", [](QWidget* host) { return reportPage(host, &ConsoleOfTheGallery::postReport); }, gallery::windowHeight,
     [](QWidget* page) { ask(page, &ModerationReportPage::takeDown); }},
    {"mark-handled-question", [](QWidget* host) { return reportPage(host, &ConsoleOfTheGallery::postReport); },
     gallery::windowHeight, [](QWidget* page) { ask(page, &ModerationReportPage::markHandled); }},
    {"dismiss-question", [](QWidget* host) { return reportPage(host, &ConsoleOfTheGallery::postReport); }, gallery::windowHeight,
     [](QWidget* page) { ask(page, &ModerationReportPage::dismiss); }},
    {"lift-question", [](QWidget* host) { return reportPage(host, &ConsoleOfTheGallery::memberReport); }, gallery::windowHeight,
     [](QWidget* page) { ask(page, &ModerationReportPage::liftSuspension); }},
});
