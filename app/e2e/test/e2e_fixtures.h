#pragma once
// Shared helpers of the sealed-format tests: senders with fresh keys, and the decoded body of
// a sealed text so a test can change one member and write it back.
#include "e2e/src/velto_e2e.h"
#include "platform/src/json.h"

#include "toolkit_core/src/tasks.h"

#include <QCoroTask>
#include <optional>

namespace velto::test {

inline LockSender newSender(qint64 userId = 7, const QString& deviceId = QStringLiteral("101")) {
    return LockSender{userId, deviceId, DeviceKeyPair::generate()};
}

inline Json bodyOf(const QString& sealed, QStringView magic = u"BWE2E1 ") {
    auto bytes = VeltoE2e::unb64(QStringView(sealed).mid(magic.size()));
    return bytes ? json::parse(*bytes).value_or(Json()) : Json();
}

inline QString sealedWith(const Json& body, const QString& magic = VeltoE2e::magic) {
    return magic + VeltoE2e::b64(json::dump(body));
}

// Runs a task to its end and rethrows its failure.
template <typename T>
T wait(QCoro::Task<T>&& task) {
    return waitForTask(std::move(task));
}

}  // namespace velto::test
