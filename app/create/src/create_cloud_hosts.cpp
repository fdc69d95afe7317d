/*
 * Passes questions and messages to the page registered last, and remembers what was asked, told
 * and shown per key.
 */
#include "create/src/create_cloud_hosts.h"

#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

void CreateCloudHosts::ask(const QString& id, const QObject* owner) {
    if (hosts_.empty() || asking_.contains(id)) return;
    // Marked before the task starts, so a second call for the draft finds it already being asked.
    asking_.insert(id);
    startTask(QStringLiteral("create cloud"), askHost(hosts_.back(), id, owner));
}

// The draft can be asked about again once the page has dealt with it, however that ended.
QCoro::Task<> CreateCloudHosts::askHost(CreateCloudHost* host, QString id, const QObject* owner) {
    auto asked = attempt([&] { return guarded(owner, host->onConflict(id)); });
    // The failure is held back until the mark is gone; otherwise this draft could never be asked
    // about again.
    const std::exception_ptr failure = (co_await asked).failure();
    asking_.remove(id);
    if (failure) std::rethrow_exception(failure);
}

void CreateCloudHosts::tell(const QString& key, const QString& words, bool drafts) {
    const auto told = told_.constFind(key);
    // Only the last words count: A, B, A is told three times, A, A once.
    if (told != told_.constEnd() && *told == words) return;
    told_.insert(key, words);
    if (!hosts_.empty()) hosts_.back()->onTell(words, drafts);
}

std::optional<CreateCloudState> CreateCloudHosts::state(const QString& key) const {
    const auto stored = states_.constFind(key);
    if (stored == states_.constEnd()) return std::nullopt;
    return *stored;
}

void CreateCloudHosts::clear() {
    states_.clear();
    told_.clear();
}

}  // namespace velto
