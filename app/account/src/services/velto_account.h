#pragma once
// The one process-wide object that knows which account this device is signed in to. At start
// it reads the stored account, wires itself into the service client, starts the account
// watchers and, when the stored account has no usable token, signs in again by itself with
// the account key. The account screens sign in, sign up, log out and delete through it; it
// answers the service client's refused-token and suspension signals, and emits changed()
// whenever the account changes. Nearly every service reads instance().account() before a call.
#include "account/src/services/account_service.h"
#include "account/src/services/account_store.h"
#include "account/src/services/device_account.h"
#include "toolkit_core/src/hooks.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class ApiClient;
class ApiException;
class Preferences;
class SecureStore;
template <typename T>
class Completion;

class VeltoAccount : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kSuspensionNoticeEvery{600};

    struct BannerAction {
        QString label;
        std::function<void()> run;
    };

    // The in-app banner at the top of the root navigator's overlay, which the login practice
    // shows its reminder on as well.
    class Banner {
    public:
        // Shows the sticky banner; false when there is no overlay yet (nothing shown).
        virtual bool showSticky(const QString& text, std::optional<BannerAction> action) = 0;
        virtual bool showing(const QString& text) const = 0;
        // Takes the banner down only when it shows this text.
        virtual void hide(const QString& text) = 0;
        // A banner that goes by itself.
        virtual void showPassing(const QString& text) = 0;

    protected:
        ~Banner() = default;
    };

    // Hook slots, empty until start-up fills them.
    struct Hooks {
        // The account-protection add-on's handler of failed log-ins.
        std::function<void(const QString& text)> onLogInFailed;
        // None: no banner is shown.
        Banner* banner;
        // Services that follow the account (device keys, blocked members, login practice); each is
        // started once per process, when the account first loads.
        std::vector<std::function<void(VeltoAccount&)>> watchers;
        VELTO_HOOK_FIELDS(onLogInFailed, banner, watchers)
    };
    static inline Hooks hooks;

    // The account client (`api`, which other services borrow), over the given storage.
    VeltoAccount(Preferences& prefs, SecureStore& secure, std::unique_ptr<ApiClient> api);
    ~VeltoAccount() override;
    static VeltoAccount& instance();

    const std::optional<DeviceAccount>& account() const { return account_; }
    bool signedIn() const { return account_ && !account_->deviceToken.isEmpty(); }
    // The token the service's calls carry; empty while signed out.
    QString deviceToken() const { return account_ ? account_->deviceToken : QString(); }
    ApiClient& api() const { return *api_; }
    AccountService& service() { return service_; }
    AccountStore& store() { return store_; }
    const std::optional<QString>& signInNotice() const { return signInNotice_; }
    bool ownerLoggedOut() const { return ownerLoggedOut_; }
    int passwordSignIns() const { return passwordSignIns_; }

    // The one load of this process; every call waits for the same run.
    QCoro::Task<> load();
    // The account once loaded and, when the load signs in by itself, once that is over.
    QCoro::Task<std::optional<DeviceAccount>> ensure();

    // Each passes the service's ApiException to the caller unchanged; nothing is adopted then.
    QCoro::Task<DeviceAccount> signIn(QString loginHandle, QString loginNumber, QString password,
                                      QStringList morePasswords = {}, bool takeOver = false);
    QCoro::Task<DeviceAccount> signUp(QString email, QString name, QString password, QString phone, QString handle);
    QCoro::Task<DeviceAccount> socialSignIn(QString provider, QString token, bool takeOver);
    QCoro::Task<DeviceAccount> socialSignUp(QString email, QString name, QString password, QString phone,
                                            QString provider, QString handle, QString token);
    QCoro::Task<DeviceAccount> keySignIn(qint64 userId, QString userKey);
    QCoro::Task<std::optional<QString>> practiceLogin(QString loginHandle, QString loginNumber, QString password);

    // Never fails. forget false keeps the shared sign-in; tellServer false does not report
    // the token to the service.
    QCoro::Task<> logOut(bool forget = true, bool tellServer = true);
    // Logs out once the service said yes; any refusal reaches the caller and nothing is cleared.
    QCoro::Task<> deleteAccount(std::optional<QString> password);
    QCoro::Task<bool> hasPasswords();
    // Logs out and signs in again by key; one at a time (a second call joins the running one).
    QCoro::Task<> recoverFromBadToken();

    // The e-mail to prefill (maybe empty) for a 404 that asks for a sign-up, else none.
    static std::optional<QString> needsSignUp(const ApiException& error);
    static bool isDeviceTaken(const std::exception& error);
    static bool isTokenRefused(const ApiException& error);
    static void logInFailed(const QString& text);

signals:
    void changed();

private:
    QCoro::Task<> runLoad(std::shared_ptr<Completion<void>> done);
    QCoro::Task<> runAutomaticSignIn(std::optional<DeviceAccount> old, std::shared_ptr<Completion<void>> done);
    QCoro::Task<> signInByItself(std::optional<DeviceAccount> old);
    QCoro::Task<DeviceAccount> adopt(DeviceAccount account, bool byPassword = false);
    QCoro::Task<> fetchKey();
    QCoro::Task<> reportOpened();
    QCoro::Task<> runRecovery(std::shared_ptr<Completion<void>> done);
    QCoro::Task<> recover();
    QCoro::Task<> nameNewAccount(DeviceAccount account, QString name);
    bool ownerRefused(const ApiException& error);
    void hookIntoClient();
    void tokenRefused(const ApiException& error, const QString& token);
    void suspended(const ApiException& error);

    Preferences& prefs_;
    std::unique_ptr<ApiClient> api_;
    AccountService service_;
    AccountStore store_;
    std::optional<DeviceAccount> account_;
    std::optional<QString> signInNotice_;
    bool ownerLoggedOut_ = false;
    int passwordSignIns_ = 0;
    std::shared_ptr<Completion<void>> load_;
    std::shared_ptr<Completion<void>> automaticSignIn_;
    std::shared_ptr<Completion<void>> recovery_;
    std::optional<QDateTime> lastSuspensionNotice_;

    // The account whose handlers the client's hook slots reach now.
    static VeltoAccount* hooked_;
};

}  // namespace velto
