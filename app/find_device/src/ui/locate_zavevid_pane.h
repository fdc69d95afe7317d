#pragma once
// The friends side of the find-device page: the pane with its "Setup" tab (the trusted-friends
// editor) and its helping tab, where a member approves or declines what friends who lost their
// phone ask of them and asks on a friend's behalf from this phone; the owner's warning cards
// about requests for their own devices; and the countdown several of them show.
#include "find_device/src/locate_zavevid.h"
#include "find_device/src/ui/find_device_services.h"
#include "toolkit_core/src/timestamp.h"

#include <QSet>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;

namespace velto {

class FindSections;
class WidgetTimer;

// "<m>:<ss> left" until `endsAt`, kept current every second.
class LocateCountdown : public QWidget {
    Q_OBJECT
public:
    explicit LocateCountdown(Timestamp endsAt, QWidget* parent = nullptr);

private:
    void redraw();
    Timestamp endsAt_;
    QLabel* text_;
    WidgetTimer* timer_;
};

// One warning card per request that waits for the member's own answer.
class LocateOwnerAsks : public QWidget {
    Q_OBJECT
public:
    static constexpr int reloadEveryMs = 30000;

    explicit LocateOwnerAsks(LocateZavevid& locate, QWidget* parent = nullptr);

    bool busy(qint64 requestId) const { return busy_.contains(requestId); }

private:
    void redraw();
    void reload();
    QCoro::Task<> answer(LocateRequest request, bool approve);

    LocateZavevid& locate_;
    QSet<qint64> busy_;
    FindSections* cards_;
};

// The helping tab: the owner's cards, what is asked of the member, this phone's requests and the
// way to ask for a friend.
class LocateHelpTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int reloadEveryMs = 4000;

    explicit LocateHelpTab(LocateZavevid& locate, std::function<void(const QWidget*, LocateRequest)> openSession,
                           QWidget* parent = nullptr);

    // Both lists again; a failure is the tab's error.
    QCoro::Task<> fullLoad();

private:
    void redraw();
    QCoro::Task<> quietLoad();
    QCoro::Task<> answer(qint64 requestId, bool approve);
    QCoro::Task<> pickFriend();
    QWidget* askedCard(QWidget* parent);
    QWidget* fromPhoneCard(const LocateRequest& request, QWidget* parent);
    QWidget* findCard(QWidget* parent);

    LocateZavevid& locate_;
    std::function<void(const QWidget*, LocateRequest)> openSession_;
    bool loaded_ = false;
    std::optional<QString> error_;
    QSet<qint64> answering_;
    QWidget* waiting_;
    QWidget* list_;
    FindSections* sections_;
};

class LocateZavevidPane : public QWidget {
    Q_OBJECT
public:
    // `openSession` opens the page of a friend's devices in a session that begins.
    LocateZavevidPane(const FindDeviceServices& services, std::function<void(const QWidget*, LocateRequest)> openSession,
                      QWidget* parent = nullptr);
};

}  // namespace velto
