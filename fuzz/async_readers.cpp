#include "async_readers.h"

#include "e2e/src/velto_e2e.h"

#include <QEventLoop>

namespace velto::fuzz {

namespace {

template <typename T>
T run(QCoro::Task<T>&& task) {
    std::optional<T> result;
    bool done = false;
    QEventLoop loop;
    auto runner = [&]() -> QCoro::Task<> {
        result = co_await task;
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done) loop.exec();
    return *result;
}

}  // namespace

std::optional<QByteArray> restoreNow(const QString& text, const QString& password) {
    return run(VeltoE2e::restore(text, password));
}

std::optional<QByteArray> openFileNow(const QByteArray& bytes, const QString& key) {
    return run(VeltoE2e::openFile(bytes, key));
}

}  // namespace velto::fuzz
