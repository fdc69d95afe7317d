/*
 * Reads and writes secrets through a SecureStore, each with its own answer to failure: secureText
 * logs it and reports nothing stored, while secureWrite logs it and passes it on unless
 * repairSecureStorage returns true, which allows one more try.
 */
#include "platform/src/secure_text.h"

#include "toolkit_core/src/debug_line.h"

namespace velto {

bool repairSecureStorage(const std::exception&) { return false; }

QCoro::Task<std::optional<QString>> secureText(SecureStore& store, QString key) {
    std::optional<QString> value;
    try {
        auto reading = store.read(key);
        value = co_await reading;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("secure read of %1: %2").arg(key, errorText(error)));
        repairSecureStorage(error);
        co_return std::nullopt;
    }
    if (!value) co_return std::nullopt;
    // The trimmed copy serves only the test: " null " reads as absent, but " abc " is returned
    // with its spaces.
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("undefined") || trimmed == QLatin1String("null"))
        co_return std::nullopt;
    co_return value;
}

QCoro::Task<> secureWrite(SecureStore& store, QString key, QString value) {
    // co_await is not allowed inside a handler, so the failure is kept here and the retry runs
    // after it.
    std::exception_ptr first;
    bool repaired = false;
    try {
        auto writing = store.write(key, value);
        co_await writing;
        co_return;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("secure write of %1: %2").arg(key, errorText(error)));
        first = std::current_exception();
        repaired = repairSecureStorage(error);
    }
    if (!repaired) std::rethrow_exception(first);
    auto again = store.write(key, value);
    co_await again;
}

}  // namespace velto
