#pragma once
// Friend-assisted recovery, both sides of it. The asking device (not signed in) sends a video
// and a new password, then follows the reset with the secret only it holds. Every signed-in
// device reads the asks its member is to confirm as someone's trusted friend, and the resets
// running about its own member, which it may cancel. Each read replaces both lists whole and
// tells the listeners; failures reach the caller.
#include "platform/src/json.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class VeltoAccount;

// Someone's reset that this member, one of their trusted friends, is asked to confirm.
struct RecoveryAsk {
    qint64 id = 0;
    qint64 userId = 0;
    QString name;
    QString status;
    std::optional<bool> myAnswer;

    // Throws std::runtime_error when "id" is missing or not a number.
    static RecoveryAsk fromJson(const Json& value);
};

// A reset running about this member, as its other signed-in devices see it.
struct RecoveryAbout {
    qint64 id = 0;
    QString status;
    QString deviceName;
    QStringList zavevid;  // the names of the friends asked
    int required = 0;
    int approved = 0;
    std::optional<QDateTime> waitEndsAt;

    static RecoveryAbout fromJson(const Json& value);
};

// One reset's state as the asking device polls it.
struct RecoveryStatus {
    QString status = QStringLiteral("pending");
    int required = 0;
    int approved = 0;
    std::optional<QDateTime> askExpiresAt;
    std::optional<QDateTime> waitEndsAt;

    bool over() const;
    static RecoveryStatus fromJson(const Json& value);
};

struct RecoveryVideo {
    QByteArray bytes;
    QString type;
};

struct RecoveryRequest {
    QString hint;
    QString loginHandle;
    QString loginNumber;
    QString password;  // sent as typed
    RecoveryVideo video;
};

// What the service answers to a sent ask.
struct RecoverySent {
    int asked = 0;
    qint64 id = 0;
    int required = 2;
    QString secret;
};

class FriendRecovery : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTimeout{10};

    FriendRecovery(VeltoAccount& account, std::unique_ptr<ApiClient> api);
    ~FriendRecovery() override;
    static FriendRecovery& instance();

    // The asking device's calls; no device token goes with them.
    QCoro::Task<RecoverySent> send(RecoveryRequest request);
    QCoro::Task<RecoveryStatus> status(qint64 id, QString secret);

    // The signed-in device's calls. refresh() does nothing while signed out.
    QCoro::Task<> refresh();
    // None when the service refuses or has no video.
    QCoro::Task<std::optional<RecoveryVideo>> video(qint64 askId);
    QCoro::Task<> answer(qint64 askId, bool approve);
    QCoro::Task<> cancel(qint64 aboutId);

    const QList<RecoveryAsk>& asked() const { return asked_; }
    const QList<RecoveryAbout>& aboutMe() const { return aboutMe_; }
    // Asks still waiting for this member's answer, and resets about the member still running.
    QList<RecoveryAsk> openAsks() const;
    QList<RecoveryAbout> running() const;

    // The media type of a video answer: the header up to its first ";", "video/mp4" without one.
    static QString videoType(const QByteArray& contentType);

signals:
    void changed();

private:
    QString token() const;

    VeltoAccount& account_;
    std::unique_ptr<ApiClient> api_;
    QList<RecoveryAsk> asked_;
    QList<RecoveryAbout> aboutMe_;
};

}  // namespace velto
