#pragma once
// The member-state pieces of a friend's conversation page and of member lists: the "Blocked"
// badge, the bars for a blocked friend, for appearing offline to them and for their changed
// security key. Each one shows nothing while its state is off and follows its service live.
#include <QString>
#include <QWidget>

class QMargins;

namespace velto {

class AppearOffline;
class BlockedMembers;
class DeviceKeys;

class BlockedBadge : public QWidget {
    Q_OBJECT
public:
    BlockedBadge(BlockedMembers& blocks, qint64 userId, QMargins insets, QWidget* parent = nullptr);

private:
    void redraw();
    BlockedMembers& blocks_;
    qint64 userId_;
    QWidget* pill_ = nullptr;
};

class BlockedBar : public QWidget {
    Q_OBJECT
public:
    // `inComposer`: the bar stands where the composer would.
    BlockedBar(BlockedMembers& blocks, qint64 userId, QString name, bool inComposer, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();
    BlockedMembers& blocks_;
    qint64 userId_;
    QString name_;
    bool inComposer_;
    QWidget* content_ = nullptr;
};

class AppearOfflineBar : public QWidget {
    Q_OBJECT
public:
    AppearOfflineBar(AppearOffline& offline, qint64 userId, QString name, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();
    AppearOffline& offline_;
    qint64 userId_;
    QString name_;
    QWidget* content_ = nullptr;
};

class IdentityChangedBar : public QWidget {
    Q_OBJECT
public:
    IdentityChangedBar(DeviceKeys& keys, qint64 userId, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();
    DeviceKeys& keys_;
    qint64 userId_;
    QWidget* content_ = nullptr;
};

}  // namespace velto
