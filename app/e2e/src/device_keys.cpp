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

// Members are built in the order the class declares them, whatever the order here. The identity
// takes references to the storage, the opened texts and the group keys, and the backups and
// approvals take one to the identity, so those declarations have to stay in this order.
DeviceKeys::DeviceKeys(SecureStore& store, DeviceKeysCalls& calls, QObject* parent)
    : QObject(parent), storage_(store), calls_(calls),
      opened_(maxOpenedTexts, maxWaitingBodies, lockedText, unprovedText), groups_(calls, *this),
      identity_(storage_, calls, opened_, groups_, *this), backups_(storage_, calls, identity_, *this),
      approval_(calls, identity_, *this), alive_(std::make_shared<bool>(true)) {}

QCoro::Task<std::optional<QString>> DeviceKeys::readStoredGroupKeys(qint64 a) {
    return storage_.text(DeviceKeyStorage::groupKeysKey(a));
}

QCoro::Task<> DeviceKeys::writeStoredGroupKeys(qint64 a, QString value) {
    return storage_.write(DeviceKeyStorage::groupKeysKey(a), std::move(value));
}

DeviceKeys::~DeviceKeys() { *alive_ = false; }

// The count goes up before the task starts, so work that ends at once still lowers a count already
// raised.
void DeviceKeys::inBackground(const QString& area, std::function<QCoro::Task<>()> work) {
    ++background_;
    auto alive = alive_;
    // The lambda captures nothing and gets all it needs as parameters, because a coroutine's frame
    // keeps its parameters but not the captures of a lambda that is gone. Holding `work` there
    // also keeps that function's own captures alive until its task ends.
    auto run = [](DeviceKeys* self, std::shared_ptr<bool> alive, QString area,
                  std::function<QCoro::Task<>()> work) -> QCoro::Task<> {
        try {
            auto task = work();
            co_await task;
        } catch (...) {
            // A failure ends here as a debug line, so the count below is lowered after failed work
            // too.
            debugLine(area + QStringLiteral(": ") + errorText(std::current_exception()));
        }
        // The flag is shared with the destructor, which clears it; a task that outlives the
        // manager then leaves the counter alone.
        if (*alive) --self->background_;
    };
    startTask(area, run(this, std::move(alive), area, std::move(work)));
}

void DeviceKeys::refreshBackupLater() {
    inBackground(QStringLiteral("key backup"), [this] { return backups_.refresh(); });
}

}  // namespace velto
