// The Contacts place with 10,000 contacts and 500 friends, from making the screen to its first
// painted frame (the members panel above the list, the list as the contacts add-on builds it),
// against making and painting a plain list of uniform rows, the same 10,500, in the same run.
// Each frame is painted as the event loop paints it, after the layouts that showing asked for.
// The first open of the run is timed on its own (it loads the fonts and icons, and makes the
// pictures, that later opens find made); the ratio is of the opens after it, by their medians.
// Run by hand: `build/bench/contacts_place_bench`.
#include "account/src/services/velto_account.h"
#include "bench_support.h"
#include "contact_stores/src/contact_stores.h"
#include "contact_stores/src/contacts_backup_service.h"
#include "contact_stores/src/contacts_settings.h"
#include "contact_stores/src/ui/contact_entry_list.h"
#include "contact_stores/src/ui/velto_contacts_screen.h"
#include "device/src/contacts_cache.h"
#include "device/src/raw_contact.h"
#include "device_contacts/src/ui/device_contacts_list.h"
#include "one/src/velto_one_contacts.h"
#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"
#include "zavevid/src/ui/members_panel.h"
#include "zavevid/src/velto_zavevid.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <cstdio>
#include <vector>

using namespace velto;

namespace {

constexpr int kContacts = 10000;
constexpr int kFriends = 500;
constexpr double kFrameMs = 16.7;

QList<RawContact> rawContacts() {
    QList<RawContact> raw;
    raw.reserve(kContacts);
    for (int i = 0; i < kContacts; ++i)
        raw.append(RawContact{QStringLiteral("c%1").arg(i), QStringLiteral("Person %1 Surname%2").arg(i).arg(i % 97),
                              {QStringLiteral("+1 555 %1").arg(1000000 + i)}, std::nullopt, std::nullopt, 0});
    return raw;
}

// The friends list as the app keeps it between runs, read by the friends service when it starts.
void keepFriends() {
    Json list = Json::array();
    for (int i = 0; i < kFriends; ++i)
        list.push_back(Json{{"userId", 1000 + i}, {"mutual", true}, {"publicNickname", "Friend " + std::to_string(i)}});
    QFile file(QDir(AppFolders::support()).filePath(VeltoZavevid::kFileName));
    if (file.open(QIODevice::WriteOnly)) file.write(json::dump(Json{{"zavevid", list}}));
}

ContactsCache& cache() {
    static ContactsCache* shared = [] {
        auto* made = new ContactsCache();
        made->useContacts(rawContacts());
        waitForTask(made->contacts());
        return made;
    }();
    return *shared;
}

void paintFirstFrame(QWidget& shown) {
    QCoreApplication::sendPostedEvents();
    QImage frame(shown.size(), QImage::Format_ARGB32_Premultiplied);
    shown.render(&frame);
}

// One open of the place.
class Place {
public:
    Place() : stores_(cache(), VeltoAccount::instance(), ContactsBackupService::make()) {
        ContactEntryList::hooks.deviceList = &VeltoOneContacts::deviceList;
    }
    void open() {
        auto* panel = new MembersPanel(QStringLiteral("Velto One members"), &search_);
        VeltoContactsScreen screen({.cache = &cache(),
                                    .stores = &stores_,
                                    .foldKey = QStringLiteral("zavevid.contacts"),
                                    .search = &search_,
                                    .membersPanel = panel},
                                   ContactsSettings::instance());
        screen.resize(420, 900);
        screen.show();
        auto* list = screen.findChild<DeviceContactsList*>();
        while (!list || list->isLoading()) {
            QCoreApplication::processEvents();
            if (!list) list = screen.findChild<DeviceContactsList*>();
        }
        paintFirstFrame(screen);
    }

private:
    ContactStores stores_;
    TextController search_;
};

// One open of the plain list of the same rows.
class PlainRows {
public:
    PlainRows() {
        for (const RawContact& contact : rawContacts()) names_.append(contact.displayName);
        for (int i = 0; i < kFriends; ++i) names_.append(QStringLiteral("Friend %1").arg(i));
    }
    void open() {
        QStringListModel model(names_);
        QListView view;
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(420, 900);
        view.show();
        paintFirstFrame(view);
    }

private:
    QStringList names_;
};

// The milliseconds of one call of `open`, with what it left for deletion deleted untimed.
template <typename Open>
double timed(Open open) {
    QElapsedTimer started;
    started.start();
    open();
    const double took = started.nsecsElapsed() / 1e6;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    // The friends list, the settings and Qt's runtime folder are kept in a home of this run only.
    BenchHome benchHome;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Theme::setAppThemes(AppTheme::light(), AppTheme::dark());
    keepFriends();
    {
        QListView warm;
        warm.show();
        warm.grab();
    }
    // The two are opened by turns, so that a busy moment of the machine falls on both.
    Place place;
    PlainRows plain;
    std::vector<double> placeMs, plainMs;
    for (int i = 0; i < 11; ++i) {
        placeMs.push_back(timed([&] { place.open(); }));
        plainMs.push_back(timed([&] { plain.open(); }));
    }
    std::printf("the first open of the run: place to first frame %.2f ms (goal 100 ms), plain rows %.2f ms\n", placeMs.front(),
                plainMs.front());
    printAgainstFloor("10,000 contacts and 500 friends, the median of the 10 opens after it", "place to first frame",
                      medianOf({placeMs.begin() + 1, placeMs.end()}), "plain rows",
                      medianOf({plainMs.begin() + 1, plainMs.end()}), kFrameMs, "ms");
    return 0;
}
