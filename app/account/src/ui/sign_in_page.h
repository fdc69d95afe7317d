#pragma once
// The log-in page: login number, login handle and password together sign this device in, with
// the extra passwords a device new to the account must give, the lockout after too many wrong
// tries, the take-over of a device registered to another account, the social providers and the
// two ways for a forgotten password. In practice mode the same three are only checked, nothing
// is signed in or changed, and the page closes by itself 10 s after a check that works.
// It closes with true after a log-in, and with no value when a practice ends.
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timestamp.h"
#include "account/src/ui/lockout_countdown.h"
#include "toolkit/src/ui/text_field.h"
#include "ui/src/page_frame.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace velto {

class ApiException;
class BusyBinding;
class PageTask;
class PasswordEye;
class SignInPractice;
class TextController;
class VeltoAccount;
class VeltoButton;
struct Theme;
struct SocialProvider;

namespace signInTexts {
inline const QString bothGoHere = QStringLiteral("Your login number and your login handle: both go here.");
inline const QString loggedIn = QStringLiteral("Logged in");
}  // namespace signInTexts

class SignInPage : public PageFrame {
    Q_OBJECT
public:
    // The trusted friends' recovery: opens its page for the typed login and completes with true
    // when it signed the member in. Empty until start-up sets it; the page offers it only then.
    struct Hooks {
        std::function<QCoro::Task<bool>(QWidget* context, QString number, QString handle)> askFriends;
        VELTO_HOOK_FIELDS(askFriends)
    };
    static inline Hooks hooks;

    SignInPage(VeltoAccount& account, bool practice, QWidget* parent = nullptr);
    ~SignInPage() override;

    bool isPractice() const { return practice_; }
    int passwordsNeeded() const { return passwordsNeeded_; }
    const QStringList& passwords() const { return passwords_; }
    TextField* passwordField() const { return passwordField_; }
    VeltoButton* mainButton() const { return main_; }
    LockoutCountdown* lockoutRow() const { return lockoutSlot_->row(); }
    int secondsLeft() const;

private:
    QWidget* buildForm(QWidget* parent);
    void addHeading(QVBoxLayout* column, QWidget* form, const Theme& theme);
    QWidget* buildPasswordField(QWidget* parent, bool masked, QWidget* eye);
    void buildLogInWays(QVBoxLayout* column, QWidget* parent);
    QWidget* buildPracticeNote(QWidget* parent);
    void refresh();
    void loginChanged();

    QCoro::Task<> signIn();
    QCoro::Task<> practise(QString number, QString handle);
    void refused(const ApiException& error);
    QCoro::Task<> social(SocialProvider provider);
    void socialRefused(const SocialProvider& provider, const ApiException& error, const QString& token);
    QCoro::Task<> forgot();
    QCoro::Task<> askTrustedFriends();

    void tryAgain();
    bool busy() const;
    void setDetail(std::optional<QString> detail);
    QString mainLabel() const;

    VeltoAccount& account_;
    const bool practice_;
    TextController* number_;
    TextController* handle_;
    TextController* password_;
    std::optional<QString> detail_;
    QStringList passwords_;
    int passwordsNeeded_ = 1;
    std::optional<Timestamp> lockedUntil_;
    QString lastLogin_;
    SignInPractice* practiceOutcome_;

    TextField* numberField_ = nullptr;
    TextField* handleField_ = nullptr;
    PasswordEye* eye_ = nullptr;
    QPointer<TextField> passwordField_;
    QLabel* passwordNote_ = nullptr;
    LockoutSlot* lockoutSlot_ = nullptr;
    QLabel* detailLabel_ = nullptr;
    VeltoButton* main_ = nullptr;
    QWidget* busyDot_ = nullptr;
    PageTask* mainTask_ = nullptr;
    BusyBinding* mainBinding_ = nullptr;
    std::vector<PageTask*> signIns_;        // the log-in and each provider's sign-in: busy while one runs
    std::vector<BusyBinding*> whileIdle_;  // the buttons that wait while a log-in runs
};

}  // namespace velto
