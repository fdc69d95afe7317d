/*
 * Holds the signed-in account's blocks in a map, with a copy in one preference entry that names
 * its account. When the account changes, the map is emptied and load() fills it, first from the
 * stored entry and then from the service. Blocks and unblocks made here raise an edit counter,
 * which load() compares after its wait so that an outdated list is dropped. Changes to the blocks
 * end in changeStep(), which plans the end timer, tells the listeners and stores.
 */
#include "account/src/services/blocked_members.h"

#include "account/src/services/account_password.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/server_time.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"


namespace velto {

const QString BlockedMembers::kPreference = QStringLiteral("velto_account.blocked_members");

namespace {

// A block without an end never runs out; an end equal to `now` already counts as over.
bool endsAfter(const std::optional<Timestamp>& end, Timestamp now) { return !end || *end > now; }

}  // namespace

BlockedMembers::BlockedMembers(Preferences& prefs) : prefs_(prefs) {}

BlockedMembers& BlockedMembers::instance() {
    static BlockedMembers* shared = new BlockedMembers(Preferences::instance());
    return *shared;
}

void BlockedMembers::watch(VeltoAccount& account) {
    if (account_) return;
    account_ = &account;
    connect(account_, &VeltoAccount::changed, this, &BlockedMembers::accountChanged);
    // Called directly as well, because an account that signed in before the connection was made
    // would send no signal for it.
    accountChanged();
}

// 0 stands for signed out.
qint64 BlockedMembers::signedInId() const {
    return account_ && account_->account() ? account_->account()->userId : 0;
}

QString BlockedMembers::token() const {
    return account_ && account_->account() ? account_->account()->deviceToken : QString();
}

void BlockedMembers::accountChanged() {
    const qint64 id = signedInId();
    // The account's signal can come without a change of member; the held blocks then stay as they
    // are.
    if (id == accountId_) return;
    accountId_ = id;
    // Only memory is emptied. The stored entry stays, so the same member signing in again can
    // still read it unless another account has stored its own over it.
    blocks_.clear();
    // With the map empty this only cancels the old account's timer.
    planEnd();
    emit changed();
    if (id > 0) startTask(QStringLiteral("blocked members"), load());
}

BlockedMembers::Blocks BlockedMembers::readStored(qint64 userId) const {
    const QString text = prefs_.getText(kPreference).value_or(QStringLiteral("{}"));
    const std::optional<Json> value = json::parse(text.toUtf8());
    // The entry belongs to one account. Another account's id, or the -1 used when none is given,
    // differs from the positive id load() asks for, so nothing is taken over.
    if (!value || !value->is_object() || json::integerOr(*value, "account", -1) != userId) return {};
    const Json* stored = json::member(*value, "blocks");
    if (!stored || !stored->is_object()) return {};
    Blocks blocks;
    for (const auto& [name, end] : stored->items()) {
        bool ok = false;
        const qint64 id = QString::fromStdString(name).toLongLong(&ok);
        if (ok) blocks.insert(id, serverTime(end));
    }
    return blocks;
}

QCoro::Task<> BlockedMembers::load() {
    const qint64 id = signedInId();
    if (id <= 0) co_return;
    // Stored blocks only fill an empty map; a later load must not put older stored ones over those
    // held.
    if (blocks_.isEmpty()) {
        Blocks stored = readStored(id);
        if (!stored.isEmpty()) {
            blocks_ = std::move(stored);
            // These blocks were just read from the preference, so they are not written back.
            changeStep(false);
        }
    }
    const QString current = token();
    if (current.isEmpty()) co_return;
    const quint64 editsBefore = edits_;
    try {
        ApiClient::GetOptions options;
        options.token = current;
        auto reading = guarded(this, account_->api().get(QStringLiteral("/api/blocks"), options));
        const Json answer = co_await reading;
        // The member may have signed out or switched during the wait; this answer would then
        // belong to the earlier account.
        if (signedInId() != id) co_return;
        // A block or unblock made here while the list was asked is newer than the list.
        if (edits_ != editsBefore) co_return;
        Blocks fresh;
        const Json* list = json::member(answer, "blocks");
        if (list && list->is_array()) {
            for (const Json& item : *list) {
                if (!item.is_object()) continue;
                const std::optional<qint64> member = ApiClient::asInt(json::member(item, "userId"));
                if (!member) continue;
                const Json* end = json::member(item, "until");
                fresh.insert(*member, end ? serverTime(*end) : std::nullopt);
            }
        }
        // An unchanged list causes neither a signal nor a write.
        if (fresh == blocks_) co_return;
        blocks_ = std::move(fresh);
        changeStep();
    } catch (const std::exception& error) {
        // After a failure the blocks held so far stay in use.
        debugLine(QStringLiteral("blocked members: ") + QString::fromUtf8(error.what()));
    }
}

QList<qint64> BlockedMembers::blocked() const {
    const Timestamp now = Clock::nowUtc();
    QList<qint64> ids;
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
        // Ended blocks can remain in the map until endDue() removes them, so they are filtered
        // here. The ids come in ascending order, the order of the map.
        if (endsAfter(it.value(), now)) ids.append(it.key());
    }
    return ids;
}

// Answers from the end itself, so a block is over at once, before the end timer tidies up.
bool BlockedMembers::isBlocked(qint64 userId) const {
    const auto it = blocks_.constFind(userId);
    return it != blocks_.constEnd() && endsAfter(*it, Clock::nowUtc());
}

// None has two meanings here: the member is not blocked, or is blocked without an end. Ask
// isBlocked() to tell them apart.
std::optional<Timestamp> BlockedMembers::until(qint64 userId) const {
    return isBlocked(userId) ? blocks_.value(userId) : std::nullopt;
}

// Needs watch() to have been called, as the account is used directly. For a timed block the end
// comes from the service's answer, not from this device's clock.
QCoro::Task<std::optional<Timestamp>> BlockedMembers::block(qint64 userId, std::optional<int> untilHours) {
    Json body{{"user", userId}};
    if (untilHours) body["untilHours"] = *untilHours;
    ApiClient::PostOptions options;
    options.token = token();
    auto blocking = guarded(this, account_->api().post(QStringLiteral("/api/blocks"), body, options));
    const Json answer = co_await blocking;
    std::optional<Timestamp> end;
    if (untilHours) {
        const Json* until = json::member(answer, "until");
        if (until) end = serverTime(*until);
    }
    remember(userId, end);
    co_return end;
}

QCoro::Task<> BlockedMembers::unblock(qint64 userId) {
    auto unblocking =
        guarded(this, account_->api().sendEmpty(QStringLiteral("DELETE"), QStringLiteral("/api/blocks/%1").arg(userId), token()));
    co_await unblocking;
    // Counted even if the member was not in the map, so that a list requested before the unblock
    // cannot bring the block back.
    ++edits_;
    blocks_.remove(userId);
    changeStep();
}

void BlockedMembers::remember(qint64 userId, std::optional<Timestamp> end) {
    if (userId <= 0) return;
    const auto it = blocks_.constFind(userId);
    // The same block with the same end is no edit: it raises no signal and does not make a running
    // load() drop its list.
    if (it != blocks_.constEnd() && *it == end) return;
    ++edits_;
    blocks_.insert(userId, end);
    changeStep();
}

void BlockedMembers::changeStep(bool storing) {
    planEnd();
    emit changed();
    if (storing) store();
}

// Replaces the whole entry. Ends are written as UTC text and a missing end as null, so an endless
// block of member 42 by account 7 gives {"account":7,"blocks":{"42":null}}.
void BlockedMembers::store() {
    Json blocks = Json::object();
    for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
        blocks[std::to_string(it.key())] =
            it.value() ? Json(account_json::utcText(it.value()->toUtc()).toStdString()) : Json();
    }
    const Json value{{"account", signedInId()}, {"blocks", blocks}};
    prefs_.setText(kPreference, QString::fromUtf8(json::dump(value)));
}

// One timer serves all blocks: it waits for the earliest end still ahead, and endDue() plans the
// next. Ends already past get no timer.
void BlockedMembers::planEnd() {
    endTimer_.cancel();
    const Timestamp now = Clock::nowUtc();
    std::optional<Timestamp> earliest;
    for (const auto& end : blocks_) {
        if (end && *end > now && (!earliest || *end < *earliest)) earliest = end;
    }
    if (!earliest) return;
    // A second past the end, so the end itself has surely passed when the timer runs.
    const auto wait = std::chrono::milliseconds((earliest->micros() - now.micros() + 999) / 1000) + std::chrono::seconds(1);
    // The wait is rounded up to whole milliseconds: an end 1,500 microseconds away gives (1500 +
    // 999) / 1000 = 2 ms, so the timer runs after 1,002 ms.
    endTimer_ = Timer::singleShot(wait, [this] { endDue(); }, this);
}

void BlockedMembers::endDue() {
    const Timestamp now = Clock::nowUtc();
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        // erase() returns the following entry, which is why the loop header does not advance by
        // itself.
        it = endsAfter(it.value(), now) ? std::next(it) : blocks_.erase(it);
    }
    changeStep();
}

}  // namespace velto
