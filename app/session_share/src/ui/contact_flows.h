#pragma once
// How a member passes contacts on in a session and keeps the ones others pass to them: who holds
// which contact, the own contacts that take part, received contacts grouped by number, the
// picker of people, the questions before anything is sent, and the save of a received card.
#include "device/src/contact_entry.h"
#include "session_share/src/models/match_result.h"
#include "session_share/src/models/participant.h"
#include "session_share/src/services/session/session_controller.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace velto {

// Who has a contact with each normal phone number. It is built whenever the result or the people
// change, so it keeps each number's peer positions (shared with the result where one contact has
// the number) and turns them into ids only for the rows shown.
class HolderIndex {
public:
    HolderIndex() = default;
    HolderIndex(const QList<Participant>& ready, const MatchResult& result);
    // How many numbers the index knows.
    qsizetype size() const { return positions_.size(); }
    // The ids of the ready participants who have a contact with any of the numbers.
    QSet<QString> holdersOf(const QStringList& numbers) const;

private:
    QStringList ids_;
    QHash<QString, QList<int>> positions_;
};

// The present participants whose digests arrived, by seat: the positions of a result's peers.
QList<Participant> readyParticipants(const SessionController& controller);
QSet<QString> holdersOfMutual(const SessionController& controller, const MutualContact& contact);
HolderIndex holderIndex(const SessionController& controller, const MatchResult& result);
// The same over a ready list the caller took.
HolderIndex holderIndex(const QList<Participant>& ready, const MatchResult& result);

// The last holder index, kept while the result and the ids of all participants stay the same.
class HolderIndexCache {
public:
    const HolderIndex& of(const QList<Participant>& participants, const std::optional<MatchResult>& result);
    void clear() { built_ = false; }

private:
    HolderIndex index_;
    std::optional<MatchResult> result_;
    QString ids_;
    bool built_ = false;
};
QSet<QString> holdersOf(const HolderIndex& index, const ContactEntry& entry);
// The own contacts with an id and a number that match the search, in the session's order.
QList<ContactEntry> yourContacts(const SessionController& controller, const QString& query);
// Received contacts grouped by the last ten digits of their number (else the number, else the
// name), groups in the order their first contact came.
QList<QList<SharedContact>> mergeShared(const QList<SharedContact>& received);
QString sharedContactName(const SharedContact& contact);
// "", "Ann", "Ann and Bo", "Ann, Bo and Cy".
QString peopleNames(const QStringList& names);
// Whether a received contact of this number was saved during this run of the app.
bool sharedNumberSaved(const QString& number);

// Each ends quietly once its context is gone, sending nothing.
QCoro::Task<> shareContactFlow(QWidget* context, SessionController* controller, ContactEntry entry,
                               QSet<QString> holders);
QCoro::Task<> revealContactsFlow(QWidget* context, SessionController* controller, QList<MutualContact> ticked,
                                 bool withNumbers);
// The ticked people, or none when cancelled.
QCoro::Task<std::optional<QList<Participant>>> pickSessionPeople(QWidget* context, QList<Participant> people,
                                                                 QString title, bool allTicked = false);
QCoro::Task<> askSaveSharedContact(QWidget* context, SharedContact contact);
// True when a file was written.
QCoro::Task<bool> saveSharedContact(QWidget* context, SharedContact contact);

// A round dot in a person's seat colour, named by the person for a screen reader and a tooltip;
// a hollow one has only its border.
class SeatDot : public QWidget {
    Q_OBJECT
public:
    SeatDot(QColor colour, QString name, int diameter, QWidget* parent = nullptr);
    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

// One group of received contacts: its senders' dots, the name, the number or "Name only", and
// copy and save.
class SharedWithYouTile : public QWidget {
    Q_OBJECT
public:
    SharedWithYouTile(SharedContact first, QList<SharedContact> group, QWidget* parent = nullptr);
    QPushButton* saveButton() const { return save_; }

private:
    void redraw();
    QCoro::Task<> save();
    void copy();
    bool hasNumber() const { return !first_.number.trimmed().isEmpty(); }
    bool isSaved() const { return savedHere_ || sharedNumberSaved(first_.number); }

    SharedContact first_;
    QList<SharedContact> group_;
    bool saving_ = false;
    bool savedHere_ = false;
    QWidget* end_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace velto
