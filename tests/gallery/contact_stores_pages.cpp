// The store dialogs over a sample page: the progress dialog part way through a copy, the danger
// confirmation of emptying the cloud, and the store picker of a comparison.
#include "contact_stores/src/ui/store_dialogs.h"
#include "gallery.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/page_frame.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace velto;

namespace {

QWidget* storesSample(QWidget* host) {
    auto* page = new PageFrame("Contact stores", host);
    for (const char* line : {"This phone (all places)", "Velto Rorid Cloud", "Backup of Jan 5, 2026 3:07 pm"}) {
        auto* label = new QLabel(line, page->body());
        Theme::of(host).text.bodyLarge.withColour(Theme::of(host).scheme.onSurface).applyTo(label);
        page->bodyLayout()->addWidget(label);
    }
    return page;
}

template <typename T>
void openingStep(QCoro::Task<T> task) {
    startTask("gallery", [](QCoro::Task<T> t) -> QCoro::Task<> { co_await std::move(t); }(std::move(task)));
}

}  // namespace

[[maybe_unused]] const bool contactStorePages = gallery::addPages("contact-stores", {
    {"progress", storesSample, gallery::windowHeight,
     [](QWidget* page) {
         auto* never = new Completion<int>;
         openingStep(withProgress<int>(page, "Copying to Velto Rorid Cloud", [never](ContactStores::Progress progress) -> QCoro::Task<int> {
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
    {"store-picker", storesSample, gallery::windowHeight,
     [](QWidget* page) {
         const ContactBackup older{6, QDateTime(QDate(2026, 1, 5), QTime(15, 7)), 120, true};
         const QList<ContactStore> offered{ContactStore::cloudStore(ContactBackup{7, QDateTime::currentDateTime(), 124, false}),
                                           ContactStore::backupStore(older)};
         openingStep(showVeltoMenuSheet(page, storeSheet(offered, "Compare This phone (all places) with")));
     }},
});
