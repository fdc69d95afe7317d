#pragma once
// The page that makes a group: its name, the friends ticked to invite, people added by user id,
// pin or @handle, the group's kind and welcome message. It closes with the new group's chat key
// ("g" and the id) so the chats list opens that chat; going back answers nothing. Given the
// circles it makes a circle instead: a name and ticked friends only, closing with "c" and the
// new circle's id.
#include "chat_services/src/chats/chats_order.h"

#include <QList>
#include <QVariant>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace velto {

class KeyedRowList;
class PageFrame;
class PageTask;
class TextController;
class VeltoButton;
class VeltoChat;
class VeltoCircles;

class NewGroupPage : public QWidget {
    Q_OBJECT
public:
    explicit NewGroupPage(VeltoChat& engine, VeltoCircles* circles = nullptr, QWidget* parent = nullptr);
    bool makesCircle() const { return circles_ != nullptr; }

    QLineEdit* nameField() const { return name_; }
    TextController& search() { return *search_; }
    // Ticks the friend with that id (false when not offered).
    bool tick(qint64 userId, bool ticked = true);
    // A user id (an integer) or a pin or @handle (a text), as the "Someone else" question adds it.
    void addOther(const QVariant& other);
    void setKind(const QString& kind);
    void setWelcome(std::optional<QString> welcome);
    QString kind() const { return kind_; }
    QString explanation() const;
    QString makeLabel() const;
    QString welcomeShown() const;
    // Makes the group; a missing name or nobody to invite is one banner.
    void make();
    PageTask& making() const { return *making_; }

private:
    struct Pick {
        ListedFriend person;
        QCheckBox* box;
    };

    QLineEdit* buildName(QWidget* body);
    QWidget* buildPicks(QWidget* body);
    QCoro::Task<> makeGroup();
    QCoro::Task<> makeCircle(QString name, QList<qint64> members);
    QCoro::Task<> askKind();
    QCoro::Task<> askWelcome();
    QCoro::Task<> askSomeoneElse();
    QList<qint64> chosen() const;
    void redraw();
    void filterPicks();
    void redrawOthers();

    VeltoChat& engine_;
    VeltoCircles* circles_;
    PageFrame* frame_;
    QLabel* explain_;
    QLineEdit* name_;
    KeyedRowList* kindRow_;
    KeyedRowList* welcomeRow_;
    VeltoButton* makeButton_;
    TextController* search_;
    QVBoxLayout* picksLayout_;
    QLabel* noFriends_;
    KeyedRowList* othersRows_;
    std::vector<Pick> picks_;
    QList<QVariant> others_;
    QString kind_;
    std::optional<QString> welcome_;
    PageTask* making_;
};

}  // namespace velto
