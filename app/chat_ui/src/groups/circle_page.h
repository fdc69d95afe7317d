#pragma once
// The page of one circle: what the member writes goes to each person in the member's own chat
// with them (CircleFanOut), above it the circle's history, and in its menu the circle's people,
// its name and picture, acting on everyone at once and deleting it. It hosts the conversation
// page in circle mode. It closes with a user id when a person was picked on the people page.
#include "chat_ui/src/groups/circle_members.h"
#include "zavevid/src/friend_circle.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace velto {

class AppearOffline;
class BarAction;
class KeyedRowList;
class BlockedMembers;
class CircleFanOut;
class VeltoChat;
class VeltoCircles;
struct VeltoMenuItem;

class CirclePage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        VeltoChat& chat;
        VeltoCircles& circles;
        AppearOffline& offline;
        BlockedMembers& blocked;
        CircleMembers& members;
    };

    CirclePage(Services services, qint64 circleId, QWidget* parent = nullptr);
    ~CirclePage() override;

    qint64 circleId() const { return circleId_; }
    bool busy() const { return busy_; }
    // False while the circle is not known (not loaded yet, or deleted elsewhere).
    bool showsCircle() const;
    // The history as shown, oldest first: day labels and the events' words.
    QStringList historyShown() const;
    QString hint() const;
    std::vector<VeltoMenuItem> menuItems() const;
    CircleFanOut& fanOut() const { return *fanOut_; }

    QCoro::Task<> openMenu();
    // Runs the menu row with that value.
    QCoro::Task<> act(QString value);
    QCoro::Task<> openPeople();

private:
    std::optional<FriendCircle> circle() const;
    void redraw();
    void showCircle(const FriendCircle& circle);
    QWidget* makeBar(QWidget* parent);
    QWidget* makeHistory(QWidget* parent);
    void fillHistory();
    void say(const QString& text);
    // One action at a time; a second one while busy is dropped. `done` is the banner after it.
    QCoro::Task<> run(std::function<QCoro::Task<>()> action, QString done = {});
    // The same for an action that gives its own banner (none when empty). A failure shows its
    // sentence instead; nothing is shown once the page is gone.
    QCoro::Task<> runReporting(std::function<QCoro::Task<QString>()> action);

    QCoro::Task<> rename();
    QCoro::Task<> changePicture();
    QCoro::Task<> appearOfflineAll();
    QCoro::Task<> appearOnlineAll();
    QCoro::Task<> blockAll();
    QCoro::Task<> unblockAll();
    QCoro::Task<> deleteCircle();

    Services services_;
    qint64 circleId_;
    bool busy_ = false;
    std::shared_ptr<CircleFanOut> fanOut_;
    QStackedWidget* stack_;
    QWidget* waiting_;
    QWidget* conversation_ = nullptr;
    QPointer<QLabel> barName_;
    QPointer<BarAction> more_;
    QPointer<KeyedRowList> history_;
    QPointer<QLabel> hint_;
    QStringList historyShown_;
};

}  // namespace velto
