#pragma once
// The asking device's side of friend-assisted recovery: the member, not signed in, gives the
// login, records a short video and chooses a new password; all trusted friends are asked. The
// page then follows the reset every 5 s and, once the service has set the new password, signs
// in with it and closes with true ("Back to log in" closes with false once a reset stopped).
#include "account/src/services/friend_recovery.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/page_frame.h"

#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QLabel;

namespace velto {

class Navigator;
class PageTask;
class TextController;
class VeltoAccount;
class VeltoButton;

// What a recorder throws on a device that cannot record video.
class RecordingUnsupported : public std::runtime_error {
public:
    RecordingUnsupported() : std::runtime_error("video recording is not supported here") {}
};

namespace friendRecoveryTexts {
inline const QString bothGoHere = QStringLiteral("Your login number and your login handle: both go here.");
inline const QString noVideo = QStringLiteral(
    "Record a short video saying who you are and that you forgot your password, so your friends can see it is you.");
inline const QString tooShort = QStringLiteral("Your new password needs at least 6 characters.");
inline const QString notSame = QStringLiteral("The two new passwords are not the same.");
inline const QString cannotRecord =
    QStringLiteral("This device can't record the video. Use Velto One on a phone to ask your trusted friends.");
inline const QString passwordIsSet = QStringLiteral(" Your new password is set: log in with it.");
}  // namespace friendRecoveryTexts

class FriendRecoveryPage : public PageFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kFollowEvery{5};
    static constexpr std::chrono::milliseconds kAfterRecoveryWait{800};
    static constexpr int kMinPasswordLength = 6;

    // Records the member's video; none when the member gave up. Empty on devices without a
    // camera recorder; throws RecordingUnsupported where recording cannot work.
    using Recorder = std::function<QCoro::Task<std::optional<RecoveryVideo>>(QWidget* context)>;
    struct Hooks {
        Recorder recoveryVideoRecorder;
        // Run on the root navigator a moment after a recovery signed the member in.
        std::function<void(Navigator& root)> afterFriendRecovery;
        VELTO_HOOK_FIELDS(recoveryVideoRecorder, afterFriendRecovery)
    };
    static inline Hooks hooks;

    FriendRecoveryPage(VeltoAccount& account, FriendRecovery& recovery, QString loginNumber, QString loginHandle,
                       QWidget* parent = nullptr);
    ~FriendRecoveryPage() override;

    // Pushes the page on the context's navigator: true once signed in, false from "Back to log
    // in", none when the member left otherwise.
    static QCoro::Task<std::optional<bool>> open(QWidget* context, QString loginNumber, QString loginHandle);
    static QCoro::Task<std::optional<bool>> open(QWidget* context, QString loginNumber, QString loginHandle,
                                                 VeltoAccount& account, FriendRecovery& recovery);

    bool following() const { return poll_.isActive(); }
    const std::optional<RecoverySent>& sent() const { return sent_; }
    const std::optional<RecoveryStatus>& status() const { return status_; }
    const std::optional<QString>& error() const { return error_; }

private:
    QWidget* buildForm(QWidget* parent);
    QWidget* buildPasswords(QWidget* parent);
    void refreshForm();
    void showWaiting();
    void setError(std::optional<QString> error);
    std::optional<QString> formProblem() const;

    QCoro::Task<> record();
    QCoro::Task<> send();
    QCoro::Task<> follow();
    QCoro::Task<> signIn();

    VeltoAccount& account_;
    FriendRecovery& recovery_;
    TextController* number_;
    TextController* handle_;
    TextController* password_;
    TextController* repeat_;
    TextController* hint_;
    std::optional<RecoveryVideo> video_;
    std::optional<RecoverySent> sent_;
    std::optional<RecoveryStatus> status_;
    std::optional<QString> error_;
    bool signingIn_ = false;
    bool reading_ = false;
    Timer poll_;

    QWidget* form_ = nullptr;
    QWidget* recorded_ = nullptr;
    VeltoButton* recordButton_ = nullptr;
    QWidget* waiting_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    PageTask* recording_ = nullptr;
    PageTask* sending_ = nullptr;
};

}  // namespace velto
