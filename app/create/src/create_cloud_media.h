#pragma once
// The media transfers of drafts kept in the account: hashing a draft's file (with the link's
// size cache), making sure the service holds one file under its hash, and fetching one file
// into a draft folder. Transfers stream the file; none is held whole in memory.
#include "create/src/create_cloud_link.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;

// The outcome of sending one media file.
enum class CreateSent { ok, tooBig, full, changed, unavailable, signedOut, offline };

struct CreateSendResult {
    CreateSent outcome = CreateSent::offline;
    // From the answer of a full account, where it carried them.
    std::optional<qint64> used;
    std::optional<qint64> limitBytes;
};

class CreateCloudMedia {
public:
    static constexpr qint64 kMostBytes = 62'914'560;  // 60 MiB; a file of exactly this is sent
    static constexpr std::chrono::seconds kHeadLimit{30};
    static constexpr std::chrono::seconds kExchangeLimit{600};

    // Requests carry `token()`'s device token, or none when it is empty.
    CreateCloudMedia(ApiClient& api, std::function<QString()> token);

    // The media hash of `name` in `folder`, or none when it is missing, unreadable or not a
    // plain name inside the folder. A name whose size matches the link's record keeps its
    // hash unread; a hashed file's size is recorded in the link.
    QCoro::Task<std::optional<QString>> hashOf(QString folder, QString name, std::shared_ptr<CreateCloudLink> link);
    // Never fails: every failure is an outcome.
    QCoro::Task<CreateSendResult> sendFile(QString folder, QString name, QString hash);
    // True once the file is in place, false when the service does not hold it; otherwise an
    // ApiException of kind unreachable. Bytes that do not hash to `hash` are refused.
    QCoro::Task<bool> fetchFile(QString folder, QString name, QString hash);

private:
    QCoro::Task<CreateSendResult> exchange(QString folder, QString name, QString hash);
    QCoro::Task<bool> fetch(QString folder, QString name, QString hash);

    ApiClient& api_;
    std::function<QString()> token_;
};

}  // namespace velto
