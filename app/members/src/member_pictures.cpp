/*
 * Remembers each member's picture answer with the time it was checked, and refreshes it on demand.
 * A call to of() returns a fresh answer at once; otherwise it joins or starts one load, which
 * tries the member's file or no-picture mark, then the service, and records the result in memory,
 * file and mark. Coroutines may resume after the object is gone or after clear(), so they recheck
 * a QPointer and the generation before they store anything. Two separate turn queues limit file
 * reads and fetches. News of a changed picture makes the old answer stale and goes through of()
 * again.
 */
#include "members/src/member_pictures.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/member_picture_news.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>

namespace velto {

const QString MemberPictures::kNoPictureMarks = QStringLiteral("velto_profile.member_pictures.none");

namespace {

constexpr qint64 kMicrosPerSecond = 1000000;

qint64 ageSeconds(Timestamp since) { return (Clock::nowUtc().micros() - since.micros()) / kMicrosPerSecond; }

bool sameAnswer(const PictureBytes& a, const PictureBytes& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

}  // namespace

MemberPictures::MemberPictures(VeltoAccount& account, Preferences& prefs, MemberPictureFiles files)
    : account_(account), prefs_(prefs), files_(std::move(files)) {}

MemberPictures::~MemberPictures() = default;

MemberPictures& MemberPictures::instance() {
    static MemberPictures* shared = [] {
        auto* pictures = new MemberPictures(VeltoAccount::instance(), Preferences::instance());
        // Connected inside the static's initialiser, so the news is hooked up exactly once.
        QObject::connect(&MemberPictureNews::instance(), &MemberPictureNews::changed, pictures, &MemberPictures::take);
        return pictures;
    }();
    return *shared;
}

PictureBytes MemberPictures::now(qint64 userId) const { return pictures_.value(userId); }

// False for a stale answer, although now() still returns it for drawing.
bool MemberPictures::known(qint64 userId) const { return pictures_.contains(userId) && fresh(userId); }

bool MemberPictures::fresh(qint64 userId) const {
    const auto checked = checkedAt_.constFind(userId);
    if (checked == checkedAt_.constEnd()) return false;
    const bool hasPicture = pictures_.value(userId).has_value();
    // The limit depends on the answer: at 700 s a picture is stale (limit 600 s), while "no
    // picture" stays fresh for a day.
    const auto limit = hasPicture ? kFreshWithPicture : kFreshWithout;
    return ageSeconds(*checked) < limit.count();
}

// ---- Reading

QCoro::Task<PictureBytes> MemberPictures::of(qint64 userId) {
    if (known(userId)) co_return now(userId);
    PendingLoad pending = loads_.value(userId);
    if (!pending) {
        pending = std::make_shared<Completion<PictureBytes>>();
        // Entered before the load starts, so later callers find it and a load that ends at once
        // has its entry to remove.
        loads_.insert(userId, pending);
        startTask(QStringLiteral("member picture"), runLoad(userId, pending));
    }
    auto waiting = pending->wait();
    co_return co_await waiting;
}

QCoro::Task<> MemberPictures::runLoad(qint64 userId, PendingLoad pending) {
    QPointer<MemberPictures> self(this);
    auto loading = load(userId);
    const PictureBytes answer = co_await loading;
    // After a clear() the entry may belong to a newer load, so it is removed only if it is still
    // this one. It goes before the waiters are told, so that one asking again does not join a
    // finished load.
    if (self && loads_.value(userId) == pending) loads_.remove(userId);
    // Completed even when the object is gone, or the waiters would hang.
    pending->complete(answer);
}

QCoro::Task<PictureBytes> MemberPictures::load(qint64 userId) {
    if (userId < 1) co_return std::nullopt;
    QPointer<MemberPictures> self(this);
    // Compared after each wait; a difference means clear() ran meanwhile and the result must be
    // dropped.
    const quint64 generation = generation_;
    if (!pictures_.contains(userId)) {
        co_await restore(userId);
        if (!self || generation != generation_) co_return std::nullopt;
    }
    // The restored answer may be fresh enough to spare the fetch. When signed out, the old answer
    // has to do.
    if (fresh(userId) || !account_.signedIn()) co_return now(userId);

    co_await fetches_.take();
    if (!self) co_return std::nullopt;
    if (generation != generation_) {
        // The turn was already granted, so it must be given back before leaving, or one of the
        // four would be lost for good.
        fetches_.end();
        co_return std::nullopt;
    }
    auto fetching = fetch(userId);
    const std::optional<PictureBytes> answer = co_await fetching;  // never fails
    if (!self) co_return std::nullopt;
    fetches_.end();
    if (generation != generation_) co_return std::nullopt;
    // Any failure but "no picture" keeps the old answer and its age, so the next ask tries again.
    if (!answer) co_return now(userId);
    record(userId, *answer);
    co_return *answer;
}

// The service's answer: bytes, or none for no picture; nothing at all when the fetch failed.
QCoro::Task<std::optional<PictureBytes>> MemberPictures::fetch(qint64 userId) {
    if (!account_.signedIn()) co_return std::nullopt;
    // Held as a local, since the account may change while the request runs.
    const QString token = account_.account()->deviceToken;
    try {
        auto fetching = account_.api().getRaw(QStringLiteral("/api/users/%1/picture").arg(userId), token);
        const HttpAnswer got = co_await fetching;
        // An empty body means no picture, just like a 404; other failures fall through to the
        // outer none at the end.
        co_return got.body.isEmpty() ? PictureBytes() : PictureBytes(got.body);
    } catch (const ApiException& error) {
        if (error.status == 404) co_return PictureBytes();
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

QCoro::Task<> MemberPictures::Turns::take() {
    if (taken < limit) {
        ++taken;
        co_return;
    }
    auto turn = std::make_shared<Completion<void>>();
    waiting.push_back(turn);
    auto waitingForTurn = turn->wait();
    co_await waitingForTurn;  // the ending holder hands its turn over
}

void MemberPictures::Turns::end() {
    if (waiting.empty()) {
        // The count drops only when nobody waits. With limit 4 and a fifth caller queued, end()
        // wakes the fifth and the count stays 4, so a newcomer cannot slip in between.
        --taken;
        return;
    }
    const std::shared_ptr<Completion<void>> next = waiting.front();
    // Taken off the queue before it is woken, so an end() called from the woken coroutine finds
    // the next one.
    waiting.pop_front();
    next->complete();
}

// Ignores the answer's age; a stale picture is returned as it is.
QCoro::Task<PictureBytes> MemberPictures::kept(qint64 userId) {
    if (!pictures_.contains(userId)) {
        QPointer<MemberPictures> self(this);
        co_await restore(userId);
        if (!self) co_return std::nullopt;
    }
    co_return now(userId);
}

QCoro::Task<> MemberPictures::restore(qint64 userId) {
    QPointer<MemberPictures> self(this);
    const quint64 generation = generation_;
    // The read turn is given back before load() asks for a fetch turn, so slow fetches do not hold
    // up file reads.
    co_await reads_.take();
    if (!self) co_return;
    auto reading = files_.read(userId);
    const std::optional<MemberPictureFiles::Read> file = co_await reading;
    if (!self) co_return;
    // Given back before the checks below, so that no early return keeps the turn.
    reads_.end();
    // A fetch that finished during the read wins; a clear() during it drops what it read.
    if (generation != generation_ || pictures_.contains(userId)) co_return;
    if (file) {
        put(userId, file->bytes.isEmpty() ? PictureBytes() : PictureBytes(file->bytes), file->modified);
        co_return;
    }
    const auto mark = marks().constFind(userId);
    // A mark counts when there is no file. The entry keeps the mark's own time, so a restart does
    // not extend its day.
    if (mark != marks().constEnd() && ageSeconds(*mark) < kFreshWithout.count()) put(userId, std::nullopt, *mark);
}

// ---- Recording

void MemberPictures::put(qint64 userId, PictureBytes bytes, Timestamp checkedAt) {
    // Worked out before the table is overwritten. A first answer counts as a change even when it
    // is "no picture"; a recheck with equal bytes just renews the time.
    const bool changed = !pictures_.contains(userId) || !sameAnswer(pictures_.value(userId), bytes);
    pictures_.insert(userId, std::move(bytes));
    checkedAt_.insert(userId, checkedAt);
    if (changed) emit changes(userId);
}

void MemberPictures::record(qint64 userId, PictureBytes bytes) {
    const Timestamp at = Clock::nowUtc();
    // Read before the bytes are moved away.
    const bool none = !bytes.has_value();
    files_.write(userId, bytes.value_or(QByteArray()), at);
    put(userId, std::move(bytes), at);
    setMark(userId, none);
}

QCoro::Task<> MemberPictures::remember(qint64 userId, PictureBytes bytes) {
    if (userId > 0) record(userId, std::move(bytes));
    co_return;
}

void MemberPictures::forget(qint64 userId) {
    checkedAt_.remove(userId);
    if (pictures_.remove(userId)) emit changes(userId);
    setMark(userId, false);
    files_.remove(userId);
}

void MemberPictures::clear() {
    // Raised first, so that loads and restores now suspended see the difference when they resume.
    ++generation_;
    // Collected before the table is emptied; the signals go out last, when receivers asking back
    // find nothing of the old account.
    const QList<qint64> shown = pictures_.keys();
    loads_.clear();  // the next ask fetches anew, not joining a load of the last account
    pictures_.clear();
    checkedAt_.clear();
    announced_.clear();
    marks().clear();
    KeptJson::write(prefs_, kNoPictureMarks, Json::object());
    files_.removeAll();
    for (qint64 userId : shown) emit changes(userId);
}

// ---- No-picture marks

QHash<qint64, Timestamp>& MemberPictures::marks() {
    // Read from the preference once; afterwards the table in memory leads and setMark() writes it
    // back.
    if (marks_) return *marks_;
    marks_.emplace();
    const std::optional<Json> stored = KeptJson::read(prefs_, kNoPictureMarks);
    if (stored && stored->is_object()) {
        for (const auto& [key, value] : stored->items()) {
            bool isId = false;
            const qint64 userId = QString::fromStdString(key).toLongLong(&isId);
            // An entry with a bad key or value is skipped alone; the others still load.
            if (isId && json::isInteger(value)) marks_->insert(userId, Timestamp::fromMillis(value.get<qint64>()));
        }
    }
    return *marks_;
}

void MemberPictures::setMark(qint64 userId, bool noPicture) {
    QHash<qint64, Timestamp>& held = marks();
    // Removing a mark that is not there returns without writing the preference.
    if (noPicture) held.insert(userId, Clock::nowUtc());
    else if (!held.remove(userId)) return;

    Json kept = Json::object();
    for (auto it = held.begin(); it != held.end();) {
        // Each write also drops marks older than a day, which keeps the stored object from growing
        // without end.
        if (ageSeconds(*it) > kFreshWithout.count()) {
            it = held.erase(it);
            continue;
        }
        kept[QString::number(it.key()).toStdString()] = it->millis();
        ++it;
    }
    KeptJson::write(prefs_, kNoPictureMarks, kept);
}

// ---- Picture news

void MemberPictures::take(const MemberPictureChange& change) {
    startTask(QStringLiteral("member picture news"), takeNews(change));
}

// Takes the change by value, because the signal's argument may be gone when the coroutine resumes.
QCoro::Task<> MemberPictures::takeNews(MemberPictureChange change) {
    const qint64 userId = change.userId;
    if (change.fresh) {
        co_await recheck(userId);
        co_return;
    }
    QPointer<MemberPictures> self(this);
    if (!pictures_.contains(userId)) {
        co_await restore(userId);
        if (!self) co_return;
    }
    // A friend whose picture was never asked for waits until an avatar asks.
    if (!pictures_.contains(userId)) co_return;
    if (!change.at) {
        // News without a time cannot be compared with the last check, so it leads to a fetch only
        // for a member who has a picture.
        if (now(userId)) co_await recheck(userId);
        co_return;
    }
    const auto announced = announced_.constFind(userId);
    // The same announced time leads to one recheck, even if that fetch failed; later asks try
    // again anyway.
    if (announced != announced_.constEnd() && *announced == *change.at) co_return;
    const auto checked = checkedAt_.constFind(userId);
    // A change at or before the last check is already covered: checked at 12:00, news of 11:58 is
    // skipped and news of 12:03 is fetched.
    if (checked != checkedAt_.constEnd() && *change.at <= *checked) co_return;
    // Noted before the fetch, so the same news arriving during it is skipped.
    announced_.insert(userId, *change.at);
    co_await recheck(userId);
}

// The old answer stays on screen until the fetch replaces it.
QCoro::Task<> MemberPictures::recheck(qint64 userId) {
    // Dropping just the time makes the answer stale for of() while now() still returns it.
    checkedAt_.remove(userId);
    auto fetching = of(userId);
    co_await fetching;
}

}  // namespace velto
