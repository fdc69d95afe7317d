// Life cycle of the key manager: its parts, joined, and the work it starts in the background.
#include "e2e/src/device_keys.h"

#include "toolkit_core/src/debug_line.h"

namespace velto {

const QString DeviceKeys::lockedText =
    QStringLiteral("🔒 Locked for your other devices: it cannot be opened on this one.");
const QString DeviceKeys::unprovedText =
    QStringLiteral("⚠️ This message couldn't be proved to come from its sender, so it isn't shown.");
const QString DeviceKeys::unapprovedText = QStringLiteral(
    "⚠️ Sent from a device its sender hasn't approved yet, so it isn't shown. They approve it from their other "
    "device (Settings › Encryption › Approve a new device).");
const QString DeviceKeys::groupKeyMagic = QStringLiteral("BWGKEY1 ");

DeviceKeys::DeviceKeys(SecureStore& store, DeviceKeysCalls& calls, QObject* parent)
    : QObject(parent), storage_(store), calls_(calls),
      opened_(maxOpenedTexts, maxWaitingBodies, lockedText, unprovedText), groups_(calls, groupKeysEngine()),
      identity_(storage_, calls, opened_, groups_,
                DeviceIdentity::Engine{[this] { emit changed(); },
                                       [this](const QString& area, std::function<QCoro::Task<>()> work) {
                                           runInBackground(area, std::move(work));
                                       },
                                       [this] { refreshBackupLater(); }}),
      backups_(storage_, calls, identity_, [this] { refreshBackupLater(); }),
      approval_(calls, identity_, [this] { refreshBackupLater(); }), alive_(std::make_shared<bool>(true)) {}

GroupKeys::Engine DeviceKeys::groupKeysEngine() {
    GroupKeys::Engine engine;
    engine.check = [this] { return identity_.check(); };
    engine.keyStillHeldFor = [this](qint64 a) { identity_.keyStillHeldFor(a); };
    engine.devices = [this](qint64 groupId) { return groupDevices(groupId); };
    engine.deviceId = [this] { return identity_.deviceId(); };
    engine.sender = [this] { return identity_.sender(); };
    engine.heldFor = [this] { return identity_.heldFor(); };
    engine.readStored = [this](qint64 a) { return storage_.text(DeviceKeyStorage::groupKeysKey(a)); };
    engine.writeStored = [this](qint64 a, QString value) {
        return storage_.write(DeviceKeyStorage::groupKeysKey(a), std::move(value));
    };
    return engine;
}

DeviceKeys::~DeviceKeys() { *alive_ = false; }

void DeviceKeys::runInBackground(const QString& area, std::function<QCoro::Task<>()> work) {
    ++background_;
    auto alive = alive_;
    auto run = [](DeviceKeys* self, std::shared_ptr<bool> alive, QString area,
                  std::function<QCoro::Task<>()> work) -> QCoro::Task<> {
        try {
            auto task = work();
            co_await task;
        } catch (...) {
            debugLine(area + QStringLiteral(": ") + errorText(std::current_exception()));
        }
        if (*alive) --self->background_;
    };
    startTask(area, run(this, std::move(alive), area, std::move(work)));
}

void DeviceKeys::refreshBackupLater() {
    runInBackground(QStringLiteral("key backup"), [this] { return backups_.refresh(); });
}

}  // namespace velto
