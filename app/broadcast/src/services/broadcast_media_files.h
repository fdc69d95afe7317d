#pragma once
// Posts' pictures and videos fetched once into the "broadcast_media" folder of the
// application-support folder, for the post page, the feed and the map. Callers asking for the
// same item share one download; a kept file is reused while its size and address match. The
// folder also records the address each file came from, so an item whose address changed (an
// edited post) is fetched again. Only http and https addresses are fetched, and the device
// token goes only to the service's own origin. The posts service owns one.
#include "api_client/src/http_request.h"
#include "broadcast/src/models/broadcast.h"
#include "toolkit_core/src/tasks.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class LaneClient;

class BroadcastMediaFiles {
public:
    static constexpr std::chrono::seconds kTimeout{180};
    static const QString kFolder;

    // `token` gives the signed-in device token ("" when signed out).
    BroadcastMediaFiles(LaneClient& lanes, QString baseUrl, std::function<QString()> token);
    ~BroadcastMediaFiles();
    BroadcastMediaFiles(const BroadcastMediaFiles&) = delete;
    BroadcastMediaFiles& operator=(const BroadcastMediaFiles&) = delete;

    // The item's body when it answers 200, else none. Time-outs and connection errors fail.
    QCoro::Task<std::optional<QByteArray>> mediaBytes(Broadcast post, int index);
    // The kept file of the item, fetched when it is not kept yet; none when the item cannot
    // be fetched or answers other than 200.
    QCoro::Task<std::optional<QString>> videoFile(Broadcast post, int index);
    QCoro::Task<std::optional<QString>> pictureFile(Broadcast post, int index);

    // Removes every kept file, at sign-out; downloads still running keep nothing.
    void clear();

    static QString folder();
    static QString videoExtension(const QString& mime);
    static QString pictureExtension(const QString& mime);
    // "broadcast_<post id>_<index>.<extension>"
    static QString fileName(qint64 postId, int index, const QString& extension);
    // The bearer token for the service's own origin; nothing for any other.
    HttpHeaders mediaHeaders(const QUrl& url) const;
    // The item's address when it may be fetched: http or https only.
    static std::optional<QUrl> fetchable(const QString& url);

private:
    using Download = Completion<std::optional<QString>>;
    QCoro::Task<std::optional<QString>> file(Broadcast post, int index, QString extension);
    QCoro::Task<> download(QString key, BroadcastMedia item, QString name, std::shared_ptr<Download> done);
    QCoro::Task<std::optional<QString>> keepMedia(BroadcastMedia item, QString name);

    LaneClient& lanes_;
    QUrl base_;
    std::function<QString()> token_;
    QHash<QString, std::shared_ptr<Download>> downloads_;
    // Grows at every clear, so a download that began before it keeps nothing.
    int generation_ = 0;
    std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

}  // namespace velto
