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

NotesSetup processSetup() {
    NotesSetup setup;
    setup.prefs = &Preferences::instance();
    setup.textsFolder = QDir(AppFolders::support()).filePath(QStringLiteral("velto_notes"));
    setup.api = std::make_shared<ApiClient>(Notes::serviceTimeout);
    setup.files = &NoteFiles::instance();
    setup.account = [] { return VeltoAccount::instance().account(); };
    setup.ensureAccount = []() -> QCoro::Task<> {
        auto ensuring = VeltoAccount::instance().ensure();
        co_await ensuring;
    };
    setup.watchAccount = [](QObject* context, std::function<void()> changed) {
        return QObject::connect(&VeltoAccount::instance(), &VeltoAccount::changed, context, std::move(changed));
    };
    // The keys' counter of texts opened late moves when keys arrive that open waiting texts.
    setup.watchNewKeys = [](QObject* context, std::function<void()> arrived) {
        return QObject::connect(&DeviceKeys::instance(), &DeviceKeys::changed, context,
                                [arrived = std::move(arrived), opened = DeviceKeys::instance().lateOpened()]() mutable {
                                    if (DeviceKeys::instance().lateOpened() == opened) return;
                                    opened = DeviceKeys::instance().lateOpened();
                                    arrived();
                                });
    };
    // The client's body hook pre-opens every answer; open reads what it opened.
    setup.open = [](const QString& sealed) { return DeviceKeys::instance().open(sealed); };
    setup.lockFor = [](qint64 userId, QString text) { return DeviceKeys::instance().lockFor(userId, std::move(text)); };
    setup.lockForMany = [](QList<qint64> userIds, QString text) {
        return DeviceKeys::instance().lockForMany(std::move(userIds), std::move(text));
    };
    setup.canLockFor = [](qint64 userId) { return DeviceKeys::instance().canLockFor(userId); };
    return setup;
}

}  // namespace

Notes& Notes::instance() {
    static Notes* const notes = new Notes(processSetup());
    return *notes;
}

}  // namespace velto
