#pragma once
// Everyone in the running session, as a fold card "In this session": what this device knows of
// each person (mutual connections, friendship, the card they shared) and the person actions:
// ask to be friends, unfriend, poke, chat, open the profile. While shown it is where the
// session's alerts open their dialogs when no root page is up.
#include "session_share/src/models/participant.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class SessionController;
class VeltoFoldCard;

// What a person's row shows of them, worked out when drawn.
struct SessionPerson {
    Participant participant;
    qint64 userId = 0;
    bool mine = false;    // the member's other device
    bool friendOf = false;
    bool canChat = false;
    std::optional<int> sharedCount{};

    // "2 Mutual connections · left · Velto One friend · +1 (555) 000-0001 · ann@example.org"
    QString subtitle() const;
};

SessionPerson sessionPerson(const SessionController& controller, const Participant& participant);

class SessionPeopleSection : public QWidget {
    Q_OBJECT
public:
    static inline const QString foldKey = QStringLiteral("zavevid.session.people");

    explicit SessionPeopleSection(SessionController* controller, QWidget* parent = nullptr);
    ~SessionPeopleSection() override;
    void setController(SessionController* controller);
    VeltoFoldCard* card() const { return card_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    QWidget* personRow(const SessionPerson& person, QWidget* parent);
    QCoro::Task<> askFriend(Participant participant);
    QCoro::Task<> unfriend(Participant participant);

    QPointer<SessionController> controller_;
    QList<QMetaObject::Connection> listening_;
    VeltoFoldCard* card_ = nullptr;
    QWidget* holder_ = nullptr;
    QWidget* body_ = nullptr;
    bool watched_ = false;
};

}  // namespace velto
