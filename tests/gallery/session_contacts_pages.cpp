// The contacts of a running session: the section with two other people (ticks, holder dots and
// the legend with one person hidden), its empty states, the reveal menu, the people picker, the
// save dialog with and without a number, the "Shared with you" card, the people section, and
// the session chips. The sessions run on this machine's loopback address.
#include "gallery.h"
#include "gallery_helpers.h"
#include "session_gallery.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/ui/contact_flows.h"
#include "session_share/src/ui/mutual_contacts_section.h"
#include "session_share/src/ui/session_people.h"
#include "session_share/src/ui/session_people_legend.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/pinned_chips.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/page_frame.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <map>
#include <memory>

using namespace velto;

namespace {

using gallery::sessions::cards;
using gallery::sessions::spin;

// The second argument is derived from the name, "Ana" giving "Ana-gallery", so people in one
// session need different names. GallerySession also finds them by name.
std::unique_ptr<SessionController> contactsControllerFor(const QString& name, const QString& vcf, bool shareNames) {
    return gallery::sessions::loopbackController(name, name + "-gallery", vcf, shareNames,
                                                 gallery::sessions::EmptyContacts::emptyFile);
}

// The guests' cards are chosen against these numbers. In threeOfUs, Zed is known to both guests,
// Amy and Dee to Ana, Cal to Ben, and Eli to neither, which leaves Eli as the contact that only
// the host has.
const QString hostCards = cards({{"Zed Moreno", "+15550000000"},
                                 {"Amy Lindqvist", "+15550000001"},
                                 {"Cal Okafor", "+15550000002"},
                                 {"Dee Park", "+15550000003"},
                                 {"Eli Novak", "+15550000004"}});

// A host with guests on loopback, made once and kept for every look.
struct GallerySession {
    std::unique_ptr<SessionController> host;
    std::vector<std::unique_ptr<SessionController>> guests;

    // Starts the host, then lets the guests join one after another, each waited for before the
    // next, so the joining order is the order of `guestCards`. The waits make the session complete
    // by the time a page is built on it.
    GallerySession(QString hostVcf, const QList<std::pair<QString, QString>>& guestCards) {
        host = contactsControllerFor("Hosty", hostVcf, true);
        startTask("gallery", host->startHosting());
        // The code has to exist before the loop, which dereferences it for each guest.
        spin([&] { return host->code().has_value(); });
        for (const auto& [name, vcf] : guestCards) {
            guests.push_back(contactsControllerFor(name, vcf, true));
            startTask("gallery", guests.back()->joinSession(*host->code()));
            // Read after the guest is added, so it counts this one: 1 for the first guest, 2 for
            // the second. The wait also covers the guest's own contact result, not just its
            // arrival at the host.
            const qsizetype expected = guests.size();
            spin([&] { return host->participants().size() == expected && guests.back()->contacts().hasResult(); });
        }
        // The loop waits for the guests' results but not for the host's, which may still lack the
        // last peer. Without guests there is no peer to wait for, so the condition holds at once.
        spin([&] {
            const auto& result = host->contacts().result();
            return guestCards.isEmpty() || (result && result->peers.size() == guestCards.size());
        });
    }
    SessionController& guest(const QString& name) {
        for (auto& one : guests)
            if (one->ownName() == name) return *one;
        // An unknown name falls back to the first guest, so the session must have at least one.
        return *guests.front();
    }
    // Looks in the list of the controller passed in, because a sender addresses people as its own
    // session lists them. An unknown name gives a default participant, not an error.
    Participant participant(SessionController& at, const QString& name) {
        for (const Participant& one : at.participants())
            if (one.name == name) return one;
        return {};
    }
};

// Made on first use and not deleted, so the controllers outlive the pages that point to them.
// Several pages share this session, and a change made through one of them is still there for the
// next.
GallerySession& threeOfUs() {
    static GallerySession* session = [] {
        auto* made = new GallerySession(
            hostCards, {{"Ana", cards({{"Zed", "+15550000000"}, {"Amy L.", "+15550000001"}, {"Dee", "+15550000003"}})},
                        {"Ben", cards({{"Zed M", "+15550000000"}, {"Cal", "(555) 000-0002"}})}});
        // Done inside the initialiser because that runs once; as a toggle, a second call would
        // undo the first.
        made->host->contacts().toggleHiddenSeat(2);
        return made;
    }();
    return *session;
}

// With no guests the constructor waits only for the host's code.
GallerySession& alone() {
    static GallerySession* session = new GallerySession(hostCards, {});
    return *session;
}

// The guests' numbers match neither the host's cards nor each other, so two people have joined and
// the mutual list is still empty.
GallerySession& nothingInCommon() {
    static GallerySession* session =
        new GallerySession(hostCards, {{"Cy", cards({{"Quin", "+15551230000"}})}, {"Dot", cards({{"Rue", "+15551230001"}})}});
    return *session;
}

GallerySession& withShared() {
    static GallerySession* session = [] {
        auto* made = new GallerySession(hostCards, {{"Ana", cards({{"Zed", "+15550000000"}})},
                                                    {"Ben", cards({{"Zed", "+15550000000"}})}});
        SessionController& ana = made->guest("Ana");
        SessionController& ben = made->guest("Ben");
        ana.sharedContacts().shareContact("Kim Sato", "+15550000020", {made->participant(ana, "Hosty")});
        // Lou is shared without a number, which gives the card an entry with a name alone.
        ben.sharedContacts().shareContact("Lou Grant", "", {made->participant(ben, "Hosty")});
        // This is the number Ana shared for Kim Sato, written without its country code and under a
        // shorter name. It still counts as an entry of its own: the wait below needs all three.
        ben.sharedContacts().shareContact("Kim", "555-000-0020", {made->participant(ben, "Hosty")});
        spin([&] { return made->host->sharedContacts().receivedContacts().size() == 3; });
        return made;
    }();
    return *session;
}

// The session page's live part as the Connect page will hold it: the legend pinned above, then
// the section in a scrolling list.
QWidget* sectionPage(QWidget* host, SessionController& controller) {
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(Theme::of(host).metrics.padding.page);
    column->addWidget(new SessionPeopleLegend(&controller, page));
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent yet, as the scroll area takes ownership in setWidget. Its layout is set up
    // before that call, which Qt requires for the content to be shown.
    auto* inner = new QWidget;
    auto* list = new QVBoxLayout(inner);
    list->setContentsMargins(0, 0, 0, 0);
    list->addWidget(new MutualContactsSection(&controller, new SessionPeopleSection(&controller), inner));
    // Takes up the spare height, so a short section stays at the top instead of spreading over the
    // view.
    list->addStretch(1);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    return page;
}

// The folds live in one shared VeltoFolds instance and outlast a page. Each section page therefore
// sets all four before it builds its widgets; leaving one out would let the page shown before
// decide it.
void folds(bool mutual, bool yours, bool shared, bool people) {
    VeltoFolds::instance().set(MutualContactsSection::mutualFold, mutual);
    VeltoFolds::instance().set(MutualContactsSection::yoursFold, yours);
    VeltoFolds::instance().set(MutualContactsSection::sharedFold, shared);
    VeltoFolds::instance().set(SessionPeopleSection::foldKey, people);
}

// Finds boxes by accessible name, "Reveal Zed Moreno" for Zed, so a new wording there must be
// repeated here. Boxes already ticked are passed over, because a click would clear them. A name
// without a box is ignored.
void tick(QWidget* page, const QStringList& names) {
    for (auto* box : page->findChildren<QCheckBox*>())
        for (const QString& name : names)
            if (box->accessibleName() == "Reveal " + name && !box->isChecked()) box->click();
}

// A plain background for the flows and dialogs to open over. The count in its label is fixed text
// and comes from no session.
QWidget* mutualConnectionsPage(QWidget* host) {
    auto* page = new PageFrame("Connect", host);
    auto* label = new QLabel("Mutual Connections (3)", page->body());
    Theme::of(host).text.bodyLarge.withColour(Theme::of(host).scheme.onSurface).applyTo(label);
    page->bodyLayout()->addWidget(label);
    return page;
}

// Presses the picker's forward button once it shows, ticking the first person when nobody is.
void pressNext(QWidget* page) {
    QPushButton* next = nullptr;
    // Searches the whole window because the picker need not be a child of the page. The button is
    // known by its exact text and must be visible; if the wait ends without one, nothing is
    // pressed.
    gallery::spinUntil([&] {
        for (auto* button : page->window()->findChildren<QPushButton*>())
            if (button->text() == "Next" && button->isVisible()) next = button;
        return next != nullptr;
    });
    if (!next) return;
    // A disabled button is taken to mean that nobody is ticked. "Select all" is skipped so that
    // one person is chosen, and the loop stops after the first click.
    if (!next->isEnabled())
        for (auto* box : page->window()->findChildren<QCheckBox*>())
            if (box->isVisible() && box->accessibleName() != "Select all") {
                box->click();
                break;
            }
    next->click();
    gallery::spinUntil([&] { return !next || !next->isVisible(); });
}

// Returns a copy, so it stays valid if the result is replaced later. Empty means either that there
// is no result yet or that the name is not mutual, as for "Eli Novak". Names must match exactly:
// at the host it is "Amy Lindqvist", not Ana's "Amy L.".
std::optional<MutualContact> mutualNamed(SessionController& at, const QString& name) {
    if (at.contacts().result())
        for (const MutualContact& contact : at.contacts().result()->mutual)
            if (contact.entry.name == name) return contact;
    return std::nullopt;
}

// Written by hand, so the picker pages need no running session.
const QList<Participant> people{Participant{.id = "p1", .name = "Ana"}, Participant{.id = "p2", .name = "Ben"},
                                Participant{.id = "p3", .name = "Cy"}};

// A page with the chip above it, as the app lays chips over every page.
QWidget* chipPage(QWidget* host, PinnedChip chip) {
    // Static because the chips are given its address and outlive this call. Nothing here notifies
    // it, so the chip stays as first supplied.
    static Listenable never;
    auto* page = new QLabel("Chats", nullptr);
    page->setAlignment(Qt::AlignCenter);
    return new PinnedChips({{&never, [chip](QWidget*) { return std::optional<PinnedChip>(chip); }}}, page, false, host);
}

// Takes the visible label and the spoken one separately, since the spoken text also says what
// pressing the chip does.
PinnedChip sessionChip(QString label, QString spoken) {
    return {.icon = "qr_code", .label = std::move(label), .semanticsLabel = std::move(spoken),
            .colour = FixedRoles::actions.chat, .ink = FixedRoles::actions.ink};
}

}  // namespace

// A guest who named themself in markup.
GallerySession& markupGuest() {
    // The guest holds Zed's number too, so the host has one mutual contact with someone whose name
    // went through gallery::hostile.
    static GallerySession* session = new GallerySession(hostCards, {{gallery::hostile("Mal"), cards({{"Zed", "+15550000000"}})}});
    return *session;
}

// The sessions are first touched inside the makers and steps, so registering the pages starts no
// hosting. The first page that needs a session waits for it to be set up, and later ones reuse it.
[[maybe_unused]] const bool sessionContactsPages = gallery::addPages("session-contacts", {
    {"section-markup-names",
     [](QWidget* host) {
         folds(true, false, false, false);
         return sectionPage(host, *markupGuest().host);
     },
     gallery::windowHeight},
    {"section-two-peers",
     [](QWidget* host) {
         folds(true, false, false, false);
         return sectionPage(host, threeOfUs().host.operator*());
     },
     gallery::windowHeight, [](QWidget* page) { tick(page, {"Zed Moreno", "Amy Lindqvist"}); }},
    {"section-nobody-else",
     [](QWidget* host) {
         folds(true, true, false, true);
         return sectionPage(host, *alone().host);
     },
     gallery::windowHeight},
    {"section-nothing-in-common",
     [](QWidget* host) {
         folds(true, false, false, false);
         return sectionPage(host, *nothingInCommon().host);
     },
     gallery::windowHeight},
    {"reveal-menu",
     [](QWidget* host) {
         folds(true, false, false, false);
         return sectionPage(host, *threeOfUs().host);
     },
     gallery::windowHeight,
     [](QWidget* page) {
         tick(page, {"Zed Moreno"});
         // The opening bracket is part of the match, which keeps out buttons whose name merely
         // starts with "Reveal". One contact is ticked beforehand so there is something to reveal.
         for (auto* button : page->findChildren<QPushButton*>())
             if (button->accessibleName().startsWith("Reveal (")) button->click();
     }},
    {"share-question", mutualConnectionsPage, gallery::windowHeight,
     [](QWidget* page) {
         SessionController& host = *threeOfUs().host;
         // Eli is in the host's cards and in no guest's, so this is a contact the others do not
         // have. The flow is started first, and pressNext then answers its picker to reach the
         // question after it.
         for (const ContactEntry& entry : host.contacts().ownEntries())
             if (entry.name == "Eli Novak") gallery::opening(shareContactFlow(page, &host, entry, {}));
         pressNext(page);
     }},
    {"reveal-question", mutualConnectionsPage, gallery::windowHeight,
     [](QWidget* page) {
         SessionController& host = *threeOfUs().host;
         QList<MutualContact> ticked;
         // Both are known to Ana and not to Ben. A name that is not mutual is left out without
         // notice, so a change to the sample cards can shorten this list.
         for (const QString name : {"Amy Lindqvist", "Dee Park"})
             if (auto contact = mutualNamed(host, name)) ticked.append(*contact);
         gallery::opening(revealContactsFlow(page, &host, ticked, true));
         pressNext(page);
     }},
    {"tick-picker", mutualConnectionsPage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(pickSessionPeople(page, people, "Reveal names to")); }},
    {"tick-picker-one", mutualConnectionsPage, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(pickSessionPeople(page, {people.front()}, "Share Dee Park with")); }},
    {"save-dialog", mutualConnectionsPage, gallery::windowHeight,
     [](QWidget* page) {
         gallery::opening(askSaveSharedContact(page, {.senderName = "Ana", .senderSeat = 1, .name = "Kim Sato", .number = "+15550000020"}));
     }},
    {"save-dialog-name-only", mutualConnectionsPage, gallery::windowHeight,
     [](QWidget* page) {
         gallery::opening(askSaveSharedContact(page, {.senderName = "Ben", .senderSeat = 2, .name = "Lou Grant", .number = ""}));
     }},
    {"shared-with-you",
     [](QWidget* host) {
         folds(false, false, true, false);
         return sectionPage(host, *withShared().host);
     },
     gallery::windowHeight},
    {"people-section",
     [](QWidget* host) {
         folds(false, false, false, true);
         return sectionPage(host, *threeOfUs().host);
     },
     gallery::windowHeight},
    {"chip-hosting",
     [](QWidget* host) {
         return chipPage(host, sessionChip("Hosting (2 joined)", "You are hosting a sharing session (2 joined). Resume hosting"));
     },
     gallery::windowHeight},
    {"chip-guest",
     [](QWidget* host) {
         return chipPage(host, sessionChip("Return To Sharing Connections", "You are in a sharing session. Back to session"));
     },
     gallery::windowHeight},
    {"chip-rejoin",
     [](QWidget* host) { return chipPage(host, sessionChip("Rejoin session", "You left a sharing session. Rejoin")); },
     gallery::windowHeight},
});
