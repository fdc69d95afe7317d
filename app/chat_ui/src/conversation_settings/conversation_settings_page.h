#pragma once
// "Chat settings" of a one-to-one chat with a friend: the member's name for them, how fast
// they may write, what of theirs is refused and until when, the disappearing time, with the
// chat's media, the friend's colour, other features' cards and the safety number around them.
// Each change goes to the service through the chat engine at once, one at a time, and the page
// shows the service's answer.
#include "chat_simple/src/server/message_call_records.h"
#include "platform/src/json.h"
#include "zavevid/src/velto_friend.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QScrollArea;

namespace velto {

class KeyedRowList;
class TextController;
class VeltoChat;
class VeltoFolds;

// Where the settings page reads the friend: their label and their record in the friends list.
class ConversationPeople {
public:
    virtual QString labelOf(qint64 userId) const = 0;
    virtual std::optional<VeltoFriend> byId(qint64 userId) const = 0;
    // The friends list's.
    static const ConversationPeople& friendsList();

protected:
    ~ConversationPeople() = default;
};

class ConversationSettingsPage : public QWidget {
    Q_OBJECT
public:
    // `people` is the friends list's unless replaced (tests, the gallery); it outlives the page.
    ConversationSettingsPage(qint64 userId, VeltoChat& chat, VeltoFolds& folds, const ConversationPeople& people,
                             QWidget* parent = nullptr);
    explicit ConversationSettingsPage(qint64 userId, QWidget* parent = nullptr);
    ~ConversationSettingsPage() override;

    static QCoro::Task<> open(const QWidget* context, qint64 userId);

    const std::optional<ConversationLimits>& limits() const { return limits_; }
    bool busy() const { return busy_; }
    // The hours the Disappearing card shows: the service's, else the chat's, else 48.
    qint64 disappearHours() const;

    // Sends one change unless one is on its way; `done` is said when it is through.
    QCoro::Task<> change(Json changes, std::optional<QString> done = std::nullopt);
    // Turns a refusal on (asking for how long) or off.
    QCoro::Task<> refuse(QString label, QString key, bool on);

private:
    // What the cards show of the engine: a change of anything else leaves them (and an open
    // drop-down or the name being typed) as they are.
    struct Drawn {
        QString label;
        qint64 disappearHours = 0;
        bool known = false;
        bool operator==(const Drawn&) const = default;
    };
    Drawn drawnNow() const;
    void chatChanged();
    QCoro::Task<> read();
    void redraw();
    QWidget* nameCard(QWidget* parent);
    QWidget* limitsCard(QWidget* parent);
    QWidget* refusalsCard(QWidget* parent);
    QWidget* disappearCard(QWidget* parent);
    QWidget* safetyCard(QWidget* parent);
    QWidget* refusalRow(const QString& label, const QString& key, bool on, const std::optional<Timestamp>& until,
                        QWidget* parent);
    // A control that takes no second change while one is on its way; enabled again once it is through.
    template <typename Control>
    Control* lockedWhileBusy(Control* control) {
        lockedWhileBusy_.emplace_back(control);
        control->setEnabled(!busy_);
        return control;
    }
    void applyBusy();
    // Counts an answer (or a failure) for each card the changes were made on.
    void answeredOn(const Json& changes);
    QString problemOf(std::exception_ptr error) const;
    void say(const QString& text);

    qint64 userId_;
    VeltoChat& chat_;
    VeltoFolds& folds_;
    const ConversationPeople& people_;
    std::optional<ConversationLimits> limits_;
    std::optional<QString> problem_;
    bool busy_ = false;
    std::unique_ptr<TextController> name_;
    Drawn drawn_;
    // Counts the times the settings cards are to show the service's settings again: each read
    // makes them all anew; an answer, a failure or a dismissed question remakes the card it was
    // made on, its controls as the service has them.
    int settingsShown_ = 0;
    static constexpr const char* limitsCardKey = "limits";
    static constexpr const char* refusalsCardKey = "refusals";
    static constexpr const char* disappearCardKey = "disappear";
    QHash<QString, int> answered_;
    std::vector<QPointer<QWidget>> lockedWhileBusy_;
    QScrollArea* scroll_;
    KeyedRowList* cards_;
};

}  // namespace velto
