#pragma once
// Shared helpers of the sealed-format tests: senders with fresh keys, and the decoded body of
// a sealed text so a test can change one member and write it back.
#include "e2e/src/velto_e2e.h"
#include "platform/src/json.h"

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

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

// Runs a task to its end in a nested event loop and rethrows its failure (QCoro 0.8's waitFor
// never returns when the task throws).
template <typename T>
T wait(QCoro::Task<T>&& task) {
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result = true;
            } else {
                result = co_await task;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace velto::test
