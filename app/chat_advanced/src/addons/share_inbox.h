#pragma once
// The share inbox: texts and files the member sent to this account from a phone wait on the
// service until a device collects them. A check lists them, reads each, offers what it found
// and deletes an item from the service only once it reached where the member sent it, or the
// member let it go by closing the offer. An offer that went unanswered (the page or the app went
// away), the items of a send that failed and files that could not be kept on this device stay
// there, and the next check offers them again. Checks run once after start and whenever the app
// comes back to the front, one at a time.
#include "chat_advanced/src/addons/picked_file.h"
#include "chat_advanced/src/addons/velto_share_in.h"
#include "platform/src/json.h"
#include "toolkit_core/src/app_lifecycle.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class ApiClient;

struct ShareInboxItem {
    qint64 id = 0;
    QString name;  // "file" when absent
    QString mime;
};

// The items of a list answer; entries that are not objects or have no integer id are skipped.
std::vector<ShareInboxItem> shareInboxItemsOf(const Json& answer);

class ShareInbox : public QObject {
    Q_OBJECT
public:
    // A text item at most this long is taken as words; a longer one arrives as a file.
    static constexpr qint64 textAtMost = 4000;

    // Offers the joined texts and the files; once the member answered, what did not reach its
    // destination; none when the offer was dropped without an answer.
    using Offer = std::function<QCoro::Task<std::optional<ShareMisses>>(QString text, std::vector<PickedFile> files)>;

    // `token`: the signed-in device's token, empty while there is none.
    ShareInbox(ApiClient& api, std::function<QString()> token, Offer offer, QObject* parent = nullptr);
    static ShareInbox& instance();

    // Checks whenever `lifecycle` says the app is back in front, and once after `ready` (the
    // account's load) as soon as the device has a token, waiting 500 ms at a time, 600 times at most.
    void start(AppLifecycle& lifecycle, std::function<QCoro::Task<>()> ready);

    QCoro::Task<std::vector<ShareInboxItem>> waiting();
    QCoro::Task<> check();
    bool checking() const { return checking_; }

private:
    QCoro::Task<> firstCheck(std::function<QCoro::Task<>()> ready);
    QCoro::Task<> runCheck(QString token);
    // The file of a received item in the private temporary folder, or none (one debug line).
    std::optional<QString> keep(qint64 id, const QString& name, const QByteArray& bytes) const;
    QCoro::Task<> remove(QString token, QList<qint64> ids);

    ApiClient& api_;
    std::function<QString()> token_;
    Offer offer_;
    bool started_ = false;
    bool checking_ = false;
};

}  // namespace velto
