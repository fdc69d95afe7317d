// The Connect page in each of its views: the start buttons, "Opening your code…" under the
// start question, the host's code side by side and stacked, the enlarged code, a failed
// hosting, the live view with two other people, and the rejoin card of a dropped guest session;
// and the past connections card: the list, a search, the selection bar, and empty. Sessions run
// on this machine's loopback address.
#include "gallery.h"
#include "gallery_helpers.h"
#include "session_gallery.h"
#include "session_share/src/services/connect_history.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/services/velto_sessions.h"
#include "session_share/src/ui/past_connections_card.h"
#include "session_share/src/ui/session_flows.h"
#include "session_share/src/ui/session_share_page.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <memory>

using namespace velto;

namespace {

using gallery::sessions::cards;
using gallery::sessions::spin;

// The holder takes the controller; hosting without contacts fails as when nothing is picked.
SessionController* connectControllerFor(const QString& name, const QString& vcf) {
    // release() gives up ownership, so each caller must hand the controller to a holder or keep it
    // for the rest of the run. The device id comes from the name, "Hosty" giving
    // "Hosty-connect-gallery", so people who meet in one session need different names.
    return gallery::sessions::loopbackController(name, name + "-connect-gallery", vcf, true,
                                                 gallery::sessions::EmptyContacts::nothingPicked)
        .release();
}

// The guests below are matched against these numbers: Ana's list has the ones ending in 0000 and
// 0001, Ben's the ones ending in 0000 and 0002. Dee Park's number is in no guest's list, so one
// contact stays without a match.
const QString ownCards = cards({{"Zed Moreno", "+15550000000"},
                                {"Amy Lindqvist", "+15550000001"},
                                {"Cal Okafor", "+15550000002"},
                                {"Dee Park", "+15550000003"}});

// A holder of its own for each look, made current for the session flows while it is drawn.
VeltoSessions& holderNamed(const QString& look) {
    // Holders are made on first use and never deleted, so a session started for one look is still
    // there when that look is drawn again. The setup functions return empty values because the
    // looks that need a session put their own controller in with take().
    static std::map<QString, VeltoSessions*> holders;
    VeltoSessions*& holder = holders[look];
    if (!holder)
        holder = new VeltoSessions(VeltoSessions::Setup{.controllerSetup = [] { return SessionControllerSetup(); },
                                                        .hostPin = [] { return QString(); },
                                                        .history = [] { return nullptr; }});
    // This runs on every call, also for a holder that already exists, so the flows get the holder
    // of the look asked for last. Call holderNamed() before building the page that depends on it.
    // The lambda copies the pointer, not the reference into the map.
    sessionFlowServices().sessions = [holder]() -> VeltoSessions& { return *holder; };
    return *holder;
}

// Histories are kept per entry count, so pages with the same count share one object: the list and
// the selection page both get the history of 6.
ConnectHistory& pastHistory(int entries) {
    static std::map<int, ConnectHistory*> histories;
    ConnectHistory*& history = histories[entries];
    if (history) return *history;
    // The folder is deliberately left undeleted: the history asks for its path through the lambda,
    // and a QTemporaryDir removes its directory when destroyed.
    auto* folder = new QTemporaryDir();
    history = new ConnectHistory([] { return qint64(0); }, [folder] { return folder->path(); });
    const QStringList names = {"Ana", "Ben", "Cleo", "Dev", "Eli", "Fay", "Gus", "Hana", "Ivo", "Jun", "Kai", "Lea"};
    QList<ConnectRow> rows;
    for (int i = 0; i < entries; ++i) {
        // The index is padded to four digits, so entry 2 becomes "+15550100002". The selection
        // page names that very number; change both together.
        const QString number = QStringLiteral("+1555010%1").arg(i, 4, 10, QLatin1Char('0'));
        // Times rise by one millisecond per entry, which gives the rows a definite order. value()
        // returns an empty name beyond the twelfth entry instead of failing.
        rows << ConnectRow{number, 10 + i, names.value(i), QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i)};
        // Every third entry gets a second row with the same number and time but another name, and
        // entry 3 gets a blank one. Six entries thus make eight rows, the extra ones at 0 and 3;
        // entry 0 is both "Ana" and "Ben".
        if (i % 3 == 0) rows << ConnectRow{number, 40 + i, i == 3 ? QStringLiteral(" ") : names.value(i + 1),
                                           QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + i)};
    }
    // Blocks until the rows are stored, so a card built on the returned history finds them there.
    QCoro::waitFor(history->keep(rows));
    return *history;
}

// The holder is not read here. Taking it as a parameter makes callers fetch it first, and that
// fetch is what makes it current for the flows.
QWidget* pageOn(QWidget* host, VeltoSessions& holder, double textScale = 1.0) {
    (void)holder;
    // The text scale is changed in a copy of the app's settings and provided on this wrapper,
    // before the page is built beneath it. Other looks keep their own scale.
    auto* wrapper = new QWidget(host);
    ScreenSettings settings = ScreenSettings::app();
    settings.textScale = textScale;
    ScreenSettings::provide(wrapper, settings);
    auto* column = new QVBoxLayout(wrapper);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new SessionSharePage(nullptr, {}, wrapper, &pastHistory(4)));
    return wrapper;
}

// The start and opening pages share this holder, and no controller is put into it here.
QWidget* startPage(QWidget* host) { return pageOn(host, holderNamed("start")); }

QWidget* hostingPage(QWidget* host, double textScale) {
    // A scale of 1.3 picks a holder apart from that of 1.0. The plain code page and the enlarged
    // one both use 1.0 and so show the same hosted session.
    VeltoSessions& holder = holderNamed(textScale > 1 ? "hosting-stacked" : "hosting");
    if (!holder.current()) {
        SessionController* controller = connectControllerFor("Hosty", ownCards);
        holder.take(controller);
        startTask("gallery", controller->startHosting());
        // Hosting runs as a task, so the page is built only after the loop has brought both the
        // code and the local host.
        spin([&] { return controller->code().has_value() && controller->hasLanHost(); });
    }
    return pageOn(host, holder, textScale);
}

QWidget* failedPage(QWidget* host) {
    VeltoSessions& holder = holderNamed("failed");
    if (!holder.current()) {
        // The empty text makes fill() answer false without touching the repository, which is how
        // this look reaches the failed phase.
        SessionController* controller = connectControllerFor("Hosty", QString());
        holder.take(controller);
        startTask("gallery", controller->startHosting());
        spin([&] { return controller->phase() == SessionPhase::failed; });
    }
    return pageOn(host, holder);
}

QWidget* livePage(QWidget* host) {
    VeltoSessions& holder = holderNamed("live");
    if (!holder.current()) {
        SessionController* controller = connectControllerFor("Hosty", ownCards);
        holder.take(controller);
        startTask("gallery", controller->startHosting());
        spin([&] { return controller->code().has_value() && controller->hasLanHost(); });
        const QList<std::pair<QString, QString>> guests = {
            {"Ana", cards({{"Zed", "+15550000000"}, {"Amy L.", "+15550000001"}})},
            {"Ben", cards({{"Zed M", "+15550000000"}, {"Cal", "(555) 000-0002"}})}};
        for (const auto& [name, vcf] : guests) {
            // The guests go into no holder and are never deleted, so they outlast this function
            // and stay with the host while the page is drawn.
            SessionController* guest = connectControllerFor(name, vcf);
            // The code can be dereferenced because the wait above ended with it present.
            startTask("gallery", guest->joinSession(*controller->code()));
            // Each guest finishes its comparison before the next one joins, so Ana is always in
            // before Ben.
            spin([&] { return guest->contacts().hasResult(); });
        }
        // A guest having its result does not mean the host has counted that guest, so the host is
        // waited for separately. The result is tested before its peers are read, as it may not
        // exist yet.
        spin([&] { return controller->contacts().result() && controller->contacts().result()->peers.size() == 2; });
    }
    return pageOn(host, holder);
}

QWidget* droppedPage(QWidget* host) {
    VeltoSessions& holder = holderNamed("dropped");
    // This look ends with its session dropped, so the guard asks for the held guest code where the
    // other looks ask for current().
    if (holder.heldGuestCode().isEmpty()) {
        // The host lives outside the holder, which here plays the guest's side. Being static, it
        // is started once and its code stays available for the join below.
        static SessionController* other = [] {
            SessionController* made = connectControllerFor("Hosty", ownCards);
            startTask("gallery", made->startHosting());
            spin([&] { return made->code().has_value() && made->hasLanHost(); });
            return made;
        }();
        SessionController* guest = connectControllerFor("Robin", cards({{"Zed", "+15550000000"}}));
        holder.take(guest, other->code()->encode());
        startTask("gallery", guest->joinSession(*other->code()));
        spin([&] { return guest->contacts().hasResult(); });
        // The drop comes after the guest has compared its contacts, so the card belongs to a
        // session that had really been joined.
        holder.dropEnded();
    }
    return pageOn(host, holder);
}

QWidget* pastCard(QWidget* host, int entries) {
    auto* wrapper = new QWidget(host);
    auto* column = new QVBoxLayout(wrapper);
    column->addWidget(new PastConnectionsCard(&pastHistory(entries), nullptr, wrapper));
    // The stretch takes the spare height, which leaves the card at its natural size at the top.
    column->addStretch(1);
    return wrapper;
}

// Initialising this constant registers the pages before main() runs; the builders run later, when
// a page is drawn. Past pages with a step give 0 as the height because the step comes after it.
[[maybe_unused]] const bool sessionSharePagePages = gallery::addPages("session-connect", {
    {"start", startPage, gallery::windowHeight},
    {"opening", startPage, gallery::windowHeight, [](QWidget* page) { gallery::pressButtonNamed(page, "Start a session"); }},
    {"host-code", [](QWidget* host) { return hostingPage(host, 1.0); }, gallery::windowHeight},
    {"host-code-stacked", [](QWidget* host) { return hostingPage(host, 1.3); }, gallery::windowHeight},
    {"enlarged-code", [](QWidget* host) { return hostingPage(host, 1.0); }, gallery::windowHeight,
     [](QWidget* page) { gallery::pressButtonNamed(page, SessionQrButton::name); }},
    {"hosting-failed", failedPage, gallery::windowHeight},
    {"live-two-peers", livePage, gallery::windowHeight},
    {"dropped-guest-rejoin", droppedPage, gallery::windowHeight},
    {"past-list", [](QWidget* host) { return pastCard(host, 6); }},
    {"past-search", [](QWidget* host) { return pastCard(host, 12); }, 0,
     [](QWidget* page) {
         // Among the twelve names "an" is found in "Hana", which is entry 7 and also the second
         // name of entry 6, and in "Ana" only if case is ignored.
         if (auto* card = page->findChild<PastConnectionsCard*>()) card->search().setText(QStringLiteral("an"));
     }},
    {"past-selecting", [](QWidget* host) { return pastCard(host, 6); }, 0,
     [](QWidget* page) {
         // This is entry 2, "Cleo", which has a single row since 2 is not a multiple of three.
         if (auto* card = page->findChild<PastConnectionsCard*>()) card->startSelecting(QStringLiteral("+15550100002"));
     }},
    {"past-empty", [](QWidget* host) { return pastCard(host, 0); }},
});

}  // namespace
