// The process's notes store: the signed-in account, this device's keys, the preferences and the
// support folder.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "e2e/src/device_keys.h"
#include "notes/src/services/note_files.h"
#include "notes/src/services/notes.h"
#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"

#include <QDir>

namespace velto {

namespace {

// Builds the one notes store the process uses and connects it to the process's other singletons.
// The two adapter classes forward to VeltoAccount and DeviceKeys, so a store can be given others
// in their place. processSetup puts them into a NotesSetup along with the preferences, the texts
// folder and an API client, and Notes::instance hands that setup to the store on its first call.
class ProcessAccount final : public NotesAccount {
public:
    std::optional<DeviceAccount> account() const override { return VeltoAccount::instance().account(); }
    QCoro::Task<> ensure() override {
        auto ensuring = VeltoAccount::instance().ensure();
        co_await ensuring;
    }
    QMetaObject::Connection watch(QObject* context, std::function<void()> changed) override {
        return QObject::connect(&VeltoAccount::instance(), &VeltoAccount::changed, context, std::move(changed));
    }
};

class ProcessKeys final : public NotesKeys {
public:
    // The keys' counter of texts opened late moves when keys arrive that open waiting texts.
    QMetaObject::Connection watchNewKeys(QObject* context, std::function<void()> arrived) override {
        // The signal can come without new texts having opened, so the slot carries the last count
        // along and calls arrived only when it has moved: 2 followed by 2 is ignored, 2 followed
        // by 3 is passed on and 3 remembered.
        return QObject::connect(&DeviceKeys::instance(), &DeviceKeys::changed, context,
                                [arrived = std::move(arrived), opened = DeviceKeys::instance().lateOpened()]() mutable {
                                    if (DeviceKeys::instance().lateOpened() == opened) return;
                                    opened = DeviceKeys::instance().lateOpened();
                                    arrived();
                                });
    }
    // The client's body hook pre-opens every answer; open reads what it opened.
    QCoro::Task<> prepare(Json) override { co_return; }
    QString open(const QString& sealed) override { return DeviceKeys::instance().open(sealed); }
    QCoro::Task<QString> lockFor(qint64 userId, QString text) override {
        return DeviceKeys::instance().lockFor(userId, std::move(text));
    }
    QCoro::Task<QString> lockForMany(QList<qint64> userIds, QString text) override {
        return DeviceKeys::instance().lockForMany(std::move(userIds), std::move(text));
    }
    QCoro::Task<bool> canLockFor(qint64 userId) override { return DeviceKeys::instance().canLockFor(userId); }
};

NotesSetup processSetup() {
    // Static because the setup carries bare pointers to both, which must stay valid for as long as
    // the store uses them.
    static ProcessAccount account;
    static ProcessKeys keys;
    NotesSetup setup;
    setup.prefs = &Preferences::instance();
    setup.textsFolder = QDir(AppFolders::support()).filePath(QStringLiteral("velto_notes"));
    setup.api = std::make_shared<ApiClient>(Notes::serviceTimeout);
    setup.files = &NoteFiles::instance();
    setup.account = &account;
    setup.keys = &keys;
    return setup;
}

}  // namespace

Notes& Notes::instance() {
    // A pointer that is not deleted here: the store's destructor does not run at exit, when
    // singletons it uses may already be gone.
    static Notes* const notes = new Notes(processSetup());
    return *notes;
}

}  // namespace velto
