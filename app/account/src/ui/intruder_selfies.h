#pragma once
// Photos of whoever fails to log in on this device. This platform takes none: a failed log-in
// only reads the member's setting, and the card on the own profile page says the feature works
// in the Android app and shows no photos. Start-up points the account's failed-log-in hook at
// logInFailed.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
template <typename T>
class Completion;

class IntruderSelfies : public QObject {
    Q_OBJECT
public:
    static const QString kSettingKey;  // "velto_security.intruder_selfie"; absent means on

    explicit IntruderSelfies(Preferences& prefs);
    ~IntruderSelfies() override;
    static IntruderSelfies& instance();

    // The failed-log-in hook: starts a capture for the reason.
    static void logInFailed(const QString& reason);

    bool enabled() const { return enabled_; }
    // The photos kept; always none on this platform.
    const QStringList& selfies() const { return selfies_; }
    bool capturing() const { return capturing_; }

    // The one read of the setting; later calls share its outcome.
    QCoro::Task<> load();
    // Takes no photo here; a capture while one is under way returns at once.
    QCoro::Task<> capture(QString reason);

signals:
    void changed();

private:
    Preferences& prefs_;
    bool enabled_ = true;
    bool capturing_ = false;
    QStringList selfies_;
    std::shared_ptr<Completion<void>> load_;
};

}  // namespace velto
