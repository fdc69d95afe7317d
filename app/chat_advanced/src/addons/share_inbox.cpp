/*
 * Collects the items waiting on the service, offers them to the member in one go and deletes those
 * that are settled. Start sets up a check for each return to the front and one first check that
 * waits for the token. Each check passes through one flag that keeps runs from overlapping, then
 * lists, fetches, sorts into words and files, offers and deletes. Deletion comes last, so a run
 * that breaks off earlier leaves the items on the service.
 */
#include "chat_advanced/src/addons/share_inbox.h"

#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/api_exception.h"
#include "chat_advanced/src/addons/velto_share_in.h"
#include "media/src/media_names.h"
#include "platform/src/app_folders.h"
#include "platform/src/json.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/friendly_error.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace velto {

namespace {

// 600 looks with 500 ms between them make about 300 seconds, five minutes of waiting for a
// sign-in.
constexpr int tokenLooks = 600;
constexpr std::chrono::milliseconds tokenWait{500};

QString itemPath(qint64 id) { return QStringLiteral("/api/share-inbox/") + QString::number(id); }

}  // namespace

std::vector<ShareInboxItem> shareInboxItemsOf(const Json& answer) {
    std::vector<ShareInboxItem> items;
    const Json* list = json::member(answer, "items");
    // An answer of another shape counts as an empty inbox, not as a failure.
    if (!list || !list->is_array()) return items;
    for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        const Json* id = json::member(entry, "id");
        if (!id || !id->is_number_integer()) continue;
        ShareInboxItem item;
        item.id = id->get<qint64>();
        item.name = json::text(entry, "name");
        // Only an absent name is filled in here; one that is present but empty stays empty and
        // gets its "file" in runCheck.
        if (!entry.contains("name")) item.name = QStringLiteral("file");
        item.mime = json::text(entry, "mime");
        items.push_back(item);
    }
    return items;
}

ShareInbox::ShareInbox(ApiClient& api, std::function<QString()> token, Offer offer, QObject* parent)
    : QObject(parent), api_(api), token_(std::move(token)), offer_(std::move(offer)) {}

ShareInbox& ShareInbox::instance() {
    // Made on the first call and never deleted, so the listener and the tasks tied to it last as
    // long as the process.
    static ShareInbox* inbox = new ShareInbox(
        VeltoAccount::instance().api(),
        [] {
            const VeltoAccount& account = VeltoAccount::instance();
            return account.deviceToken();
        },
        [](QString text, std::vector<PickedFile> files) {
            return VeltoShareIn::offer(QStringLiteral("Sent from your iPhone"),
                                       QStringLiteral("Pick where it goes. Closing this lets it go."), std::move(text),
                                       std::move(files));
        });
    return *inbox;
}

void ShareInbox::start(AppLifecycle& lifecycle, std::function<QCoro::Task<>()> ready) {
    // A second start would add a second listener and run the first check again.
    if (started_) return;
    started_ = true;
    // Registered before the first check, so a return to the front can already collect while that
    // one still waits for a token.
    lifecycle.addListener(this, [this](AppLifecycleState state) {
        if (state == AppLifecycleState::resumed) startOwnedTask(this, QStringLiteral("share inbox"), [this] { return check(); });
    });
    startOwnedTask(this, QStringLiteral("share inbox"), [this, ready] { return firstCheck(ready); });
}

QCoro::Task<> ShareInbox::firstCheck(std::function<QCoro::Task<>()> ready) {
    if (ready) {
        auto loading = guarded(this, ready());
        co_await loading;
    }
    // The token is looked at before each wait, so a device already signed in does not wait at all.
    // When the looks run out, check() finds the token empty and returns, and the next return to
    // the front tries again.
    for (int look = 0; look < tokenLooks && token_().isEmpty(); ++look) {
        auto waiting = guarded(this, delay(tokenWait));
        co_await waiting;
    }
    auto checking = guarded(this, check());
    co_await checking;
}

QCoro::Task<std::vector<ShareInboxItem>> ShareInbox::waiting() {
    ApiClient::GetOptions options;
    options.token = token_();
    auto listing = api_.get(QStringLiteral("/api/share-inbox"), options);
    const Json answer = co_await listing;
    co_return shareInboxItemsOf(answer);
}

QCoro::Task<> ShareInbox::check() {
    // Items are fetched and deleted with this one token, even if token_ gives another one while
    // the offer is open.
    const QString token = token_();
    // Nothing suspends between this test and setting the flag, so two calls on the UI loop cannot
    // both get through. A call during a running check is dropped, not queued.
    if (checking_ || token.isEmpty()) co_return;
    checking_ = true;
    // The attempt turns a thrown failure into a value, so the flag is cleared after a failed run
    // too; left set, it would block every later check.
    auto running = attempt(guarded(this, runCheck(token)));
    const Attempt<> checked = co_await running;
    if (!checked) debugLine(QStringLiteral("share inbox: ") + errorText(checked.failure()));
    checking_ = false;
}

// An item ends up in one of three places: in done, to be deleted without an offer; among the texts
// or files, deleted only as the answer allows; or in none of them, when it could not be kept, and
// then it stays.
QCoro::Task<> ShareInbox::runCheck(QString token) {
    auto listing = guarded(this, waiting());
    const std::vector<ShareInboxItem> items = co_await listing;
    if (items.empty()) co_return;
    QStringList texts;
    QList<qint64> textIds;
    std::vector<PickedFile> files;
    QList<qint64> fileIds;
    QList<qint64> done;  // nothing to hand on: gone from the service already, or blank words
    for (const ShareInboxItem& item : items) {
        HttpAnswer answer;
        try {
            auto fetching = guarded(this, api_.getRaw(itemPath(item.id), token));
            answer = co_await fetching;
        } catch (const ApiException& failure) {
            // Only an item the service no longer has is let go; anything else ends the check.
            if (failure.status != 404) throw;
            debugLine(QStringLiteral("share inbox ") + QString::number(item.id) + QStringLiteral(": ") + friendlyError(failure));
            done << item.id;
            continue;
        }
        // The prefix also takes "text/plain; charset=utf-8". The limit counts bytes, not letters:
        // 2001 letters of two bytes each make 4002 and arrive as a file.
        if (item.mime.startsWith(QLatin1String("text/plain"), Qt::CaseInsensitive) && answer.body.size() <= textAtMost) {
            const QString text = QString::fromUtf8(answer.body).trimmed();
            if (text.isEmpty()) {
                done << item.id;
            } else {
                texts << text;
                textIds << item.id;
            }
            continue;
        }
        const QString name = MediaNames::plain(item.name.isEmpty() ? QStringLiteral("file") : item.name);
        // A file that could not be kept stays on the service for a later check.
        if (const std::optional<QString> path = keep(item.id, name, answer.body)) {
            // The file and its id are added together and only for a kept item, so a position in
            // files is the same position in fileIds. The misses below rely on that.
            files.push_back(PickedFile::of(*path, item.mime.isEmpty() ? std::nullopt : std::optional<QString>(item.mime)));
            fileIds << item.id;
        }
    }
    QList<qint64> removing = done;
    if (!texts.isEmpty() || !files.empty()) {
        auto offering = guarded(this, offer_(texts.join(QLatin1Char('\n')), files));
        const std::optional<ShareMisses> misses = co_await offering;
        // Without an answer nothing is deleted, not even the ids in done; the next check meets
        // them again.
        if (!misses) co_return;
        // The texts were offered as one joined message, so their ids are removed or kept together.
        // Files go singly: with three files and a miss at 1, the ids at 0 and 2 are removed and
        // the one at 1 stays.
        if (!misses->text) removing << textIds;
        for (qsizetype index = 0; index < fileIds.size(); ++index)
            if (std::find(misses->files.begin(), misses->files.end(), size_t(index)) == misses->files.end())
                removing << fileIds[index];
    }
    auto deleting = guarded(this, remove(token, removing));
    co_await deleting;
}

std::optional<QString> ShareInbox::keep(qint64 id, const QString& name, const QByteArray& bytes) const {
    const QString shared = AppFolders::temporaryChild(QStringLiteral("shared"));
    // Without a private folder the item counts as not kept and remains on the service.
    if (shared.isEmpty()) return std::nullopt;
    // One folder per item, so two items of the same name stay apart; an earlier copy (from an
    // offer that went unanswered) is replaced.
    QDir folder(QDir(shared).filePath(QString::number(id)));
    folder.removeRecursively();
    const QString path = folder.filePath(name);
    QFile file(path);
    // The steps depend on each other from left to right, and the first failure stops the rest. A
    // short write, as on a full disk, is a failure too, so a cut-off file is not offered.
    if (!QDir().mkpath(folder.path()) || !AppFolders::createNewFile(path) || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes) != bytes.size()) {
        debugLine(QStringLiteral("share inbox ") + QString::number(id) + QStringLiteral(": could not keep ") + name);
        return std::nullopt;
    }
    return path;
}

QCoro::Task<> ShareInbox::remove(QString token, QList<qint64> ids) {
    // Each delete has its own attempt, so one failure does not hold up the others. An item whose
    // delete failed is still on the service and may be offered again.
    for (qint64 id : ids) {
        auto deleting = attempt(guarded(this, api_.sendEmpty(QStringLiteral("DELETE"), itemPath(id), token)));
        const Attempt<> deleted = co_await deleting;
        if (!deleted)
            debugLine(QStringLiteral("share inbox delete ") + QString::number(id) + QStringLiteral(": ") +
                      errorText(deleted.failure()));
    }
}

}  // namespace velto
