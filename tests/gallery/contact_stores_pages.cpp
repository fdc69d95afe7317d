// The store dialogs over a sample page: the progress dialog part way through a copy, the danger
// confirmation of emptying the cloud, the copy dialog into the cloud, and the store picker of a
// comparison; the compare page of this phone and the cloud with its three cards; and the Contacts
// place with each tab's page, the sort page, the new-contact dialog and the contact picker, for
// Robin, whose backups come from a local test service.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "contact_stores/src/contacts_settings.h"
#include "contact_stores/src/ui/backups_page.h"
#include "contact_stores/src/ui/compare_page.h"
#include "contact_stores/src/ui/duplicates_page.h"
#include "contact_stores/src/ui/store_contacts_page.h"
#include "contact_stores/src/ui/store_dialogs.h"
#include "contact_stores/src/ui/stores_page.h"
#include "contact_stores/src/ui/velto_contacts_screen.h"
#include "device/src/contacts_cache.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "one/src/velto_one_contacts.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "test_service.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/page_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

using namespace velto;

namespace {

// The page under every dialog that opens over a sample. Its rows are fixed text and it touches
// neither the shared stores nor the test service, so those pages come up without signing anyone
// up.
QWidget* storesSample(QWidget* host) {
    auto* page = new PageFrame("Contact stores", host);
    for (const char* line : {"This phone (all places)", "Velto Rorid Cloud", "Backup of Jan 5, 2026 3:07 pm"}) {
        auto* label = new QLabel(line, page->body());
        Theme::of(host).text.bodyLarge.withColour(Theme::of(host).scheme.onSurface).applyTo(label);
        page->bodyLayout()->addWidget(label);
    }
    return page;
}

// Takes only what differs between the samples. The other fields get empty optionals and a zero, in
// the order RawContact declares them.
RawContact sampleContact(const QString& id, const QString& name, QStringList numbers) {
    return RawContact{id, name, std::move(numbers), std::nullopt, std::nullopt, 0};
}

// Robin's cloud holds an older list: Ann, Dan and "Bobby" for Bob's number; the phone has Ann,
// Bob, Cid and Eve.
struct StoresOfTheGallery {
    QTemporaryDir dir;
    // The initialiser reads dir, so dir has to be declared above prefs: members are built in the
    // order of their declaration.
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
    std::unique_ptr<ContactsCache> cache;
    // Declared last because it is built on the cache and the account. Members are destroyed in
    // reverse order, which would take the stores down before the two objects they were given.
    std::unique_ptr<ContactStores> stores;

    // Asks the service for its address at the time of the call, so it may be used only after
    // service.start(). The account and the backup service each get a client of their own over the
    // one shared HTTP client.
    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(2));
    }
    // The order makes the comparison: sign up, load the older list, back it up, then swap in the
    // phone's list. Contact a ends up equal on both sides, b differs only in its name, c and e are
    // only on the phone, and d is only in the cloud.
    StoresOfTheGallery() {
        service.start();
        account = std::make_unique<VeltoAccount>(prefs, secure, client());
        waitForTask(account->load());
        waitForTask(account->signUp("robin@example.com", "Robin", "pw-robin", "", "robin"));
        cache = std::make_unique<ContactsCache>();
        stores = std::make_unique<ContactStores>(*cache, *account, std::make_unique<ContactsBackupService>(client()));
        cache->useContacts({sampleContact("a", "Ann Lee", {"+1 555 123 0001"}),
                            sampleContact("b", "Bobby", {"+1 555 123 0002"}),
                            sampleContact("d", "Dan Orr", {"+1 555 123 0009", "+1 555 123 0010"})});
        // The backup has to finish before the cache is given its second list. Otherwise it could
        // read the newer contacts, and the two sides would no longer differ as intended.
        waitForTask(stores->backupNow());
        cache->useContacts({sampleContact("a", "Ann Lee", {"+1 555 123 0001"}),
                            sampleContact("b", "Bob Ray", {"+1 555 123 0002"}),
                            sampleContact("c", "Cid Moe", {"+1 555 123 0003"}),
                            sampleContact("e", "Eve Park", {"+1 555 123 0005"})});
    }
    // Built by the first page that asks for it, so that page bears the cost of the sign-up and the
    // backup. The object is kept for the whole run and not deleted, which keeps the references and
    // plain pointers held by the pages valid until exit.
    static StoresOfTheGallery& shared() {
        static auto* made = new StoresOfTheGallery();
        return *made;
    }
};

// The page's calls reach the test service over real sockets: wait for its comparison.
void waitForTheComparison(QWidget* page) {
    // Gives null for a page of another class. The wait below is then skipped and only the cards
    // are opened.
    auto* compare = qobject_cast<ComparePage*>(page);
    QElapsedTimer waited;
    waited.start();
    // Replies are delivered through the event loop of this thread, so it has to keep turning while
    // the page is busy. After 5000 ms the wait ends anyway, and the page is shown as far as it
    // got.
    while (compare && compare->isBusy() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    // Runs after the wait so that cards filled by the comparison are there to open. Open cards are
    // left out because toggle() would close them.
    for (VeltoFoldCard* card : page->findChildren<VeltoFoldCard*>())
        if (card->isVisible() && !card->isOpen()) card->toggle();
}

// The place's panel of members, as a sample card: the members come from the friends service.
QWidget* membersSample() {
    auto* label = new QLabel("Velto One members");
    label->setMargin(16);
    return label;
}

// Hands out plain pointers, while the shared stores keep ownership. Calling this also builds those
// stores if no page has needed them yet.
ContactsTabs galleryTabs() {
    auto& shared = StoresOfTheGallery::shared();
    return ContactsTabs(shared.cache.get(), shared.stores.get());
}

// Lets the page's reads of the cache and the test service come in.
void letReadsArrive(QWidget*) { gallery::spinFor(1000); }

template <typename T>
void openingStep(QCoro::Task<T> task) {
    // startTask is given a task without a result, so a small coroutine awaits the dialog's task
    // and drops its answer. The task goes in as a parameter, not a capture: parameters live in the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    startTask("gallery", [](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)));
}

}  // namespace

// The initialiser registers the pages during static initialisation, and nothing needs to read the
// constant. The builders and steps inside are only stored at that point; they run when a page is
// opened.
[[maybe_unused]] const bool contactStorePages = gallery::addPages("contact-stores", {
    {"progress", storesSample, gallery::windowHeight,
     [](QWidget* page) {
         // Nothing here completes this, so the copy stays suspended and the dialog stays up. It is
         // not deleted, because the waiting coroutine still refers to it.
         auto* never = new Completion<int>;
         openingStep(withProgress<int>(page, "Copying to Velto Rorid Cloud", [never](ContactStores::Progress progress) -> QCoro::Task<int> {
             // Has to come before the wait, which does not return: this one call puts the dialog
             // at 1 of 3.
             progress(1, 3);
             co_return co_await never->wait();
         }));
     }},
    {"danger", storesSample, gallery::windowHeight,
     [](QWidget* page) {
         openingStep(confirmDanger(page, "Empty the cloud",
                                   "Velto Rorid Cloud keeps a new, empty backup. Earlier backups stay as they were.",
                                   "Empty Velto Rorid Cloud?"));
     }},
    {"copy-dialog", storesSample, gallery::windowHeight,
     [](QWidget* page) {
         // A backup made up on the spot, so the dialog needs no account. Its time is the moment
         // the page opens and so differs from run to run.
         const ContactStore cloud = ContactStore::cloudStore(ContactBackup{7, QDateTime::currentDateTime(), 124, false});
         openingStep(showCopyDialog(page, std::nullopt, ContactStore::phoneStore(), CopyTargets{{cloud}, 0}));
     }},
    {"compare", [](QWidget* host) -> QWidget* {
         return new ComparePage(*StoresOfTheGallery::shared().stores, ContactStore::phoneStore(),
                                ContactStore::cloudStore(std::nullopt), host);
     },
     gallery::windowHeight, waitForTheComparison},
    {"contacts-place", [](QWidget* host) -> QWidget* {
         auto& shared = StoresOfTheGallery::shared();
         // The search text and the settings are static, so they outlive the page and are shared if
         // it is built again. The members panel below is made anew for each page.
         static TextController* search = new TextController();
         static ContactsSettings* settings = new ContactsSettings(shared.prefs);
         return new VeltoContactsScreen({.cache = shared.cache.get(),
                                         .stores = shared.stores.get(),
                                         .foldKey = "zavevid.contacts",
                                         .search = search,
                                         .membersPanel = membersSample()},
                                        *settings, host);
     },
     gallery::windowHeight, letReadsArrive},
    {"sort-page", [](QWidget* host) -> QWidget* {
         static ContactsSettings* settings = new ContactsSettings(StoresOfTheGallery::shared().prefs);
         // Set before the page is constructed, so that the page finds the value when it builds its
         // folds. It stays set for pages opened later.
         VeltoFolds::instance().set("contacts.settings.the_list", true);
         return new ContactsSettingsPage(*settings, host);
     },
     gallery::windowHeight},
    {"duplicates", [](QWidget* host) -> QWidget* {
         return new DuplicatesPage(*StoresOfTheGallery::shared().cache, "1", galleryTabs(), host);
     },
     gallery::windowHeight, letReadsArrive},
    {"backups", [](QWidget* host) -> QWidget* {
         VeltoFolds::instance().set("contact_stores.backups.backup_now", true);
         VeltoFolds::instance().set("contact_stores.backups.history", true);
         return new BackupsPage(*StoresOfTheGallery::shared().stores, galleryTabs(), host);
     },
     gallery::windowHeight, letReadsArrive},
    {"storage", [](QWidget* host) -> QWidget* {
         return new StoresPage(*StoresOfTheGallery::shared().stores, galleryTabs(), host);
     },
     gallery::windowHeight, letReadsArrive},
    {"store-contacts", [](QWidget* host) -> QWidget* {
         return new StoreContactsPage(*StoresOfTheGallery::shared().stores, ContactStore::phoneStore(), host);
     },
     gallery::windowHeight, letReadsArrive},
    {"new-contact", storesSample, gallery::windowHeight,
     [](QWidget* page) { openingStep(askNewContact(page, "Velto Rorid Cloud", "", "555 0199")); }},
    {"contact-picker", [](QWidget* host) -> QWidget* {
         // The picker gets no cache through its constructor, so the hook has to point at the
         // shared one before the page is made. Of the phone's four names, only Bob Ray contains
         // "Bo".
         ContactsCache::hooks.shared = StoresOfTheGallery::shared().cache.get();
         return new PickContactPage("Bo", host);
     },
     gallery::windowHeight, letReadsArrive},
    {"store-picker", storesSample, gallery::windowHeight,
     [](QWidget* page) {
         // The same minute as the third row of the sample page, 3:07 pm on Jan 5, 2026, so the
         // sheet and the page beneath it agree.
         const ContactBackup older{6, QDateTime(QDate(2026, 1, 5), QTime(15, 7)), 120, true};
         const QList<ContactStore> offered{ContactStore::cloudStore(ContactBackup{7, QDateTime::currentDateTime(), 124, false}),
                                           ContactStore::backupStore(older)};
         openingStep(showVeltoMenuSheet(page, storeSheet(offered, "Compare This phone (all places) with")));
     }},
});
