#pragma once
// The one cache of members' own profile pictures. Avatars ask it synchronously (now, known)
// so a whole list draws at once; of() fetches only when the remembered answer is stale, and
// callers asking for one member share one fetch. Answers are kept in memory for the process,
// in one file per member (so a restart knows them, dated by the file), and "no picture" is
// also marked in a device-wide preference for a day. Picture news from the friends list and
// from members' devices makes it check a member again. Every changed answer is announced on
// changes() after the table holds it.
#include "members/src/member_picture_files.h"
#include "toolkit_core/src/timestamp.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;
class VeltoAccount;
struct MemberPictureChange;
template <typename T>
class Completion;

using PictureBytes = std::optional<QByteArray>;

class MemberPictures : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kFreshWithPicture{600};
    static constexpr std::chrono::seconds kFreshWithout{86400};
    // Fetches, and file reads, running at once; a long list's avatars wait their turn, and
    // their answers reach the UI loop a few at a time.
    static constexpr int kFetchesAtOnce = 4;
    static constexpr int kReadsAtOnce = 4;
    static const QString kNoPictureMarks;

    MemberPictures(VeltoAccount& account, Preferences& prefs, MemberPictureFiles files = MemberPictureFiles());
    ~MemberPictures() override;
    // Made on first use; follows the picture news from then on.
    static MemberPictures& instance();

    // The remembered answer; none also when there is none yet.
    PictureBytes now(qint64 userId) const;
    // Whether there is an answer and it is fresh.
    bool known(qint64 userId) const;
    // The member's picture, fetched when the answer is stale. Never fails.
    QCoro::Task<PictureBytes> of(qint64 userId);
    // The remembered answer without a fetch, restored from its file when need be.
    QCoro::Task<PictureBytes> kept(qint64 userId);
    // An answer learned elsewhere (the member's own picture).
    QCoro::Task<> remember(qint64 userId, PictureBytes bytes);
    // Drops everything known of the member, file and mark included.
    void forget(qint64 userId);
    // Drops everything known of every member, files and marks included: what one account was
    // shown is not what the next may see. Reads and fetches still running then keep nothing,
    // and their callers hear none.
    void clear();
    // Whether a fetch is running for anyone.
    bool loading() const { return !loads_.isEmpty(); }
    // One picture news item; connected to MemberPictureNews by instance().
    void take(const MemberPictureChange& change);

signals:
    void changes(qint64 userId);

private:
    using PendingLoad = std::shared_ptr<Completion<PictureBytes>>;

    QCoro::Task<> runLoad(qint64 userId, PendingLoad pending);
    QCoro::Task<PictureBytes> load(qint64 userId);
    QCoro::Task<> restore(qint64 userId);
    QCoro::Task<std::optional<PictureBytes>> fetch(qint64 userId);
    // At most `limit` holders of a turn; the others wait in the order they asked.
    struct Turns {
        int limit = 1;
        int taken = 0;
        std::deque<std::shared_ptr<Completion<void>>> waiting{};
        QCoro::Task<> take();
        void end();
    };
    QCoro::Task<> takeNews(MemberPictureChange change);
    QCoro::Task<> recheck(qint64 userId);
    void put(qint64 userId, PictureBytes bytes, Timestamp checkedAt);
    // The table entry, its file and its mark, for an answer obtained now.
    void record(qint64 userId, PictureBytes bytes);
    bool fresh(qint64 userId) const;

    QHash<qint64, Timestamp>& marks();
    void setMark(qint64 userId, bool noPicture);

    VeltoAccount& account_;
    Preferences& prefs_;
    MemberPictureFiles files_;
    QHash<qint64, PictureBytes> pictures_;
    QHash<qint64, Timestamp> checkedAt_;
    QHash<qint64, PendingLoad> loads_;
    std::optional<QHash<qint64, Timestamp>> marks_;
    QHash<qint64, Timestamp> announced_;
    // Counts clear()s: an answer read or fetched across one belongs to the last account.
    quint64 generation_ = 0;
    Turns fetches_{kFetchesAtOnce};
    Turns reads_{kReadsAtOnce};
};

}  // namespace velto
