#pragma once
// The contacts a session compares: this member's own (from the app's contact list, the
// account's backup or a picked file), their digests, the digests and labels the others send,
// the comparison worked out from them, and the rows it leaves in the connection history.
#include "device/src/contact_entry.h"
#include "device/src/contacts_cache.h"
#include "device/src/trusted_contacts.h"
#include "device/src/vcard_contacts_repository.h"
#include "session_share/src/models/match_result.h"
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/connect_history.h"
#include "session_share/src/services/contact_hasher.h"
#include "session_share/src/services/contact_matcher.h"
#include "session_share/src/services/session/session_room.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/tasks.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

namespace velto {

// What the comparison asks of the session it runs in.
class ContactExchangeHost {
public:
    virtual qint64 ownUserId() const = 0;
    virtual bool sharesNames() const = 0;
    // The session code's salt, or none before there is a code.
    virtual std::optional<QString> sessionSalt() const = 0;
    // The phase the screens show while the contacts load; and the phase again with no detail,
    // live once a result stands.
    virtual void showLoadingContacts() = 0;
    virtual void showContactsPhase() = 0;

protected:
    ~ContactExchangeHost() = default;
};

class ContactExchange {
public:
    static inline const QString noNumbersSentence = QStringLiteral("No contacts with phone numbers were found.");
    // Most digests kept from one digest frame.
    static constexpr qsizetype digestLimit = 50000;

    struct Setup {
        // The app's one contact list, when the contacts add-on made one.
        QPointer<ContactsCache> contactsCache;
        // The contacts of the newest cloud backup of the member's account; empty: none.
        std::function<QCoro::Task<QList<ContactEntry>>()> accountContacts;
        // Without a contact list: fills a session's own source and answers whether it has one.
        // Empty: the member picks a file.
        std::function<QCoro::Task<bool>(VCardContactsRepository&)> contactsFile;
        // The people met in sessions, when the contacts add-on made the shared list.
        QPointer<TrustedContacts> trusted;
    };

    // Work that outlives a call ends quietly when `owner` is gone; `host` outlives this.
    ContactExchange(SessionRoom& room, ContactExchangeHost& host, QObject* owner, Setup setup);

    const QList<ContactEntry>& ownEntries() const { return ownEntries_; }
    // The own digests, in the order they are sent.
    QStringList ownDigestList() const;
    // The name of the own contact with that digest, or none.
    std::optional<QString> nameForDigest(const QString& digest) const;
    // The own contact of a number as typed, or none.
    std::optional<ContactEntry> contactFor(const QString& number) const;
    // Adds a contacts file the member picks during the session; the number of its contacts,
    // or none when there is no session or nothing was picked.
    QCoro::Task<std::optional<int>> useVcfFile();
    // Seats whose contacts the member hid in the view; nothing is sent.
    ValueNotifier<QSet<int>>& hiddenSeats() { return hiddenSeats_; }
    void toggleHiddenSeat(int seat);

    bool hasResult() const { return result_.has_value(); }
    const std::optional<MatchResult>& result() const { return result_; }
    // How many times the result was worked out.
    int comparisons() const { return comparisons_; }
    // The session's first comparison result; fails as the session fails.
    QCoro::Task<MatchResult> firstResult() const;
    void failFirstResult(std::exception_ptr error);
    // The last labels frame sent.
    const QMap<QString, QString>& lastLabels() const { return lastLabels_; }

    void setCountryCode(const QString& code) { countryCode_ = code; }
    const QString& countryCode() const { return countryCode_; }
    void setHistory(ConnectHistory* history) { history_ = history; }

    QCoro::Task<> loadContacts();
    void take(const SessionFrame::Digest& frame, bool atHub, const QString& sender);
    void take(const SessionFrame::Labels& frame, bool atHub, const QString& sender);
    void take(const SessionFrame::Card& frame, bool atHub, const QString& sender);
    // A participant's digests no longer stand (it came back, or sends new ones).
    void forget(const QString& seat) { peerPresence_.remove(seat); }
    void recompute();
    // The user id a participant may be recorded under in the history (0: never), and rows
    // not yet written by this session.
    qint64 rememberable(const Participant& participant) const;
    void keepHistory(const QList<ConnectRow>& rows);
    void reset();

private:
    QCoro::Task<QList<ContactEntry>> accountEntries();
    static QList<ContactEntry> merged(const QList<ContactEntry>& entries, const QList<ContactEntry>& extra,
                                      const QString& idPrefix);
    void prepareDigests(const QString& salt);
    // Peers' frames can come faster than a comparison runs: they ask for one, which runs once
    // the frames that are already in have been read.
    void recomputeSoon();
    // Which own digests this participant also has, one flag each.
    std::shared_ptr<const std::vector<char>> presenceOf(const Participant& peer);
    // This participant's labels by own digest, worked out again only when they change.
    std::shared_ptr<const std::vector<QString>> labelsOf(const Participant& peer);
    void maybeSendLabels();
    Participant& participantFor(const QString& id);
    // The rows of the latest comparison.
    void keepMutualHistory();
    // Adds a participant's own card number to the people met in sessions.
    void rememberMutual(const QString& number, const QString& name);

    SessionRoom& room_;
    ContactExchangeHost& host_;
    QObject* owner_;
    Setup setup_;
    QString countryCode_ = SessionPayload::defaultCountryCode;
    QPointer<ConnectHistory> history_;
    QSet<QString> keptRows_;  // number|member id|name of every row handed to the history
    // By seat|member id|name: for each contact id, the matched numbers its rows were built with
    // for that member.
    QHash<QString, QHash<QString, QStringList>> historyBuilt_;

    QList<ContactEntry> ownEntries_;
    ContactOwners owners_;
    OwnDigests ownDigests_;
    OwnIndex ownIndex_;
    // By participant id, while its digests stand.
    QHash<QString, std::shared_ptr<const std::vector<char>>> peerPresence_;
    struct KnownLabels {
        QMap<QString, QString> from;  // the participant's labels they were worked out of
        std::shared_ptr<const std::vector<QString>> byDigest;
    };
    QHash<QString, KnownLabels> peerLabels_;  // by participant id
    // The result's rows and the labels to send, kept between comparisons.
    KeptComparison kept_;
    bool recomputeDue_ = false;
    int comparisons_ = 0;
    std::optional<MatchResult> result_;
    std::shared_ptr<Completion<MatchResult>> firstResult_ = std::make_shared<Completion<MatchResult>>();
    QMap<QString, QString> lastLabels_;
    int fileCounter_ = 0;
    ValueNotifier<QSet<int>> hiddenSeats_;
};

}  // namespace velto
