/*
 * Carries a session's contacts from their source through digests to the shown result. loadContacts
 * and useVcfFile set the own entries, and prepareDigests derives owners, digests and index from
 * them and drops what was worked out from earlier ones. Digest and label frames change a
 * participant and ask for a recompute through the event loop, so several share one run. That run
 * updates the result, shows it, sends names, records history and completes the first result.
 * Digests have to go out before names, since a receiver keeps names only for digests it has.
 */
#include "session_share/src/services/session/contact_exchange.h"

#include "device/src/contacts_unavailable.h"
#include "session_share/src/models/pairing_exception.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QDateTime>
#include <algorithm>
#include <utility>

namespace velto {

namespace {

// The pick or the hand-over keeps the source alive, whatever becomes of the controller.
QCoro::Task<bool> fillSource(std::function<QCoro::Task<bool>(VCardContactsRepository&)> hook,
                             std::shared_ptr<VCardContactsRepository> source) {
    // A hook from the setup takes the place of the file picker. False from either means that no
    // file was given, and both callers then stop.
    if (hook) {
        auto filling = hook(*source);
        const bool filled = co_await filling;
        co_return filled;
    }
    auto picking = source->pickFile();
    const bool picked = co_await picking;
    co_return picked;
}

QCoro::Task<QList<RawContact>> readRaw(std::shared_ptr<VCardContactsRepository> source) {
    auto reading = source->loadRaw();
    QList<RawContact> raw = co_await reading;
    co_return raw;
}

QCoro::Task<QList<ContactEntry>> readSource(std::shared_ptr<VCardContactsRepository> source,
                                            PhoneNormalizer normalizer) {
    auto reading = source->load(std::move(normalizer));
    QList<ContactEntry> entries = co_await reading;
    co_return entries;
}

}  // namespace

ContactExchange::ContactExchange(SessionRoom& room, ContactExchangeHost& host, QObject* owner, Setup setup)
    : room_(room), host_(host), owner_(owner), setup_(std::move(setup)) {}

QCoro::Task<MatchResult> ContactExchange::firstResult() const {
    // The completion is held here, so a session started again meanwhile does not drop it.
    std::shared_ptr<Completion<MatchResult>> first = firstResult_;
    auto waiting = first->wait();
    co_return co_await waiting;
}

void ContactExchange::take(const SessionFrame::Digest& frame, bool atHub, const QString& sender) {
    const QStringList& hashes = frame.hashes;
    QStringList kept;
    kept.reserve(std::min(hashes.size(), digestLimit));
    QSet<QString> set;
    for (const QString& hash : hashes) {
        // The limit counts what is kept, so malformed or repeated texts use up no room.
        if (kept.size() == digestLimit) break;
        if (ContactHasher::looksLikeDigest(hash) && !set.contains(hash)) {
            set.insert(hash);
            kept.append(hash);
        }
    }
    if (kept.size() < hashes.size())
        debugLine(QStringLiteral("session: kept ") + QString::number(kept.size()) + QStringLiteral(" of ") +
                  QString::number(hashes.size()) + QStringLiteral(" digests from ") + sender);
    Participant& peer = participantFor(sender);
    peer.hashes = std::move(set);
    // Without this, presenceOf would go on giving the flags of the earlier set. The list made next
    // is a new object, and by that the kept comparison sees that the peer changed.
    peerPresence_.remove(sender);
    presenceOf(peer);
    // The hub passes on the list it kept, not the one that came, under the id it knows the sender
    // by.
    if (atHub) room_.broadcast(SessionFrame::Digest{.from = sender, .hashes = kept}, sender);
    recomputeSoon();
}

void ContactExchange::take(const SessionFrame::Labels& frame, bool atHub, const QString& sender) {
    const QMap<QString, QString>& labels = frame.labels;
    Participant& peer = participantFor(sender);
    const auto keptAsItIs = [&](auto it) {
        return peer.hashes->contains(it.key()) && it.value().size() <= SessionRoom::nameLimit;
    };
    QMap<QString, QString> kept;
    // Labels that arrive before their sender's digests are all dropped: whole starts false, and
    // the slower branch needs the hashes too. It also keeps keptAsItIs from reading hashes that
    // are absent.
    bool whole = peer.hashes.has_value();
    for (auto it = labels.cbegin(); whole && it != labels.cend(); ++it) whole = keptAsItIs(it);
    // Mostly every label stands as it came, and the frame's map is shared rather than built again.
    if (whole)
        kept = labels;
    else if (peer.hashes)
        for (auto it = labels.cbegin(); it != labels.cend(); ++it)
            // In key order: each goes in at the end.
            if (peer.hashes->contains(it.key()))
                kept.insert(kept.cend(), it.key(), it.value().left(SessionRoom::nameLimit));
    if (kept.size() < labels.size())
        debugLine(QStringLiteral("session: kept ") + QString::number(kept.size()) + QStringLiteral(" of ") +
                  QString::number(labels.size()) + QStringLiteral(" labels from ") + sender);
    peer.labels = kept;
    if (atHub) room_.broadcast(SessionFrame::Labels{.from = sender, .labels = kept}, sender);
    recomputeSoon();
}

void ContactExchange::take(const SessionFrame::Card& frame, bool atHub, const QString& sender) {
    ContactCard card = frame.contact();
    Participant& peer = participantFor(sender);
    // An empty card takes back the one sent earlier.
    peer.card = card.isEmpty() ? std::nullopt : std::optional<ContactCard>(card);
    if (atHub) {
        SessionFrame::Card tagged = frame;
        tagged.from = sender;
        room_.broadcast(tagged, sender);
    }
    // A card with a blank name is remembered under the participant's name. Only the card's own
    // name is cut to the limit here.
    if (peer.card)
        rememberMutual(card.phone, card.name.trimmed().isEmpty() ? peer.name : card.name.trimmed().left(SessionRoom::nameLimit));
    // A card changes no match, so the phase is shown again without a recompute.
    host_.showContactsPhase();
}

qint64 ContactExchange::rememberable(const Participant& participant) const {
    // 0 stands for a participant who must not be recorded: one who did not agree, one without an
    // account id or, below, the member's own account on another device.
    if (!participant.remember || participant.userId < 1) return 0;
    if (participant.userId == host_.ownUserId()) return 0;
    return participant.userId;
}

void ContactExchange::keepMutualHistory() {
    if (!history_ || !result_ || result_->mutual.isEmpty()) return;
    // The result names its peers by seat only, so each position is led back through the seat to
    // the participant. A seat no longer taken gives a null pointer, and its position makes no
    // rows.
    QMap<int, QString> idOfSeat;
    for (const Participant& peer : room_.seats().all()) idOfSeat.insert(Seating::seatFor(peer.id), peer.id);
    QList<const Participant*> byPosition;
    for (const PeerSummary& summary : result_->peers) {
        auto id = idOfSeat.constFind(summary.seat);
        byPosition.append(id == idOfSeat.cend() ? nullptr : room_.seats().find(*id));
    }
    QList<qint64> memberIds;
    // The contacts whose rows were built for each position's member, as it is named now: only
    // new mutual contacts, or ones with other matched numbers, make rows.
    QStringList builtKeys;
    bool anyone = false;
    for (const Participant* peer : byPosition) {
        const qint64 memberId = peer ? rememberable(*peer) : 0;
        memberIds.append(memberId);
        // The name is part of the key, so a member who changes it gets rows built anew under the
        // new name.
        const QString key = memberId ? peer->id + u'|' + QString::number(memberId) + u'|' + peer->name : QString();
        if (memberId) historyBuilt_[key];
        builtKeys.append(key);
        anyone = anyone || memberId != 0;
    }
    if (!anyone) return;
    // Taken once every key is in, so that no later insertion moves them.
    QList<QHash<QString, QStringList>*> built;
    for (const QString& key : builtKeys) built.append(key.isEmpty() ? nullptr : &historyBuilt_[key]);
    const QDateTime now = QDateTime::currentDateTime();
    QList<ConnectRow> rows;
    for (const MutualContact& contact : result_->mutual)
        for (int position : contact.peers) {
            if (position < 0 || position >= memberIds.size() || memberIds[position] == 0) continue;
            QStringList& rowsFor = (*built[position])[contact.entry.id];
            // Unchanged numbers make no rows again. When a contact matched on one number gains a
            // second, rows for both are built, and keepHistory drops the one it has already passed
            // on.
            if (rowsFor == contact.numbers) continue;
            rowsFor = contact.numbers;
            for (const QString& number : contact.numbers)
                rows.append(ConnectRow{.number = number,
                                       .memberId = memberIds[position],
                                       .memberName = byPosition[position]->name,
                                       .lastSeen = now});
        }
    keepHistory(rows);
}

void ContactExchange::keepHistory(const QList<ConnectRow>& rows) {
    if (!history_) return;
    QList<ConnectRow> fresh;
    for (const ConnectRow& row : rows) {
        // A row is handed over once for each number, member and name while keptRows_ holds its
        // key, so a later match in that time does not move lastSeen.
        const QString key = row.number + u'|' + QString::number(row.memberId) + u'|' + row.memberName;
        if (keptRows_.contains(key)) continue;
        keptRows_.insert(key);
        fresh.append(row);
    }
    if (!fresh.isEmpty()) startTask(QStringLiteral("connect history"), history_->keep(std::move(fresh)));
}

void ContactExchange::rememberMutual(const QString& number, const QString& name) {
    const QString trimmed = number.trimmed();
    if (trimmed.isEmpty() || !setup_.trusted) return;
    // Stored in normalised form; a number that cannot be normalised is left out without a message.
    const std::optional<QString> normal = PhoneNormalizer(countryCode_).normalize(trimmed);
    if (!normal) return;
    TrustedContact record;
    record.number = *normal;
    record.name = name;
    record.lastSeen = QDateTime::currentDateTime();
    record.appOpen = true;
    startTask(QStringLiteral("trusted contacts"), setup_.trusted->remember(std::move(record)));
}

Participant& ContactExchange::participantFor(const QString& id) {
    if (Participant* known = room_.seats().find(id)) return *known;
    // A frame may come from an id that has no participant yet. One with just the id is made to
    // hold what the frame brings.
    room_.seats().put(Participant{.id = id});
    return *room_.seats().find(id);
}

std::shared_ptr<const std::vector<char>> ContactExchange::presenceOf(const Participant& peer) {
    auto known = peerPresence_.find(peer.id);
    if (known != peerPresence_.end()) return *known;
    // A participant without digests gets a list of zeros. The list stays until new digests come
    // from it or the own digests are prepared again.
    return *peerPresence_.insert(peer.id, std::make_shared<const std::vector<char>>(
                                              ownIndex_.presenceIn(peer.hashes.value_or(QSet<QString>()))));
}

std::shared_ptr<const std::vector<QString>> ContactExchange::labelsOf(const Participant& peer) {
    auto known = peerLabels_.find(peer.id);
    // Labels are kept as they came, so an unchanged list shares its data and compares at once.
    if (known != peerLabels_.end() && known->from == peer.labels) return known->byDigest;
    return peerLabels_
        .insert(peer.id, KnownLabels{peer.labels, std::make_shared<const std::vector<QString>>(ownIndex_.labelsIn(peer.labels))})
        ->byDigest;
}

void ContactExchange::recomputeSoon() {
    if (recomputeDue_) return;
    recomputeDue_ = true;
    // Three frames handled before the event loop turns lead to one recompute. With owner_ as the
    // context, Qt drops the queued call when that object is destroyed.
    QMetaObject::invokeMethod(
        owner_,
        [this] {
            // A direct recompute or a reset in the meantime has cleared the flag, and the queued
            // call then does nothing.
            if (recomputeDue_) recompute();
        },
        Qt::QueuedConnection);
}

void ContactExchange::recompute() {
    recomputeDue_ = false;
    // Each peer's digests are looked up once, when they come; the kept comparison then works
    // out again only the rows of the own digests whose peers changed.
    std::vector<KeptComparison::Peer> ready;
    QList<PeerSummary> peers;
    for (const Participant& peer : room_.seats().all()) {
        if (!peer.isReady()) continue;
        // Both lists grow together, so a position in a row's peers is also the index into the
        // result's peers.
        ready.push_back(KeptComparison::Peer{.id = peer.id, .presence = presenceOf(peer), .labels = labelsOf(peer)});
        peers.append(PeerSummary{.name = peer.name, .seat = Seating::seatFor(peer.id)});
    }
    // Without peers there is nothing to do unless an earlier result exists; then the run goes on,
    // so that its rows are emptied.
    if (peers.isEmpty() && !result_) return;
    ++comparisons_;
    // Taken out of the result while they change, so that no copy of them is made.
    QList<MutualContact> mutual = result_ ? std::move(result_->mutual) : QList<MutualContact>();
    kept_.update(ownIndex_, std::move(ready), mutual);
    result_ = MatchResult{.mutual = std::move(mutual), .peers = std::move(peers)};
    host_.showContactsPhase();
    // Follows the update, which brings the names to send up to date; the history after it reads
    // the new result_.
    maybeSendLabels();
    keepMutualHistory();
    // One ready peer is enough, even with no mutual contact. The test for completion keeps later
    // runs from completing it a second time.
    if (!room_.isClosed() && !firstResult_->isCompleted()) firstResult_->complete(*result_);
}

void ContactExchange::maybeSendLabels() {
    if (!host_.sharesNames()) return;
    // The names follow the digests, so equal maps are equal digests. A frame that changes no
    // one's digests (labels, a card) leaves the map as it was sent, and they compare at once.
    const QMap<QString, QString>& labels = kept_.labelsForMutual();
    // Before any match both maps are empty and nothing is sent. When the last match goes, the
    // empty map differs from the one sent before and goes out, which clears the names at the
    // receivers.
    if (labels == lastLabels_) return;
    lastLabels_ = labels;
    room_.broadcast(SessionFrame::Labels{.from = room_.ownSeatId(), .labels = labels}, QString());
}

QStringList ContactExchange::ownDigestList() const {
    QStringList digests;
    digests.reserve(ownDigests_.size());
    for (const auto& [digest, number] : ownDigests_) digests.append(digest);
    return digests;
}

std::optional<QString> ContactExchange::nameForDigest(const QString& digest) const {
    for (const auto& [own, number] : ownDigests_)
        if (own == digest) {
            auto owner = owners_.constFind(number);
            if (owner != owners_.cend()) return owner->name;
        }
    return std::nullopt;
}

std::optional<ContactEntry> ContactExchange::contactFor(const QString& number) const {
    // The entries' numbers are normalised with the same country code, and only equal forms meet in
    // owners_.
    const std::optional<QString> normal = PhoneNormalizer(countryCode_).normalize(number);
    if (!normal) return std::nullopt;
    auto owner = owners_.constFind(*normal);
    if (owner == owners_.cend()) return std::nullopt;
    return *owner;
}

void ContactExchange::toggleHiddenSeat(int seat) {
    QSet<int> seats = hiddenSeats_.value();
    // remove tells whether the seat was in the set, so a seat found there is taken out and another
    // is put in.
    if (!seats.remove(seat)) seats.insert(seat);
    hiddenSeats_.setValue(std::move(seats));
}

QCoro::Task<> ContactExchange::loadContacts() {
    QList<ContactEntry> entries;
    if (QPointer<ContactsCache> cache = setup_.contactsCache) {
        if (!cache->index()) host_.showLoadingContacts();
        // A cache that cannot be read does not end the loading yet, as the account's contacts may
        // be enough. Its message is kept for the case that both give nothing.
        std::optional<QString> unavailable;
        try {
            auto loading = guarded(owner_, cache->load(countryCode_));
            SharedContactsIndex index = co_await loading;
            if (index) entries = index->entries();
        } catch (const ContactsUnavailable& error) {
            unavailable = error.message();
        }
        auto asking = guarded(owner_, accountEntries());
        const QList<ContactEntry> extra = co_await asking;
        if (!extra.isEmpty()) entries = merged(entries, extra, QStringLiteral("account-"));
        if (entries.isEmpty()) throw PairingException(unavailable.value_or(noNumbersSentence));
    } else {
        host_.showLoadingContacts();
        auto source = std::make_shared<VCardContactsRepository>();
        auto picking = guarded(owner_, fillSource(setup_.contactsFile, source));
        if (!co_await picking) throw PairingException(ContactsUnavailable::pickAFile);
        auto reading = guarded(owner_, readSource(source, PhoneNormalizer(countryCode_)));
        entries = co_await reading;
        if (entries.isEmpty())
            throw PairingException(source->holdsServerList() ? ContactsUnavailable::noNumbersInBackup
                                                             : ContactsUnavailable::noNumbersInFile);
    }
    // Set only after the last check for empty entries, so a failed or cancelled read leaves the
    // earlier ones standing.
    ownEntries_ = std::move(entries);
    prepareDigests(host_.sessionSalt().value_or(QString()));
}

QCoro::Task<QList<ContactEntry>> ContactExchange::accountEntries() {
    if (!setup_.accountContacts) co_return QList<ContactEntry>();
    // The account's contacts are an addition: a failure is written as a debug line and counts as
    // an empty list, so the session goes on with the others.
    auto asking = attempt([this] { return guarded(owner_, setup_.accountContacts()); });
    Attempt<QList<ContactEntry>> asked = co_await asking;
    if (asked) co_return std::move(*asked);
    debugLine(QStringLiteral("account contacts: ") + velto::errorText(asked.failure()));
    co_return QList<ContactEntry>();
}

QList<ContactEntry> ContactExchange::merged(const QList<ContactEntry>& entries, const QList<ContactEntry>& extra,
                                             const QString& idPrefix) {
    QSet<QString> known;
    for (const ContactEntry& entry : entries)
        for (const QString& number : entry.numbers) known.insert(number);
    QList<ContactEntry> result = entries;
    for (const ContactEntry& entry : extra) {
        // An entry with one new number is added whole: with 1 and 2 known, an entry with 2 and 3
        // comes in with both, and one with just 1 is skipped. An entry without numbers is skipped
        // too, since all_of is true for an empty range.
        const bool allKnown = std::all_of(entry.numbers.cbegin(), entry.numbers.cend(),
                                          [&](const QString& number) { return known.contains(number); });
        if (allKnown) continue;
        ContactEntry copy = entry;
        // OwnIndex joins numbers by entry id, so ids from two sources must not meet: "7" from the
        // account becomes "account-7".
        if (!copy.id.isEmpty()) copy.id = idPrefix + copy.id;
        result.append(std::move(copy));
    }
    return result;
}

void ContactExchange::prepareDigests(const QString& salt) {
    // Decoding comes first because it can throw, and nothing has been cleared by then.
    const ContactHasher hasher(ContactHasher::decodeSalt(salt));
    // The old index still points into this hash, so nothing may use it until it is replaced below.
    owners_.clear();
    QStringList numbers;
    for (const ContactEntry& entry : ownEntries_)
        for (const QString& number : entry.numbers)
            if (!owners_.contains(number)) {
                // The first entry with a number owns it; later ones with the same number add no
                // second digest.
                owners_.insert(number, entry);
                numbers.append(number);
            }
    ownDigests_ = hasher.digestAll(numbers);
    ownIndex_ = OwnIndex(ownDigests_, owners_);
    // Both caches are lists by digest position, and the positions have just changed. The kept
    // comparison is reset for the same reason.
    peerPresence_.clear();
    peerLabels_.clear();
    kept_.reset();
}

QCoro::Task<std::optional<int>> ContactExchange::useVcfFile() {
    const std::optional<QString> salt = host_.sessionSalt();
    if (!salt) co_return std::nullopt;
    auto source = std::make_shared<VCardContactsRepository>();
    auto picking = guarded(owner_, fillSource(nullptr, source));
    if (!co_await picking) co_return std::nullopt;
    auto reading = guarded(owner_, readRaw(source));
    // Raw contacts are read here because the cache takes them in that form; the session gets the
    // normalised ones.
    const QList<RawContact> raw = co_await reading;
    const QList<ContactEntry> entries = ContactsRepository::normalize(raw, PhoneNormalizer(countryCode_));
    if (entries.isEmpty()) throw PairingException(ContactsUnavailable::noNumbersInFile);
    if (setup_.contactsCache) setup_.contactsCache->addContacts(raw);
    // Keeps files apart: id "1" becomes "file1-1" from the first file and "file2-1" from the
    // second.
    ++fileCounter_;
    ownEntries_ = merged(ownEntries_, entries, QStringLiteral("file") + QString::number(fileCounter_) + u'-');
    prepareDigests(*salt);
    // Forgets what was sent, so that the recompute below sends the names again even when the map
    // comes out the same.
    lastLabels_.clear();
    // Goes out before the recompute, which may send names: a receiver drops a name whose digest it
    // does not have yet.
    room_.broadcast(SessionFrame::Digest{.from = room_.ownSeatId(), .hashes = ownDigestList()}, QString());
    recompute();
    room_.redraw();
    // Counts the file's usable entries, including those merged left out because their numbers were
    // known.
    co_return int(entries.size());
}

void ContactExchange::failFirstResult(std::exception_ptr error) { firstResult_->fail(std::move(error)); }

void ContactExchange::reset() {
    result_.reset();
    ownDigests_.clear();
    // Emptied before owners_ is cleared, as the index points into that hash.
    ownIndex_ = OwnIndex();
    peerPresence_.clear();
    peerLabels_.clear();
    kept_.reset();
    historyBuilt_.clear();
    // A recompute still waiting in the event loop finds this off and leaves the cleared state
    // alone.
    recomputeDue_ = false;
    owners_.clear();
    lastLabels_.clear();
    // A completion still pending is kept, so whoever already waits on it gets the next session's
    // first result; only a used one is replaced.
    if (firstResult_->isCompleted()) firstResult_ = std::make_shared<Completion<MatchResult>>();
}

}  // namespace velto
