#pragma once
// The page of one group chat: its name and size, the member's own standing, its kind and welcome
// message, and every member with their role. Staff change the group here (rename, invite, make
// admins, kind and welcome); the owner also takes admin away, removes people, hands the group
// over and deletes it. What each member may do follows their role and their own status in the
// local conversation: someone no longer in the group sees the members but changes nothing.
// Every change goes to the service, is written into the group conversation, and reloads.
#include "chat_simple/src/server/group_records.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QPushButton;
class QSpacerItem;
class QVBoxLayout;

namespace velto {

class KeyedRowList;
class PageFrame;
class VeltoChat;

// "You" for the member signed in to `engine`, else the friends list's name for them.
QString groupMemberName(qint64 userId, const VeltoChat& engine);

// Who may do what on the page, from the loaded group and the member's status in it.
struct GroupRights {
    bool rename = false;
    bool changeKind = false;
    bool welcome = false;
    bool add = false;
    bool makeAdmin = false;
    bool owner = false;  // takes admin away, hands over, removes and withdraws
    bool leave = false;
    bool deleteGroup = false;

    static GroupRights of(const GroupInfo& info, const QString& myStatus);
};

class GroupInfoPage : public QWidget {
    Q_OBJECT
public:
    GroupInfoPage(VeltoChat& engine, qint64 groupId, QWidget* parent = nullptr);

    PageFrame& frame() const { return *frame_; }
    const std::optional<GroupInfo>& info() const { return info_; }
    bool busy() const { return busy_; }
    // Loads the group from the service (and writes it into the group conversation).
    QCoro::Task<> read();
    // The member menu's values, for the rows the member may see.
    std::vector<QString> memberChoices(const GroupMember& member) const;
    // Runs a member menu choice ("admin", "remove", "chat", …) on that member.
    QCoro::Task<> choose(GroupMember member, QString value);

private:
    void redraw();
    // The column's parts that stay while the page lives; the rows above the buttons follow the group.
    void buildColumn();
    QWidget* header(const GroupRights& rights, QWidget* parent);
    QWidget* memberRow(const GroupMember& member, QWidget* parent);
    // One change at a time: dropped while busy; reloads after; a failure is its sentence.
    // A change made on the service. Callers name it, and the task of guard, before awaiting: a
    // temporary made inside a co_await expression may be destroyed twice.
    using Work = std::function<QCoro::Task<>()>;
    QCoro::Task<> guard(Work action, QString done = {});
    void run(Work work);
    QString myStatus() const;
    QCoro::Task<> memberMenu(GroupMember member);
    QCoro::Task<> transfer(GroupMember member);
    QCoro::Task<> invite();
    QCoro::Task<> setWelcome();
    QCoro::Task<> setKind();
    QCoro::Task<> rename();
    QCoro::Task<> leave();
    QCoro::Task<> deleteGroup();

    VeltoChat& engine_;
    qint64 groupId_;
    PageFrame* frame_;
    KeyedRowList* rows_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* leave_ = nullptr;
    QSpacerItem* deleteGap_ = nullptr;
    QPushButton* delete_ = nullptr;
    std::optional<GroupInfo> info_;
    QString problem_;
    bool busy_ = false;
};

}  // namespace velto
