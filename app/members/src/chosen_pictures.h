#pragma once
// The pictures the signed-in member chose for other members, one per member, kept per account
// and on the service so that all of the account's devices show the same. Reads are
// synchronous (avatars draw from them); the first read after start-up or an account change
// loads the account's document and synchronises, and later reads synchronise again at most
// every 300 s. It also notices when a member whose chosen picture is in use changes their own
// picture, so their page can offer the new one.
#include "members/src/chosen_picture.h"
#include "members/src/member_pictures.h"
#include "platform/src/json.h"

#include <QHash>
#include <QObject>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
class VeltoAccount;

class ChosenPictures : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kSyncEvery{300};
    static constexpr int kLongestSide = 256;
    static const QString kDocument;
    // Changes not yet taken by the service, kept beside the choices.
    static const QString kPendingDocument;

    ChosenPictures(VeltoAccount& account, Preferences& prefs, MemberPictures& pictures);
    ~ChosenPictures() override;
    static ChosenPictures& instance();

    // Both start loading: the chosen picture in use, and the one kept in use or not.
    PictureBytes of(qint64 userId);
    PictureBytes kept(qint64 userId);
    bool inUse(qint64 userId) const;
    std::optional<Timestamp> chosenAt(qint64 userId) const;
    // Whether their own picture differs from the one the choice was made over (unknown is not).
    bool theirsIsNew(qint64 userId);
    std::optional<Timestamp> theirsChangedAt(qint64 userId);
    // The new-picture notice: until dismissed for their current picture.
    bool notice(qint64 userId);

    // Each changes this device first; a service failure reaches the caller and the change
    // stays, sent again by the next synchronisation before it reads the service's choices.
    QCoro::Task<> choose(qint64 userId, QByteArray bytes);
    QCoro::Task<> useMine(qint64 userId);
    QCoro::Task<> useTheirs(qint64 userId);
    QCoro::Task<> dismiss(qint64 userId);
    QCoro::Task<> remove(qint64 userId);

    QCoro::Task<> load();
    // One at a time; a call while one runs waits for it. Never fails.
    QCoro::Task<> sync();

    // PNG with its longer side at most 256 pixels; the bytes unchanged when that fails.
    static QByteArray shrink(const QByteArray& bytes);
    // "none", or the lower-case hexadecimal SHA-1 of the bytes.
    static QString fingerprintOf(const PictureBytes& bytes);

signals:
    void changed();

private:
    struct Fingerprinted {
        QByteArray bytes;
        QString fingerprint;
    };
    // A change the service has not taken yet: a removal, or fields of the choice to put. It is
    // sent again before a synchronisation may replace the choice with the service's.
    struct PendingChange {
        bool remove = false;
        Json fields = Json::object();
        bool operator==(const PendingChange&) const = default;
    };

    void ensureLoaded();
    QCoro::Task<> runSync(std::shared_ptr<Completion<void>> done);
    QCoro::Task<> synchronise();
    QCoro::Task<bool> takeListed(const Json& listed, QSet<qint64>& seen);
    QCoro::Task<> upload(qint64 userId, bool failQuietly);
    QCoro::Task<> setInUse(qint64 userId, bool value);
    // Holds the change as pending (kept on disk) until sendPending has it taken.
    void hold(qint64 userId, const PendingChange& change);
    QCoro::Task<> sendPending(qint64 userId, bool failQuietly);
    void theirPictureChanged(qint64 userId);
    QString theirFingerprint(qint64 userId);
    void notifySoon();
    void save();
    QString token() const;
    bool stillLoadedFor(qint64 accountId) const;

    VeltoAccount& account_;
    Preferences& prefs_;
    MemberPictures& pictures_;
    QHash<qint64, ChosenPicture> choices_;
    QHash<qint64, PendingChange> pending_;
    std::optional<qint64> loadedFor_;
    Timestamp lastSync_;
    std::shared_ptr<Completion<void>> syncing_;
    QHash<qint64, Fingerprinted> fingerprints_;
};

}  // namespace velto
