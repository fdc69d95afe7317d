/*
 * Keeps one account's drafts in memory, in a preference document and on the service. An edit goes
 * through put or drop, which update the draft list together with the two id queues; afterChange
 * then writes the document and restarts the timer that leads to a sync. A sync run sends
 * deletions, then uploads, then fetches the service's list and merges it into whatever is not
 * queued. load has to come first, because userId_ names the document and a sync does nothing while
 * it is 0.
 */
#include "chat_simple/src/synced/chat_drafts.h"

#include "api_client/src/server_time.h"
#include "chat_simple/src/models/chat_json.h"
#include "chat_simple/src/server/message_keys.h"
#include "chat_simple/src/server/path_segment.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QRandomGenerator>
#include <algorithm>

namespace velto {

namespace {

const QString documentPrefix = QStringLiteral("velto.chat.drafts.v1.");
// The dot after "draft" keeps this prefix from matching the new document's key, which has an "s"
// there, so the scan for old drafts in loadHere can't pick up and remove the document.
const QString oldDraftPrefix = QStringLiteral("velto.chat.draft.");

// The time in base 36 followed by five random characters, so two drafts put aside in the same
// millisecond still get different ids.
QString savedId() {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString id = QStringLiteral("d-") + QString::number(Clock::nowUtc().millis(), 36) + u'-';
    for (int i = 0; i < 5; ++i) id.append(QChar(digits[QRandomGenerator::system()->bounded(36)]));
    return id;
}

void addOnce(QStringList& list, const QString& id) {
    if (!list.contains(id)) list.append(id);
}

Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts) list.push_back(text.toStdString());
    return list;
}

}  // namespace

// The text is plain here, as keep needs it. upload replaces "text" with the sealed form and takes
// out this device's "updatedAt" before sending.
Json ChatDraft::toJson() const {
    return Json{{"id", id.toStdString()},
                {"conversation", conversation.toStdString()},
                {"text", text.toStdString()},
                {"secure", secure},
                {"current", current},
                {"updatedAt", chatjson::isoUtc(updatedAt).toStdString()}};
}

// Reads both the device's document and the service's answers, so plain and sealed texts alike pass
// through keys.open. A missing or unreadable "updatedAt" does not reject the draft; it becomes a
// default Timestamp.
std::optional<ChatDraft> ChatDraft::fromJson(const Json& value, const MessageKeys& keys) {
    const Json* id = json::member(value, "id");
    const Json* conversation = json::member(value, "conversation");
    const Json* text = json::member(value, "text");
    if (!id || !id->is_string() || !conversation || !conversation->is_string() || !text || !text->is_string())
        return std::nullopt;
    const auto at = parseIsoTime(json::text(value, "updatedAt"));
    return ChatDraft{.id = json::toText(*id),
                     .conversation = json::toText(*conversation),
                     .text = keys.open(json::toText(*text)),
                     .secure = json::flag(value, "secure"),
                     .current = json::flag(value, "current"),
                     .updatedAt = at.value_or(Timestamp())};
}

ChatDrafts::ChatDrafts(Preferences& prefs, ApiClient& api, MessageKeys& keys, std::function<DraftsAccount()> account,
                       QObject* parent)
    : QObject(parent), prefs_(prefs), api_(api), keys_(keys), account_(std::move(account)) {}

// The id depends on the chat key alone, so the member's devices all reach the same id for a chat:
// "group:12" gives "c-group-12". That is what lets drop queue the deletion of a draft this device
// never held.
QString ChatDrafts::currentId(const QString& chatKey) {
    QString id = QStringLiteral("c-");
    for (QChar c : chatKey) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
        id.append(plain ? c : QChar(u'-'));
    }
    return id.left(36);
}

qsizetype ChatDrafts::indexOf(const QString& id) const {
    for (qsizetype i = 0; i < drafts_.size(); ++i)
        if (drafts_[i].id == id) return i;
    return -1;
}

QCoro::Task<> ChatDrafts::load() {
    const qint64 userId = account_().userId;
    // Everything tied to the previous account goes, queues and service times included; otherwise
    // its ids would be sent with the new account's token.
    if (userId != userId_) {
        userId_ = userId;
        drafts_.clear();
        toSend_.clear();
        toDelete_.clear();
        serverTimes_.clear();
        loaded_ = false;
    }
    if (loaded_) co_return;
    loaded_ = true;
    loadHere();
    startTask(QStringLiteral("chat drafts"), sync());
}

void ChatDrafts::loadHere() {
    try {
        if (const auto text = prefs_.getText(documentPrefix + QString::number(userId_))) {
            const auto document = json::parse(text->toUtf8());
            if (document && document->is_object()) {
                if (const Json* list = json::member(*document, "drafts"); list && list->is_array())
                    for (const Json& entry : *list)
                        if (auto draft = ChatDraft::fromJson(entry, keys_)) {
                            // An id that occurs twice in the document keeps its first position and
                            // takes the later entry, so indexOf has one match per id.
                            const qsizetype at = indexOf(draft->id);
                            if (at >= 0) drafts_[at] = *draft;
                            else drafts_.append(*draft);
                        }
                for (const QString& id : json::texts(*document, "toSend")) addOnce(toSend_, id);
                for (const QString& id : json::texts(*document, "toDelete")) addOnce(toDelete_, id);
            }
        }
        for (const QString& key : prefs_.keys(oldDraftPrefix)) {
            const QString chatKey = key.mid(oldDraftPrefix.size());
            const QString text = prefs_.getText(key).value_or(QString());
            if (!text.isEmpty() && currentText(chatKey).isEmpty())
                put(ChatDraft{currentId(chatKey), chatKey, text, false, true, Clock::nowUtc()});
            prefs_.remove(key);
        }
    } catch (...) {
        debugLine(QStringLiteral("chat drafts: ") + errorText(std::current_exception()));
    }
    // Sent after a failed read too, so listeners show whatever was loaded before the failure.
    emit changed();
}

std::optional<ChatDraft> ChatDrafts::current(const QString& chatKey) const {
    const qsizetype at = indexOf(currentId(chatKey));
    return at < 0 ? std::nullopt : std::optional<ChatDraft>(drafts_[at]);
}

QString ChatDrafts::currentText(const QString& chatKey) const {
    const auto draft = current(chatKey);
    return draft ? draft->text : QString();
}

// Derived from the queue: an edit makes it false through put, and it turns true again once a sync
// run takes the id out of toSend_.
bool ChatDrafts::currentUploaded(const QString& chatKey) const {
    return current(chatKey) && !toSend_.contains(currentId(chatKey));
}

void ChatDrafts::setCurrent(const QString& chatKey, const QString& text, bool secure) {
    const auto existing = current(chatKey);
    // Setting what already stands, or clearing a chat that has no draft, ends here. Without this,
    // repeated calls with the same text would emit changed and push the sync back each time.
    if (existing ? existing->text == text && existing->secure == secure : text.isEmpty() && !secure) return;
    if (text.isEmpty()) drop(currentId(chatKey));
    else put(ChatDraft{currentId(chatKey), chatKey, text, secure, true, Clock::nowUtc()});
    afterChange();
}

// A move made of two queue entries: the new "d-" id is queued for upload and the chat's "c-" id
// for deletion, and one sync run carries both.
ChatDraft ChatDrafts::saveAside(const QString& chatKey, const QString& text, bool secure) {
    const ChatDraft draft{savedId(), chatKey, text, secure, false, Clock::nowUtc()};
    put(draft);
    drop(currentId(chatKey));
    afterChange();
    return draft;
}

QList<ChatDraft> ChatDrafts::saved(const QString& chatKey) const {
    QList<ChatDraft> found;
    for (const ChatDraft& draft : drafts_)
        if (draft.conversation == chatKey && !draft.current) found.append(draft);
    // Drafts with equal times keep their order in drafts_.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.updatedAt > b.updatedAt; });
    return found;
}

void ChatDrafts::remove(const QString& id) {
    if (indexOf(id) < 0) return;
    drop(id);
    afterChange();
}

// put and drop together keep an id out of one queue when it enters the other. An id left in
// toDelete_ here would make merge ignore the service's copy and the next run delete it.
void ChatDrafts::put(const ChatDraft& draft) {
    const qsizetype at = indexOf(draft.id);
    if (at >= 0) drafts_[at] = draft;
    else drafts_.append(draft);
    toDelete_.removeAll(draft.id);
    addOnce(toSend_, draft.id);
}

void ChatDrafts::drop(const QString& id) {
    const qsizetype at = indexOf(id);
    if (at >= 0) drafts_.removeAt(at);
    // A current-draft id is always queued: another device may hold that chat's draft.
    if (at < 0 && !toSend_.contains(id) && !id.startsWith(QLatin1String("c-"))) return;
    // If an upload of this id is under way, runSync finds no draft when it returns and leaves the
    // queues alone; the deletion goes out in the following run.
    toSend_.removeAll(id);
    addOnce(toDelete_, id);
}

// The document is written at once, so a change survives the app closing before the delayed sync.
// Each change restarts the delay: edits at 0, 1 and 2.5 s give one sync at 4.5 s.
void ChatDrafts::afterChange() {
    emit changed();
    keep();
    syncTimer_.cancel();
    syncTimer_ = Timer::singleShot(kSyncDelay, [this] { startTask(QStringLiteral("chat drafts"), sync()); }, this);
}

// The queues are stored beside the drafts, so changes the service has not received are still known
// as such after a restart.
void ChatDrafts::keep() {
    Json list = Json::array();
    for (const ChatDraft& draft : drafts_) list.push_back(draft.toJson());
    const Json document{{"drafts", list}, {"toSend", textList(toSend_)}, {"toDelete", textList(toDelete_)}};
    if (!prefs_.setText(documentPrefix + QString::number(userId_), QString::fromUtf8(json::dump(document))))
        debugLine(QStringLiteral("chat drafts kept: the preference was not written"));
}

QCoro::Task<> ChatDrafts::sync() {
    auto running = syncRun_.run();
    co_await running;
}

// A run that follows another one asks again who is signed in.
QCoro::Task<> ChatDrafts::syncOnce() {
    const DraftsAccount account = account_();
    // The signed-in account may have changed since load. If user 7's drafts are in memory and user
    // 9 is signed in, the run stops here rather than upload them with user 9's token.
    if (account.token.isEmpty() || userId_ == 0 || account.userId != userId_) co_return;
    auto running = runSync(account);
    co_await running;
}

QCoro::Task<bool> ChatDrafts::upload(const DraftsAccount& account, const ChatDraft& draft) {
    Json body = draft.toJson();
    body.erase("updatedAt");
    QString sealed;
    if (!draft.text.isEmpty()) {
        auto locking = keys_.lockFor(account.userId, draft.text);
        sealed = co_await locking;
    }
    body["text"] = sealed.toStdString();
    // The time sent is the last one the service itself gave for this draft, never this device's
    // clock. A draft the service has not yet answered for goes without a time, and the answer
    // below supplies it for the next upload.
    if (serverTimes_.contains(draft.id)) body["updatedAt"] = chatjson::isoUtc(serverTimes_.value(draft.id)).toStdString();
    ApiClient::SendOptions options;
    options.allowEmpty = true;
    auto sending = api_.send(QStringLiteral("PUT"), QStringLiteral("/api/drafts/") + pathSegment(draft.id), body, account.token, options);
    const Json answer = co_await sending;
    if (const auto kept = ChatDraft::fromJson(answer, keys_)) serverTimes_[draft.id] = kept->updatedAt;
    co_return true;
}

// An id leaves its queue only after the service has answered for it. A failure jumps to the outer
// catch, so the remaining ids wait for the next run, while keep still stores the progress made.
QCoro::Task<> ChatDrafts::runSync(DraftsAccount account) {
    bool touched = false;
    try {
        // Loops over a copy, since edits made during an await change the queue itself.
        for (const QString& id : QStringList(toDelete_)) {
            ApiClient::SendOptions options;
            options.allowEmpty = true;
            auto deleting = api_.send(QStringLiteral("DELETE"), QStringLiteral("/api/drafts/") + pathSegment(id), Json::object(),
                                      account.token, options);
            co_await deleting;
            toDelete_.removeAll(id);
        }
        // This copy is taken after the deletions, so a draft written while they ran is uploaded in
        // the same run.
        for (const QString& id : QStringList(toSend_)) {
            const qsizetype at = indexOf(id);
            if (at < 0) {
                toSend_.removeAll(id);
                continue;
            }
            // A copy, because drafts_ can change during the await. The comparison afterwards
            // includes updatedAt, so a draft edited and then typed back to the same text still
            // counts as changed.
            const ChatDraft sent = drafts_[at];
            try {
                auto uploading = upload(account, sent);
                co_await uploading;
                touched = true;
                // A change made while this upload was out stays queued for the next run.
                const qsizetype now = indexOf(id);
                if (now >= 0 && drafts_[now] == sent) toSend_.removeAll(id);
            } catch (const ApiException& error) {
                // On 409 the local change gives way: merge skips queued ids, so taking the id out
                // lets the service's version in below. On 422 the id leaves as well, so the same
                // text isn't offered again in each run. Other errors end the run.
                if (error.status == 409) {
                    toSend_.removeAll(id);
                } else if (error.status == 422) {
                    toSend_.removeAll(id);
                    debugLine(QStringLiteral("chat draft ") + id + QStringLiteral(" refused: ") + error.message);
                } else {
                    throw;
                }
            }
        }
        ApiClient::GetOptions options;
        options.token = account.token;
        auto getting = api_.get(QStringLiteral("/api/drafts"), options);
        const Json answer = co_await getting;
        QList<ChatDraft> fromService;
        if (const Json* list = json::member(answer, "drafts"); list && list->is_array())
            for (const Json& entry : *list)
                if (auto draft = ChatDraft::fromJson(entry, keys_)) fromService.append(*draft);
        // merge stands on the left so that it runs even when touched is already true.
        touched = merge(fromService) || touched;
    } catch (...) {
        debugLine(QStringLiteral("chat drafts sync: ") + errorText(std::current_exception()));
    }
    keep();
    // A successful upload counts as a change too, since it can alter what currentUploaded returns.
    if (touched) emit changed();
}

// Local changes still queued win over the service's list. A text that can't be opened does not
// replace the local one, but its id counts as listed, so the local draft isn't removed either.
bool ChatDrafts::merge(const QList<ChatDraft>& fromService) {
    bool touched = false;
    QStringList listed;
    for (const ChatDraft& draft : fromService) {
        listed.append(draft.id);
        serverTimes_[draft.id] = draft.updatedAt;
        if (toDelete_.contains(draft.id) || toSend_.contains(draft.id) || keys_.isUnreadable(draft.text)) continue;
        const qsizetype at = indexOf(draft.id);
        if (at >= 0) {
            const ChatDraft& local = drafts_[at];
            // A difference in time alone is no change: the local draft keeps its own updatedAt and
            // listeners hear nothing.
            if (local.text == draft.text && local.secure == draft.secure && local.current == draft.current) continue;
            drafts_[at] = draft;
        } else {
            drafts_.append(draft);
        }
        touched = true;
    }
    // A draft that is neither listed nor waiting for upload is gone from the service, so it goes
    // here too: with a, b and c here, a listed and c queued, b is removed. Going backwards keeps
    // the indexes still to visit valid after removeAt.
    for (qsizetype i = drafts_.size() - 1; i >= 0; --i)
        if (!listed.contains(drafts_[i].id) && !toSend_.contains(drafts_[i].id)) {
            drafts_.removeAt(i);
            touched = true;
        }
    return touched;
}

}  // namespace velto
