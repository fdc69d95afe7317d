#pragma once
// The member's standing agreements with friends to see each other's location, as the service
// keeps them: with whom both sides said yes, whom the member asked, and who asked the member.
// Saying yes also starts sending the live location to that friend (the chat add-ons do the
// sending through the hooks below); stopping ends it. Profile pages show and change it.
#include "toolkit_core/src/hooks.h"
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class AppearOffline;
class VeltoAccount;

class MutualLocations : public QObject {
    Q_OBJECT
public:
    // Hook slots, empty until start-up sets them; an empty one skips its step.
    struct Hooks {
        // Starts or continues sending the live location to that member; `page` is the asking page
        // (null when gone). None when it runs, else a sentence for the member.
        std::function<QCoro::Task<std::optional<QString>>(QObject* page, qint64 userId)> startLiveShare;
        std::function<void(qint64 userId)> endLiveShares;
        // Asks the member to appear online to that member before `action`; true to go on.
        std::function<QCoro::Task<bool>(QObject* page, qint64 userId, QString action, QString name)> askAppearOnline;
        VELTO_HOOK_FIELDS(startLiveShare, endLiveShares, askAppearOnline)
    };
    static inline Hooks hooks;

    MutualLocations(VeltoAccount& account, AppearOffline& appearOffline, std::unique_ptr<ApiClient> api);
    ~MutualLocations() override;
    static MutualLocations& instance();

    const QSet<qint64>& sharing() const { return sharing_; }
    const QSet<qint64>& asked() const { return asked_; }
    const QSet<qint64>& askedBy() const { return askedBy_; }
    bool loaded() const { return loaded_; }

    // True when the three sets were reloaded. Never fails.
    QCoro::Task<bool> load();
    // None on success, else a sentence for the member; the refusal of the yes itself reaches
    // the caller. `page` null: the page is gone and nothing is asked.
    QCoro::Task<std::optional<QString>> agree(qint64 userId, QObject* page, QString name);
    // The refusal of the call reaches the caller.
    QCoro::Task<> stop(qint64 userId);

signals:
    void changed();

private:
    void accountChanged();
    QString token() const;

    VeltoAccount& account_;
    AppearOffline& appearOffline_;
    std::unique_ptr<ApiClient> api_;
    qint64 heldFor_ = 0;
    QSet<qint64> sharing_;
    QSet<qint64> asked_;
    QSet<qint64> askedBy_;
    bool loaded_ = false;
};

}  // namespace velto
