/*
 * Keeps a conversation as unchanging fields plus a memo of answers worked out from them, both
 * shared by its copies. A change goes through copyWith or withRingtone, which build a new
 * conversation with a fresh memo, so no cached answer has to be cleared. Questions about threads
 * build on each other: threads() gives the shown list, madeThreads() narrows it, and belongsTo()
 * uses that to sort lines between the main line and the threads. Const methods fill the memo
 * without a lock, so for threading all copies of one conversation count as one object.
 */
#include "chat_simple/src/models/conversation.h"

#include "chat_simple/src/models/chat_json.h"

#include <QHash>
#include <QSet>
#include <vector>

namespace velto {

using namespace chatjson;

// Answers worked out once per conversation object; conversations never change, so it never
// goes stale. The empty text stands for the main line.
struct Conversation::Memo {
    // Read for every chat on every rebuild of the chats list, so it sits first and is set at once.
    Timestamp latestAt;
    size_t keyHash = 0;
    std::optional<QList<ChatThread>> threads;
    std::optional<QSet<QString>> madeIds;
    // Points into the lines of the same Held, so an entry lives as long as they do; a stored null
    // means the search was done and found nothing.
    QHash<QString, const ChatLine*> latest;
    QHash<QString, int> unseenBy;
    // Optional, because 0 is a valid answer and must differ from "not counted yet".
    std::optional<int> unseen;
    std::optional<QList<ChatThread>> madeThreads;
    // The places of the lines that carry a live location, oldest first: the live look-ups of a
    // long chat read these instead of every line.
    std::optional<std::vector<qsizetype>> liveLines;
};

// The fields and their answers in one allocation, shared by every copy of a conversation.
struct Conversation::Held {
    Memo memo;
    ConversationFields fields;
};

namespace {

// Left out of the JSON when written and filled in when read, so changing it would change what
// stored conversations without the value mean.
constexpr qint64 defaultDisappearHours = 48;

QString mainKey(const std::optional<QString>& threadId) { return threadId.value_or(QString()); }

// The ids that threads() decides on by itself, so a stored thread with one of them is not listed
// twice. "other-devices" is not among them and shows only when stored.
bool isBuiltInListed(const QString& id) {
    return id == ChatThread::disappearing || id == ChatThread::system || id == ChatThread::veltoLocate ||
           id == ChatThread::accountSecurity;
}

// Drops only the two threads that threads() adds without looking at the lines; stored locate and
// security threads stay in the fields.
QList<ChatThread> withoutBuiltIns(const QList<ChatThread>& threads) {
    QList<ChatThread> kept;
    for (const ChatThread& thread : threads) {
        if (thread.id != ChatThread::disappearing && thread.id != ChatThread::system) kept.append(thread);
    }
    return kept;
}

QMap<qint64, QString> readMemberNames(const Json& value) {
    QMap<qint64, QString> names;
    const Json* object = json::member(value, "memberNames");
    if (!object || !object->is_object()) return names;
    for (auto it = object->begin(); it != object->end(); ++it) {
        bool ok = false;
        const qint64 id = QString::fromStdString(it.key()).toLongLong(&ok);
        // JSON keys are text, so "12" becomes member 12; a key that is no number or a name that is
        // no text skips just that member.
        if (ok && it.value().is_string()) names.insert(id, json::toText(it.value()));
    }
    return names;
}

// Entries that do not read are dropped one by one and the others keep their order, so one bad
// entry does not lose the list.
template <typename Record>
QList<Record> readList(const Json& value, std::string_view key) {
    QList<Record> result;
    const Json* list = json::member(value, key);
    if (!list || !list->is_array()) return result;
    for (const Json& entry : *list) {
        if (auto record = Record::fromJson(entry)) result.append(std::move(*record));
    }
    return result;
}

ChatLines readLines(const Json& value) {
    const Json* list = json::member(value, "lines");
    if (!list || !list->is_array()) return {};
    ChatLines::Builder lines;
    for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        if (auto line = ChatLine::fromJson(entry)) lines.add(std::move(*line));
    }
    return lines.finish();
}

}  // namespace

Conversation::Conversation(ConversationFields fields) {
    auto held = std::make_shared<Held>(Held{{}, std::move(fields)});
    // Takes the time of the last line without searching, so lines have to come oldest first. An
    // empty conversation keeps the default Timestamp.
    if (!held->fields.lines.empty()) held->memo.latestAt = held->fields.lines.back().at;
    held->memo.keyHash = keyHashOf(held->fields.key);
    // Both pointers share ownership of the whole Held while pointing at one part of it, so either
    // one keeps the fields and the memo alive.
    f_ = std::shared_ptr<const ConversationFields>(held, &held->fields);
    memo_ = std::shared_ptr<Memo>(held, &held->memo);
}

Timestamp Conversation::latestAt() const { return memo_->latestAt; }

size_t Conversation::keyHash() const { return memo_->keyHash; }

// The fixed seed makes a hash worked out from a bare key comparable with the stored keyHash().
// Different keys can share a hash, so a match still needs the keys compared.
size_t Conversation::keyHashOf(const QString& key) { return qHash(key, size_t(0)); }

bool Conversation::isUnseen(const ChatLine& line) {
    if (line.fromMe || line.notice || line.readAt) return false;
    // A call that was answered needs no attention, so among calls only missed ones go on to the
    // last test.
    if (line.call && !line.call->missed()) return false;
    // A line without a server id counts only by the first letter of its own id: "m15" and "b2" do,
    // "x15" does not.
    return line.serverId >= 1 || line.id.startsWith(QLatin1Char('m')) || line.id.startsWith(QLatin1Char('b'));
}

Json Conversation::toJson() const {
    Json out = Json::object();
    putText(out, "key", f_->key);
    putText(out, "name", f_->name);
    if (f_->userId > 0) out["userId"] = f_->userId;
    putFlagIf(out, "muted", f_->muted);
    if (f_->autoDelayMinutes > 0) out["autoDelayMinutes"] = f_->autoDelayMinutes;
    putFlagIf(out, "askCallLength", f_->askCallLength);
    putFlagIf(out, "noMessages", f_->noMessages);
    putFlagIf(out, "noCalls", f_->noCalls);
    putFlagIf(out, "noPings", f_->noPings);
    putDate(out, "noMessagesUntil", f_->refusalEnds.messages);
    putDate(out, "noCallsUntil", f_->refusalEnds.calls);
    putDate(out, "noPingsUntil", f_->refusalEnds.pings);
    // 24 is written, 48 is not, and fromJson puts 48 back.
    if (f_->disappearHours != defaultDisappearHours) out["disappearHours"] = f_->disappearHours;
    putOptionalText(out, "ringtone", f_->ringtone);
    putOptionalText(out, "ringtoneName", f_->ringtoneName);
    putOptionalText(out, "callRingtone", f_->callRingtone);
    putOptionalText(out, "callRingtoneName", f_->callRingtoneName);
    putOptionalText(out, "videoRingtone", f_->videoRingtone);
    putOptionalText(out, "videoRingtoneName", f_->videoRingtoneName);
    if (f_->historyBefore > 0) out["historyBefore"] = f_->historyBefore;
    putFlagIf(out, "historyDone", f_->historyDone);
    // Group fields are written for groups only, so a group status set on a direct chat does not
    // survive storing.
    if (f_->groupId > 0) {
        out["groupId"] = f_->groupId;
        putText(out, "groupStatus", f_->groupStatus);
        putText(out, "groupRole", f_->groupRole);
        // "open" is what fromJson assumes when the kind is missing, so the two have to change
        // together.
        if (f_->groupKind != QLatin1String("open")) putText(out, "groupKind", f_->groupKind);
        out["memberCount"] = f_->memberCount;
        putOptionalText(out, "pictureHash", f_->pictureHash);
        if (!f_->memberNames.isEmpty()) {
            Json names = Json::object();
            for (auto it = f_->memberNames.begin(); it != f_->memberNames.end(); ++it) {
                names[QString::number(it.key()).toStdString()] = json::fromText(it.value());
            }
            out["memberNames"] = std::move(names);
        }
    }
    if (!f_->threads.isEmpty()) {
        Json list = Json::array();
        for (const ChatThread& thread : f_->threads) list.push_back(thread.toJson());
        out["threads"] = std::move(list);
    }
    Json lines = Json::array();
    // Reserves room for every line at once, which saves a long chat from moving its array again
    // and again as it grows.
    lines.get_ref<Json::array_t&>().reserve(size_t(f_->lines.size()));
    for (const ChatLine& line : f_->lines) lines.push_back(line.toJson());
    out["lines"] = std::move(lines);
    return out;
}

std::optional<Conversation> Conversation::fromJson(const Json& value) {
    ConversationFields f;
    f.key = json::text(value, "key");
    // The key is the only required field; the others fall back to a default or stay unset.
    if (f.key.isEmpty()) return std::nullopt;
    f.name = json::text(value, "name");
    f.userId = json::integerOr(value, "userId");
    f.muted = json::flag(value, "muted");
    f.autoDelayMinutes = json::integerOr(value, "autoDelayMinutes");
    f.askCallLength = json::flag(value, "askCallLength");
    f.noMessages = json::flag(value, "noMessages");
    f.noCalls = json::flag(value, "noCalls");
    f.noPings = json::flag(value, "noPings");
    f.refusalEnds = {serverDate(value, "noMessagesUntil"), serverDate(value, "noCallsUntil"),
                     serverDate(value, "noPingsUntil")};
    const qint64 hours = json::integerOr(value, "disappearHours", defaultDisappearHours);
    // 0 and negative hours read as 48, so a loaded conversation has at least 1 hour.
    f.disappearHours = hours < 1 ? defaultDisappearHours : hours;
    f.ringtone = json::optionalText(value, "ringtone");
    f.ringtoneName = json::optionalText(value, "ringtoneName");
    f.callRingtone = json::optionalText(value, "callRingtone");
    f.callRingtoneName = json::optionalText(value, "callRingtoneName");
    f.videoRingtone = json::optionalText(value, "videoRingtone");
    f.videoRingtoneName = json::optionalText(value, "videoRingtoneName");
    f.historyBefore = json::integerOr(value, "historyBefore");
    f.historyDone = json::flag(value, "historyDone");
    f.groupId = json::integerOr(value, "groupId");
    f.groupStatus = json::text(value, "groupStatus", QStringLiteral("member"));
    // Any role other than "admin", a missing one included, reads as "member", so an unknown role
    // never grants more.
    f.groupRole = json::text(value, "groupRole") == QLatin1String("admin") ? QStringLiteral("admin")
                                                                           : QStringLiteral("member");
    f.groupKind = json::text(value, "groupKind", QStringLiteral("open"));
    f.memberCount = json::integerOr(value, "memberCount");
    f.pictureHash = json::optionalText(value, "pictureHash");
    f.memberNames = readMemberNames(value);
    f.threads = readList<ChatThread>(value, "threads");
    f.lines = readLines(value);
    return Conversation(std::move(f));
}

// Starts from a copy of the fields and replaces only what the changes set. Ringtones are not among
// them; the message ringtone goes through withRingtone.
Conversation Conversation::copyWith(const ConversationChanges& c) const {
    ConversationFields f = *f_;
    if (c.autoDelayMinutes) f.autoDelayMinutes = *c.autoDelayMinutes;
    if (c.disappearHours) f.disappearHours = *c.disappearHours;
    if (c.groupKind) f.groupKind = *c.groupKind;
    if (c.groupRole) f.groupRole = *c.groupRole;
    if (c.groupStatus) f.groupStatus = *c.groupStatus;
    if (c.historyBefore) f.historyBefore = *c.historyBefore;
    if (c.historyDone) f.historyDone = *c.historyDone;
    if (c.lines) f.lines = *c.lines;
    if (c.memberCount) f.memberCount = *c.memberCount;
    if (c.memberNames) f.memberNames = *c.memberNames;
    if (c.muted) f.muted = *c.muted;
    if (c.name) f.name = *c.name;
    if (c.noCalls) f.noCalls = *c.noCalls;
    if (c.noMessages) f.noMessages = *c.noMessages;
    if (c.noPings) f.noPings = *c.noPings;
    if (c.pictureHash) f.pictureHash = *c.pictureHash;
    if (c.refusalEnds) f.refusalEnds = *c.refusalEnds;
    // The filter also runs when the threads did not change, so stored copies of the two built-in
    // threads vanish at the first change of any kind.
    f.threads = withoutBuiltIns(c.threads ? *c.threads : f_->threads);
    return Conversation(std::move(f));
}

Conversation Conversation::withRingtone(const std::optional<QString>& ringtone,
                                        const std::optional<QString>& name) const {
    ConversationFields f = *f_;
    f.ringtone = ringtone;
    // A name without a ringtone is not kept: clearing the ringtone clears its name.
    f.ringtoneName = ringtone ? name : std::nullopt;
    return Conversation(std::move(f));
}

qint64 Conversation::circleId() const {
    if (!isCircle()) return 0;
    bool ok = false;
    // The id is the number after the first 7 characters of the key; a rest that does not read
    // gives 0, the same answer as for a conversation that is no circle.
    const qint64 id = f_->key.mid(7).toLongLong(&ok);
    return ok ? id : 0;
}

// The type of the answer tells the two kinds of chat apart: a direct chat gives the user id as a
// number, group 12 gives the text "group:12".
std::variant<qint64, QString> Conversation::to() const {
    if (f_->groupId < 1) return f_->userId;
    return QStringLiteral("group:") + QString::number(f_->groupId);
}

// Lists the built-in threads first and the stored ones after them in their own order. The
// reference points into the memo, so it holds only while some copy of this conversation lives.
const QList<ChatThread>& Conversation::threads() const {
    Memo& m = *memo_;
    if (m.threads) return *m.threads;
    QList<ChatThread> shown;
    if (!isSelf() && f_->groupId < 1 && !isHere()) shown.append({ChatThread::disappearing, QStringLiteral("Disappearing")});
    if (isSelf()) {
        shown.append({ChatThread::system, QStringLiteral("System Messages")});
        bool locate = false;
        bool security = false;
        // Locate and security threads are listed once at least one line is in them; the walk stops
        // when both are found.
        for (const ChatLine& line : f_->lines) {
            locate = locate || line.threads.contains(ChatThread::veltoLocate);
            security = security || line.threads.contains(ChatThread::accountSecurity);
            if (locate && security) break;
        }
        if (locate) shown.append({ChatThread::veltoLocate, QStringLiteral("Velto Locate")});
        if (security) shown.append({ChatThread::accountSecurity, QStringLiteral("Account Security")});
    }
    for (const ChatThread& thread : f_->threads) {
        if (!isBuiltInListed(thread.id)) shown.append(thread);
    }
    m.threads = std::move(shown);
    return *m.threads;
}

// The threads that take their lines out of the main line. Locate and security threads count when
// they are shown, while disappearing, system and device threads do not.
QList<ChatThread> Conversation::madeThreads() const {
    Memo& m = *memo_;
    if (m.madeThreads) return *m.madeThreads;
    QList<ChatThread> made;
    for (const ChatThread& thread : threads()) {
        if (thread.id == ChatThread::disappearing || thread.id == ChatThread::system ||
            ChatThread::betweenDevices(thread.id)) {
            continue;
        }
        made.append(thread);
    }
    m.madeThreads = made;
    return made;
}

std::optional<ChatThread> Conversation::threadById(const QString& id) const {
    for (const ChatThread& thread : threads()) {
        if (thread.id == id) return thread;
    }
    return std::nullopt;
}

// Asked for line after line, so the thread ids are kept as a set. One matching id is enough.
bool Conversation::inMadeThread(const ChatLine& line) const {
    if (line.threads.isEmpty()) return false;
    Memo& m = *memo_;
    if (!m.madeIds) {
        QSet<QString> ids;
        for (const ChatThread& thread : madeThreads()) ids.insert(thread.id);
        m.madeIds = std::move(ids);
    }
    for (const QString& id : line.threads) {
        if (m.madeIds->contains(id)) return true;
    }
    return false;
}

// A line in "disappearing" alone belongs to that thread and to the main line, a line in a made
// thread "t1" only to "t1", and a line whose thread is no longer listed returns to the main line.
bool Conversation::belongsTo(const ChatLine& line, const std::optional<QString>& threadId) const {
    return threadId ? line.threads.contains(*threadId) : !inMadeThread(line);
}

std::vector<ChatLine> Conversation::linesIn(const QString& threadId) const { return linesOf(threadId); }

// Returns copies of the lines, worked out anew at each call, unlike the remembered answers below.
std::vector<ChatLine> Conversation::linesOf(const std::optional<QString>& threadId) const {
    std::vector<ChatLine> result;
    for (const ChatLine& line : f_->lines) {
        if (belongsTo(line, threadId)) result.push_back(line);
    }
    return result;
}

const ChatLine* Conversation::latestOf(const std::optional<QString>& threadId) const {
    Memo& m = *memo_;
    // The main line is stored under the empty text, so a thread id passed here must not be empty;
    // ChatThread::fromJson refuses such ids.
    const QString key = mainKey(threadId);
    if (auto found = m.latest.constFind(key); found != m.latest.cend()) return *found;
    const ChatLine* latest = nullptr;
    // Walks from the newest line back, so the first match is the latest and recent chats end the
    // search early.
    for (qsizetype i = f_->lines.size() - 1; i >= 0; --i) {
        if (belongsTo(f_->lines[i], threadId)) {
            latest = &f_->lines[i];
            break;
        }
    }
    m.latest.insert(key, latest);
    return latest;
}

int Conversation::unseen() const {
    Memo& m = *memo_;
    if (m.unseen) return *m.unseen;
    int count = 0;
    for (const ChatLine& line : f_->lines) {
        // In the member's own chat only lines of the other-devices thread can be unseen.
        if (isSelf() && !line.threads.contains(ChatThread::otherDevices)) continue;
        if (isUnseen(line)) ++count;
    }
    m.unseen = count;
    return count;
}

int Conversation::unseenOf(const std::optional<QString>& threadId) const {
    // The own chat shows its whole count on the main line and 0 on each thread, so the count does
    // not appear twice.
    if (isSelf()) return threadId ? 0 : unseen();
    Memo& m = *memo_;
    const QString key = mainKey(threadId);
    if (auto found = m.unseenBy.constFind(key); found != m.unseenBy.cend()) return *found;
    int count = 0;
    for (const ChatLine& line : f_->lines) {
        // A line in two threads counts in both, so the counts of the threads can add up to more
        // than unseen().
        if (belongsTo(line, threadId) && isUnseen(line)) ++count;
    }
    m.unseenBy.insert(key, count);
    return count;
}

// Finds the newest live location of one side that still runs at the given time; groups have none.
// The memo keeps only where such lines are, because whether one has ended depends on the time
// asked about.
const ChatLine* Conversation::liveLocationOf(bool mine, Timestamp at) const {
    if (f_->groupId >= 1) return nullptr;
    Memo& m = *memo_;
    if (!m.liveLines) {
        m.liveLines.emplace();
        for (qsizetype i = 0; i < f_->lines.size(); ++i) {
            const ChatLine& line = f_->lines[i];
            if (line.location && line.location->live && line.location->liveUntil) m.liveLines->push_back(i);
        }
    }
    for (auto i = m.liveLines->rbegin(); i != m.liveLines->rend(); ++i) {
        const ChatLine& line = f_->lines[*i];
        // The location and its end can be read unchecked, since only lines with both entered the
        // list. The end itself is excluded: a location live until 10:00 is over at 10:00.
        if (line.fromMe == mine && *line.location->liveUntil > at) return &line;
    }
    return nullptr;
}

const ChatLine* Conversation::theirLiveLocation(Timestamp at) const { return liveLocationOf(false, at); }
const ChatLine* Conversation::myLiveLocation(Timestamp now) const { return liveLocationOf(true, now); }

}  // namespace velto
