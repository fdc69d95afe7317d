/*
 * Plugs contacts, shared sessions and the Connect tab into the app shell's hooks, and holds the
 * functions those hooks call. The wiring table comes first and only registers builders and
 * callbacks; the cache, trusted contacts and stores are made later by `setUp`, which the table
 * itself adds to the add-ons. Code that may be reached before then tests the shared pointers for
 * null. Linking a contact takes two halves: the picker page closes with an id and a name, and
 * `openContact` later looks that id up in a fresh load of the cache's index. Much of the work is
 * coroutines, so widgets and stores needed after a wait are held in a QPointer and tested again.
 */
#include "one/src/velto_one_contacts.h"

#include "account/src/services/velto_account.h"
#include "chat_simple/src/models/conversation.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "contact_stores/src/contact_stores.h"
#include "contact_stores/src/contacts_auto_backup.h"
#include "contact_stores/src/contacts_settings.h"
#include "contact_stores/src/ui/compare_page.h"
#include "contact_stores/src/ui/contact_entry_list.h"
#include "contact_stores/src/ui/store_dialogs.h"
#include "contact_stores/src/ui/velto_contacts_screen.h"
#include "device/src/contacts_cache.h"
#include "device/src/shown_contact_name.h"
#include "device/src/trusted_contacts.h"
#include "device/src/vcard_contacts_repository.h"
#include "device_contacts/src/contact_colours.h"
#include "device_contacts/src/ui/contacts_by_area_code.h"
#include "device_contacts/src/ui/device_contact_page.h"
#include "device_contacts/src/ui/device_contacts_list.h"
#include "one/src/velto_one.h"
#include "platform/src/preferences.h"
#include "profile/src/ui/member_page_hooks.h"
#include "session_share/src/services/velto_sessions.h"
#include "session_share/src/ui/session_bars.h"
#include "session_share/src/ui/session_flows.h"
#include "session_share/src/ui/session_invite_card.h"
#include "session_share/src/ui/session_share_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/page_frame.h"
#include "zavevid/src/ui/members_panel.h"
#include "zavevid/src/velto_zavevid.h"

#include <QVBoxLayout>
#include <chrono>

namespace velto {

namespace {

using namespace std::chrono_literals;

// The place ids are used in more than one spot: each registers its place and lets the wiring row
// find it again, and the Connect id is also what `goTo` gets when the sessions open that tab.
// Change them here, not at a single use.
const QString kContactsPlace = QStringLiteral("contacts");
const QString kConnectPlace = QStringLiteral("inCommon");
// The Contacts screen, the link picker and the load in `openContact` are all given this one code.
const QString kCountryCode = QStringLiteral("1");

// The first automatic backup waits this long after the account has loaded, so it does not
// slow the first screens.
constexpr auto kFirstBackupAfter = 8s;

// The eight seconds count from the end of the account load, not from start-up: if the load takes 3
// s, the backup is tried about 11 s after this task began. `stores` is a bare pointer used after
// two waits, so it must outlive them; `setUp` makes the stores once and nothing here deletes them.
QCoro::Task<> firstAutomaticBackup(ContactStores* stores) {
    auto loading = VeltoAccount::instance().load();
    co_await loading;
    auto waiting = delay(kFirstBackupAfter);
    co_await waiting;
    auto running = ContactsAutoBackup::instance().maybeRun(*stores);
    co_await running;
}

// Joins from a text wherever it came from (a scan, a question), on the root page.
void joinFromRoot(const QString& text) {
    // Without a root navigator there is no page to join on, and the text is dropped without a
    // message. Otherwise the navigator is both the task's owner and the context of the join.
    Navigator* root = Navigator::root();
    if (!root) return;
    startOwnedTask(root, QStringLiteral("session join"), [root, text] { return joinSessionFrom(root, text); });
}

// While the home screen is up, the sessions can bring the member to the Connect tab.
bool connectTabOpens(QWidget*, std::function<void(const QString&)> goTo) {
    // The hook keeps `goTo` after this call returns, so this function and `connectTabGone` belong
    // together: the wiring adds one to the home's start and the other to its end.
    VeltoSessions::hooks.openTab = [goTo = std::move(goTo)] { goTo(kConnectPlace); };
    return false;
}

// Lets go of the `goTo` of the home screen that is ending; left in place, a session could still
// call into that screen afterwards.
void connectTabGone() { VeltoSessions::hooks.openTab = nullptr; }

// The send-more tray's entry that invites the chat partner to the member's session.
ChatSendOption inviteToSession() {
    // Both callbacks take the chat as an argument and capture nothing, so one option serves any
    // conversation.
    ChatSendOption option;
    option.icon = QStringLiteral("groups");
    option.label = QStringLiteral("Velto One Ve Vudari");
    // A chat with one other member, not with oneself.
    option.shows = [](const ChatHandle& handle) {
        const Conversation* conversation = handle.conversation();
        const auto& account = VeltoAccount::instance().account();
        // With no account loaded this is 0, which equals no partner's id, because the test below
        // also asks for an id above 0.
        const qint64 own = account ? account->userId : 0;
        // With own id 42: a chat with user 7 and group id 0 shows the entry, a chat with user 42
        // hides it, and so does any conversation whose group id is 1 or more. A missing
        // conversation hides it too.
        return conversation && conversation->groupId() < 1 && conversation->userId() > 0 && conversation->userId() != own;
    };
    // The conversation is looked up again, since it may have gone between showing the entry and
    // choosing it. The partner's id is read before the first suspension, and neither `handle` nor
    // `conversation` is used after it, so the reference need not stay valid while the invitation
    // runs.
    option.run = [](QWidget* context, const ChatHandle& handle) -> QCoro::Task<> {
        const Conversation* conversation = handle.conversation();
        if (!conversation) co_return;
        auto inviting = inviteChatToSession(context, conversation->userId());
        co_await inviting;
    };
    return option;
}

}  // namespace

// Three kinds of row: a step pairs an action with a test that its effect is there, `addTo` appends
// to a list that can have other entries, and `set` gives a slot its one value. A step's test must
// look up the same id or route name that its action registers, or the row would report on
// something else.
SubsystemWiring VeltoOneContacts::wiring() {
    using wiring::addTo;
    using wiring::set;
    return {
        QStringLiteral("contacts add-on"),
        {
            wiring::step(
                QStringLiteral("the Contacts place"),
                [] {
                    // Only the address of the builder is registered, so this can run before
                    // `setUp` has made the cache and stores; the builder looks for them when the
                    // page is made.
                    VeltoOne::addPlace({kContactsPlace, QStringLiteral("contacts"), QStringLiteral("Contacts"),
                                        std::nullopt, &VeltoOneContacts::contactsPlace},
                                       QStringLiteral("camera"));
                },
                [] { return VeltoOne::placeOf(kContactsPlace).has_value(); }),
            wiring::step(QStringLiteral("the comparison page's route"), &ComparePage::addRoute,
                         [] { return RouteRegistry::has(ComparePage::routeName); }),
            wiring::step(
                QStringLiteral("the Connect place"),
                [] {
                    VeltoOne::addPlace({kConnectPlace, QStringLiteral("groups"), SessionSharePage::title, std::nullopt,
                                        &VeltoOneContacts::connectPlace},
                                       QStringLiteral("chat"));
                },
                [] { return VeltoOne::placeOf(kConnectPlace).has_value(); }),
            addTo(VELTO_SLOT(VeltoOne::hooks.homeStarted),
                  [] { VeltoOne::hooks.homeStarted.push_back(connectTabOpens); }),
            addTo(VELTO_SLOT(VeltoOne::hooks.homeEnded), [] { VeltoOne::hooks.homeEnded.push_back(connectTabGone); }),
            addTo(VELTO_SLOT(VeltoOne::hooks.permissions),
                  [] {
                      VeltoOne::hooks.permissions.push_back(
                          {VeltoAccess::contacts, QStringLiteral("Finding contacts you share with friends")});
                  }),
            addTo(VELTO_SLOT(VeltoOne::hooks.addOns),
                  [] { VeltoOne::hooks.addOns.push_back(&VeltoOneContacts::setUp); }),
            set(VELTO_SLOT(ContactsCache::hooks.explain), &VeltoOneContacts::explainContacts),
            set(VELTO_SLOT(VCardContactsRepository::hooks.pickOverride),
                [](VCardContactsRepository& repository) {
                    return ContactStores::useCloudContactsOffPhone(repository);
                }),
            set(VELTO_SLOT(MemberPageHooks::hooks.pickLinkedContact), &VeltoOneContacts::pickContact),
            set(VELTO_SLOT(MemberPageHooks::hooks.openLinkedContact), &VeltoOneContacts::openContact),
            set(VELTO_SLOT(ContactEntryList::hooks.deviceList), &VeltoOneContacts::deviceList),
            set(VELTO_SLOT(ContactEntryList::hooks.contactPage), &openDeviceContactPage),
            set(VELTO_SLOT(VeltoSessions::hooks.joinFrom), joinFromRoot),
            set(VELTO_SLOT(VeltoSessions::hooks.accountContacts), &VeltoOneContacts::accountContacts),
            set(VELTO_SLOT(VeltoOne::hooks.befriendByCode), &befriendFromSessionCode),
            addTo(VELTO_SLOT(VeltoChatExtensions::hooks.lineCards),
                  [] {
                      VeltoChatExtensions::hooks.lineCards.push_back(
                          [](QWidget* parent, const ChatHandle&, const ChatLine& line) -> QWidget* {
                              // The line's text alone decides about the card; the chat and the
                              // sender play no part.
                              return SessionInviteCard::forText(line.text, parent);
                          });
                  }),
            addTo(VELTO_SLOT(VeltoChatExtensions::hooks.addOptions),
                  [] { VeltoChatExtensions::hooks.addOptions.push_back(inviteToSession()); }),
            addTo(VELTO_SLOT(VeltoOne::hooks.chipSources),
                  [] { VeltoOne::hooks.chipSources.push_back(SessionBars::chipSource()); }),
        }};
}

// `stores_` doubles as the mark that this has run. Without the early return, a second call would
// replace the shared cache and trusted contacts while the first stores and tasks still used the
// old ones. The objects made here have no parent and are not deleted, so they last as long as the
// process.
void VeltoOneContacts::setUp() {
    if (stores_) return;
    auto* cache = new ContactsCache();
    ContactsCache::hooks.shared = cache;
    startTask(QStringLiteral("contact colours"), ContactColours::instance().attach(*cache));
    auto* trusted = new TrustedContacts(Preferences::instance());
    TrustedContacts::hooks.shared = trusted;
    // The pointer comes in as a parameter, not as a capture. The lambda is a temporary that is
    // destroyed at the end of this statement, and captures would go with it, while parameters are
    // copied into the coroutine's frame and survive the wait.
    startTask(QStringLiteral("trusted contacts"), [](TrustedContacts* contacts) -> QCoro::Task<> {
        auto loading = contacts->load();
        co_await loading;
    }(trusted));
    // The sessions read the contact list and the people met in sessions made just above.
    VeltoSessions::instance().install();
    // Takes the cache by reference, so the cache has to exist first. From here on `stores()` is
    // non-null and the Contacts place can be built.
    stores_ = new ContactStores(*cache, VeltoAccount::instance(), ContactsBackupService::make());
    ContactsSettings::instance().load();
    // Asked to load before the task below starts, which ends by letting the same object decide
    // whether to run.
    ContactsAutoBackup::instance().load();
    startTask(QStringLiteral("auto backup"), firstAutomaticBackup(stores_));
}

// Gives an empty list when `setUp` has not run, when the member is signed out, when the stores are
// gone after the wait, or when the account has no backup; the caller cannot tell these apart.
// `cloud` is a local of the coroutine, so it stays alive throughout the load that receives it.
QCoro::Task<QList<ContactEntry>> VeltoOneContacts::accountContacts() {
    QPointer<ContactStores> stores = stores_;
    if (!stores || !VeltoAccount::instance().signedIn()) co_return {};
    auto finding = stores->cloud();
    const ContactStore cloud = co_await finding;
    if (!stores || !cloud.backup()) co_return {};
    auto loading = stores->load(cloud, PhoneRead::quiet);
    co_return co_await loading;
}

TextController& VeltoOneContacts::contactSearch() {
    // Made on the first call and held by pointer, so no destructor runs for it at exit, when
    // widgets or Qt itself may already be gone.
    static TextController* search = new TextController();
    return *search;
}

// Returns null until `setUp` has run, so the caller must be ready for a place without a page.
QWidget* VeltoOneContacts::contactsPlace(QWidget* parent, const QList<QWidget*>& actions, QWidget* extra) {
    ContactsCache* cache = ContactsCache::hooks.shared;
    if (!cache || !stores_) return nullptr;
    // The members panel and the screen get the same controller, so one typed search reaches both,
    // and the text is still there when the page is built again.
    TextController* search = &contactSearch();
    auto* panel = new MembersPanel(QStringLiteral("Velto One members"), search);
    return new VeltoContactsScreen({.cache = cache,
                                    .stores = stores_,
                                    .foldKey = QStringLiteral("zavevid.contacts"),
                                    .countryCode = kCountryCode,
                                    .search = search,
                                    .membersPanel = panel,
                                    .actions = actions,
                                    .bottom = extra,
                                    .onReload = [] {
                                        // Starts the refresh of the friends and returns at once;
                                        // nothing here waits for the result.
                                        startTask(QStringLiteral("friends"), VeltoZavevid::instance().refresh());
                                    }},
                                   ContactsSettings::instance(), parent);
}

QWidget* VeltoOneContacts::connectPlace(QWidget* parent, const QList<QWidget*>& actions, QWidget* extra) {
    return new SessionSharePage(extra, actions, parent);
}

// Translates the general list parts into the options of the device list. The fold key makes the
// difference: with one, the list gains the area-code card; without one, as from the link picker,
// it has neither card nor fold prefix.
QWidget* VeltoOneContacts::deviceList(ContactListParts parts, QWidget* parent) {
    std::function<void(QWidget*, const ContactEntry&)> onOpen;
    // A missing `onTap` has to leave `onOpen` empty. Wrapped regardless, it would look like a
    // working callback and fail at the first tap.
    if (parts.onTap) onOpen = [onTap = std::move(parts.onTap)](QWidget*, const ContactEntry& entry) { onTap(entry); };
    // The Contacts screen's list (the one with a fold key) has the card of its contacts by area
    // code above it, kept from one redraw to the next.
    std::function<QWidget*(const QList<ContactEntry>&, QWidget*)> header;
    // The card's key extends the list's own, so "zavevid.contacts" gives
    // "zavevid.contacts.by_area_code" and the two fold states do not collide. The lambda is
    // mutable because it keeps the card's pointer in itself between calls.
    if (!parts.foldKey.isEmpty())
        header = [key = parts.foldKey + QStringLiteral(".by_area_code"), cache = parts.cache,
                  card = QPointer<ContactsByAreaCode>()](const QList<ContactEntry>& shown,
                                                         QWidget* under) mutable -> QWidget* {
            // The QPointer turns null when the card is destroyed, and a new one is then made. A
            // living card only gets the new contacts: it keeps the parent and tap callback from
            // the call that made it, whatever `under` is now.
            if (card) {
                card->setContacts(shown);
                return card;
            }
            // The callback captures `under` as a bare pointer, hence the guard bound to that same
            // widget. A tap here opens the contact page directly and does not pass through
            // `onTap`.
            card = new ContactsByAreaCode(shown, key, guardedCallback(under, [under](const ContactEntry& entry) {
                startTask(QStringLiteral("contacts"), openDeviceContactPage(under, entry));
            }), under, cache);
            return card;
        };
    // Two headers meet here: `parts.header` is the panel handed in by the caller, the local
    // `header` is the area-code card. Only `onTap` and `order` are moved out of `parts`, so the
    // fold key is still intact when it is read last.
    return new DeviceContactsList({.cache = parts.cache,
                                   .search = parts.search,
                                   .sectionTitle = parts.section,
                                   .onOpen = std::move(onOpen),
                                   .onlyWithNumbers = parts.hideWithoutNumbers,
                                   .order = std::move(parts.order),
                                   .membersPanel = parts.header,
                                   .header = std::move(header),
                                   .foldKeyPrefix = parts.foldKey.isEmpty() ? std::nullopt
                                                                            : std::optional<QString>(parts.foldKey)},
                                  parent);
}

// `name` is taken by value because the page is made from it in a lambda that outlives this call's
// arguments.
QCoro::Task<std::optional<LinkedContact>> VeltoOneContacts::pickContact(QWidget* context, QString name) {
    Navigator* navigator = Navigator::of(context);
    if (!navigator) co_return std::nullopt;
    auto picking = navigator->push(PageRoute::of([name] {
        return RouteRegistry::wrap([name](QWidget* parent) { return new PickContactPage(name, parent); });
    }));
    const std::optional<QVariant> picked = co_await std::move(picking);
    // The page answers with exactly two strings, id then shown name. {"c7", "a name"} becomes a
    // link; a page closed with nothing gives an empty list, and {"", "a name"} has no id, so both
    // end as no choice. An empty name is accepted.
    const QStringList parts = picked ? picked->toStringList() : QStringList();
    if (parts.size() != 2 || parts[0].isEmpty()) co_return std::nullopt;
    co_return LinkedContact{parts[0], parts[1]};
}

QCoro::Task<> VeltoOneContacts::openContact(QWidget* context, LinkedContact contact) {
    // Before `setUp` there is nothing to look in, and the tap ends without a message.
    ContactsCache* cache = ContactsCache::hooks.shared;
    if (!cache) co_return;
    // The member page can be closed during the load, so it is watched from here and tested before
    // each use after the wait.
    QPointer<QWidget> page(context);
    SharedContactsIndex index;
    try {
        auto loading = cache->load(kCountryCode);
        index = co_await loading;
    } catch (...) {
        // The member page would leave a failed read to the event loop; it ends here, in words.
        if (page) NotificationBar::show(page, problemOf(std::current_exception()));
        co_return;
    }
    if (!page) co_return;
    // A null index and an unknown id both lead to the message below. `found` comes from `index`,
    // which must stay in scope until the contact page's task has ended.
    const ContactEntry* found = index ? index->byId(contact.id) : nullptr;
    if (!found) {
        NotificationBar::show(page, contact.name + QStringLiteral(" is no longer in your contacts."));
        co_return;
    }
    // Goes through the hook and not straight to `openDeviceContactPage`, so whatever page is set
    // there is the one opened. An empty hook opens nothing.
    if (!ContactEntryList::hooks.contactPage) co_return;
    auto opening = ContactEntryList::hooks.contactPage(page, *found);
    co_await std::move(opening);
}

// With no wait inside, the task is already finished when the caller receives it.
QCoro::Task<bool> VeltoOneContacts::explainContacts() { co_return true; }

// Builds its list through `ContactEntryList::forCache`, and reports a tap by closing itself with a
// result that `pickContact` unpacks.
PickContactPage::PickContactPage(QString name, QWidget* parent) : QWidget(parent) {
    const QString title = QStringLiteral("Link ") + name + QStringLiteral(" to a contact");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new PageFrame(title, this);
    frame->setFillsHeight(true);
    frame->setTitleBar(new VeltoAppBar({.title = title}, frame));
    ContactListParts parts{.cache = ContactsCache::hooks.shared,
                           .countryCode = kCountryCode,
                           .hint = QStringLiteral("Search contacts"),
                           .section = QStringLiteral("Other Contacts"),
                           .foldKey = {},
                           .hideWithoutNumbers = true,
                           .onTap = [this](const ContactEntry& entry) {
                               // The order and number of these strings are a contract with
                               // `pickContact`, which rejects any list that is not two long.
                               // Capturing `this` works because the list sits inside this page and
                               // is destroyed with it.
                               Navigator::close(this, QVariant(QStringList{entry.id, shownContactName(entry)}));
                           }};
    // The stretch of 1 gives the list the height left over in the body. `parts` is moved from here
    // and must not be read afterwards.
    frame->bodyLayout()->addWidget(ContactEntryList::forCache(std::move(parts), frame->body()), 1);
    layout->addWidget(frame);
}

}  // namespace velto
