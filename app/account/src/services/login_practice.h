#pragma once
// Asks the service now and then whether the signed-in member should practise logging in and,
// while a practice is due, keeps a banner up whose action opens the sign-in page in practice
// mode. A brand-new member gets a welcome with the login number instead. Checks run at start,
// every 180 s, on resume, on a change of account, after a welcome and after a practice.
#include "platform/src/json.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class AppLifecycle;
class Preferences;
class VeltoAccount;
enum class AppLifecycleState;

class LoginPractice : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kCheckEvery{180};
    static const QString kWelcomeName;

    // The hook slot of the practice page, empty until start-up sets it (the reminder goes up on
    // VeltoAccount::hooks.banner). An empty slot does nothing.
    struct Hooks {
        // Pushes the sign-in page in practice mode and completes when it closes; false without a
        // root navigator.
        std::function<QCoro::Task<bool>()> openPracticePage;
        VELTO_HOOK_FIELDS(openPracticePage)
    };
    static inline Hooks hooks;

    // True after a successful practice until the member opens the Chat tab.
    static ValueNotifier<bool>& passed();

    LoginPractice(VeltoAccount& account, Preferences& prefs, AppLifecycle& lifecycle);
    static LoginPractice& instance();

    // Once per process; later calls do nothing.
    void start();
    QCoro::Task<> check();
    QCoro::Task<> welcome(QString name);
    QCoro::Task<> practise();

    bool due() const { return due_; }
    const std::optional<QString>& shownText() const { return shownText_; }

private:
    void accountChanged();
    void lifecycleChanged(AppLifecycleState state);
    void show(const QString& text);
    void hide();
    QString bannerText(const Json& answer) const;

    VeltoAccount& account_;
    Preferences& prefs_;
    AppLifecycle& lifecycle_;
    bool started_ = false;
    bool checking_ = false;
    bool due_ = false;
    std::optional<QString> shownText_;
    qint64 watchedId_ = 0;
    Timer timer_;
};

}  // namespace velto
