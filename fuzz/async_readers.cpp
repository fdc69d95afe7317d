/*
 * Passes each reader's task to waitForTask and returns the finished optional, so fuzz targets can
 * call the coroutines as plain functions.
 */
#include "async_readers.h"

#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/tasks.h"

namespace velto::fuzz {

std::optional<QByteArray> restoreNow(const QString& text, const QString& password) {
    return waitForTask(VeltoE2e::restore(text, password));
}

std::optional<QByteArray> openFileNow(const QByteArray& bytes, const QString& key) {
    return waitForTask(VeltoE2e::openFile(bytes, key));
}

}  // namespace velto::fuzz
