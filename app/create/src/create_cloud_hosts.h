#pragma once
// The pages registered to answer for the drafts engine, and what they are told: one state line
// per key (a local draft's id, or "r" and the service id of a draft only the account holds),
// each message once per key until it is forgotten, and the question about a draft changed on
// two devices, put to the page registered last and asked once at a time.
#include "create/src/create_cloud_state.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QObject;

namespace velto {

// What a page registers to answer for the engine: the question about a draft changed on two
// devices, and the messages the member is told.
class CreateCloudHost {
public:
    virtual ~CreateCloudHost() = default;
    // Completes when the page has dealt with the question.
    virtual QCoro::Task<> onConflict(QString id) = 0;
    // `drafts` is true for the drafts-limit message.
    virtual void onTell(const QString& words, bool drafts) = 0;
};

class CreateCloudHosts {
public:
    void add(CreateCloudHost* host) { hosts_.push_back(host); }
    void remove(CreateCloudHost* host) { std::erase(hosts_, host); }

    // Asks the last page about the draft unless it is asked already; the question runs as long
    // as `owner` lives.
    void ask(const QString& id, const QObject* owner);
    // Tells the last page, unless the same words were told for `key` last.
    void tell(const QString& key, const QString& words, bool drafts = false);
    void forgetTold(const QString& key) { told_.remove(key); }

    void setState(const QString& key, const CreateCloudState& state) { states_.insert(key, state); }
    std::optional<CreateCloudState> state(const QString& key) const;
    void forgetState(const QString& key) { states_.remove(key); }
    // Another account: no states and nothing told.
    void clear();

private:
    QCoro::Task<> askHost(CreateCloudHost* host, QString id, const QObject* owner);

    std::vector<CreateCloudHost*> hosts_;
    QSet<QString> asking_;
    QHash<QString, QString> told_;
    QHash<QString, CreateCloudState> states_;
};

}  // namespace velto
