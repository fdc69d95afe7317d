#pragma once
// The signed-in app's home: one page per registered place, switched by the bar under it, with
// the member's settings in every page's app bar. It starts the chat engine, restores the place
// shown last (preference "zavevid.place"), waits at most 10 s for the engine's first sync before
// it shows, and runs the camera-and-share flow from its Camera tab.
#include "media/src/velto_web.h"
#include "one/src/velto_one_place.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/bottom_bar.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <vector>

class QStackedLayout;

namespace velto {

class Preferences;
class VeltoChat;

class ZavevidHome : public QWidget {
    Q_OBJECT
public:
    static inline const QString placeKey = QStringLiteral("zavevid.place");
    static constexpr std::chrono::seconds firstSyncWait{10};

    // Builds the profile icon of the tabs' app bars; start-up sets it (plain rows until then).
    // The Feed item's count: unseen posts and new replies; none without the posts.
    struct Hooks {
        std::function<QWidget*(QWidget* parent)> makeProfileIcon;
        std::function<int()> feedCount;
        VELTO_HOOK_FIELDS(makeProfileIcon, feedCount)
    };
    static inline Hooks hooks;

    ZavevidHome(VeltoChat& chat, Preferences& prefs, QWidget* parent = nullptr);
    ~ZavevidHome() override;

    const VeltoOnePlace& current() const { return current_; }
    bool ready() const { return ready_; }
    bool cameraOpen() const { return cameraOpen_; }
    // The page shown for the current place.
    QWidget* page() const { return page_; }

    // Shows a place: back to the first route, then the camera flow or the place's page.
    void go(const VeltoOnePlace& place);
    // go() of the registered place at that position or with that id; nothing when there is none.
    void goTo(int index);
    void goTo(const QString& id);
    // Back on any place but Chat goes to Chat; false on Chat, where back may leave the app.
    bool back();
    // Ends once the home's first read of the friends list has.
    QCoro::Task<> friendsRead() const { return friendsRead_.wait(); }

    // One bar item per registered place, in registry order, with the chat and feed counts.
    std::vector<VeltoBarItem> barItems() const;
    // The Camera tab while the camera runs, else the current place; 0 when it is not registered.
    int selectedIndex() const;

    // Chat's count is every unseen line, and `from` the chats they are in; Feed's is `feed`;
    // other places count 0.
    static VeltoBarItem barItemOf(const VeltoOnePlace& place, int unseen, int unseenChats, bool pulse, int feed = 0);

private:
    void comeBack(bool reopenChat);
    void showFromHistory(const QString& id);
    void showPage();
    QWidget* makePage(const VeltoOnePlace& place);
    QWidget* profileIcon();
    void runCamera();

    VeltoChat& chat_;
    Preferences& prefs_;
    Completion<> friendsRead_;
    VeltoOnePlace current_;
    bool ready_ = false;
    bool cameraOpen_ = false;
    QStackedLayout* stack_;
    QWidget* loading_;
    QPointer<QWidget> page_;
    VeltoWeb::Handle webFiles_;  // files from outside the app, while the home is there
};

}  // namespace velto
