#pragma once
// The copy of the member's create drafts in their account. One engine per process keeps, per
// local draft, a link to its account copy (in the account's kept document "create.cloud"),
// pushes a draft 3 s after the last save of a burst and when its studio closes, sends only the
// media the service lacks, and keeps a one-line state per draft for the Create tab. Every
// service call runs on one serial chain; every failure ends in a state, a told message or a
// question to the registered page, never in an error on a page.
#include "create/src/create_cloud_book.h"
#include "create/src/create_cloud_hosts.h"
#include "create/src/create_cloud_link.h"
#include "create/src/create_cloud_media.h"
#include "create/src/create_cloud_state.h"
#include "create/src/create_cloud_wire.h"
#include "create/src/create_draft_info.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class ApiClient;
class ApiException;
class AppLifecycle;
class CreateDrafts;
class CreateProject;
class Preferences;
class VeltoAccount;

// A download or a settled conflict the engine could not carry out; `words` is the sentence a
// page shows as it stands.
class CreateDraftRefused : public std::exception {
public:
    explicit CreateDraftRefused(QString words) : words(std::move(words)), what_(this->words.toStdString()) {}
    const char* what() const noexcept override { return what_.c_str(); }
    QString words;

private:
    std::string what_;
};

class CreateCloud : public Listenable {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTimeout{30};
    static constexpr std::chrono::seconds kDebounce{3};
    static constexpr std::chrono::seconds kRetryAfter{60};
    static constexpr std::chrono::seconds kRefreshAfter{10};
    static inline const QString kKept = QStringLiteral("create.cloud");
    static inline const QString limitKey = QStringLiteral("*limit");

    CreateCloud(CreateDrafts& drafts, VeltoAccount& account, Preferences& prefs, AppLifecycle& lifecycle,
                std::unique_ptr<ApiClient> api);
    ~CreateCloud() override;
    static CreateCloud& instance();

    // Listens to the account and the app's lifecycle (first call only), then runs a cycle.
    void start();
    // One sync cycle; completes when its pushes are queued.
    QCoro::Task<> syncAll();
    // The store's hooks: a save or delete made on this device.
    void changed(const QString& id);
    void deleted(const QString& id);
    // A studio page opened or closed the draft.
    void opened(const QString& id);
    void closed(const QString& id);
    // The member deletes a draft that is only in the account.
    void deleteRemote(qint64 serverId);
    // Brings a draft that is only in the account into a new local draft; fails with
    // CreateDraftRefused.
    QCoro::Task<CreateProject> download(CreateRemoteDraft draft);
    // Settles a conflict as the member chose: the new project for `useOther`, else none. Fails
    // with CreateDraftRefused.
    QCoro::Task<std::optional<CreateProject>> resolve(QString id, CreateConflictChoice choice);

    CreateCloudState stateOf(const CreateDraftInfo& info) const;
    CreateCloudState stateOfRemote(const CreateRemoteDraft& draft) const;
    bool inConflict(const QString& id) const;

    void addHost(CreateCloudHost* host);
    void removeHost(CreateCloudHost* host);

    bool on() const;
    bool heard() const { return on() && book_.heard; }
    QList<CreateRemoteDraft> remote() const { return on() ? book_.remote : QList<CreateRemoteDraft>{}; }
    int count() const;
    bool full() const { return on() && count() >= book_.limit; }
    QString fullWords() const { return createFullWords(int(book_.limit)); }
    // The links and the account's figures as last read or heard.
    const CreateCloudBook& book() const { return book_; }
    // The link of a local draft, or none.
    std::optional<CreateCloudLink> linkOf(const QString& id) const;
    // True when no service call is queued or running.
    bool idle() const { return queue_.isIdle(); }

private:
    qint64 currentAccount() const;
    QString token() const;
    QString keptKey(qint64 account) const;
    // Loads the signed-in account's state when it is not the one loaded last; whether `on`.
    bool ready();
    void load(qint64 account);
    void save();
    void accountChanged();

    void enqueue(std::function<QCoro::Task<>()> job);
    void queuePush(const QString& id, bool again = false);
    QCoro::Task<> push(QString id, bool again);
    QCoro::Task<> pushSteps(QString id, bool again, std::shared_ptr<CreateProject> project,
                            std::shared_ptr<CreateCloudLink> link, qint64 changedAt);
    QCoro::Task<bool> sendFiles(QString id, std::shared_ptr<CreateProject> project, QString folder,
                                std::shared_ptr<CreateCloudLink> link);
    // Whether `link` is still the draft's link of the account shown.
    bool holdsLink(const QString& id, const std::shared_ptr<CreateCloudLink>& link) const;
    void refused(const QString& id, const CreateProject& project, const ApiException& error,
                 const std::shared_ptr<CreateCloudLink>& link);
    void retryLater();
    void refreshSoon();

    // The account's side: the queued deletes, the list reconciled with the links, and one
    // draft brought in (into the local draft `into`, or as a new one).
    QCoro::Task<> sendDeletes();
    QCoro::Task<> refresh();
    QCoro::Task<CreateProject> bringIn(qint64 serverId, bool asNew, std::optional<QString> into);
    QCoro::Task<CreateProject> bringInSteps(qint64 serverId, bool asNew, std::optional<QString> into, QString key);
    // Sends the draft again as a new one: its link forgets the account's copy.
    void sendAsNew(const QString& id, bool force);

    void ask(const QString& id);
    void set(const QString& key, CreateCloudState state);

    CreateDrafts& drafts_;
    VeltoAccount& account_;
    Preferences& prefs_;
    AppLifecycle& lifecycle_;
    std::unique_ptr<ApiClient> api_;
    CreateCloudMedia media_;

    qint64 loadedAccount_ = 0;
    qint64 loadingAccount_ = 0;
    bool started_ = false;
    CreateCloudBook book_;
    std::map<QString, Timer> debounce_;
    QHash<QString, int> openCounts_;
    QSet<QString> busy_;
    QSet<QString> deletedIds_;
    CreateCloudHosts hosts_;
    SerialQueue queue_;
    Timer retryTimer_;
    Timer refreshTimer_;
};

}  // namespace velto
