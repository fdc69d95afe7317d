#pragma once
// The member's own profile and account page: picture, name, who sees what, login security,
// log out and account deletion. Everything shown comes from the own profile service and every
// change goes through it and comes back by a read; other features add cards through the two
// lists below, which start-up fills.
#include "profile/src/ui/velto_profile_edits.h"
#include "profile/src/ui/velto_profile_services.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/page_frame.h"

#include <QPointer>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class KeyedRowList;
class PageTask;

class VeltoProfilePage : public PageFrame {
    Q_OBJECT
public:
    using CardBuilder = std::function<QWidget*(QWidget* parent)>;
    // Shown after the name card, and at the end of the login security card.
    struct Hooks {
        std::vector<CardBuilder> cards;
        std::vector<CardBuilder> securityCards;
        // Hook slots of the battery-sharing feature: its row in the "Who can see" card, and the
        // read of whom the battery is shared with, started when the page opens. Empty: no row.
        CardBuilder batteryRow;
        std::function<QCoro::Task<>()> loadBatteryShares;
        // Whether the login handle may not change yet (the locked-message backup opens with it);
        // from the encryption keys. Empty: never locked.
        std::function<QCoro::Task<bool>()> handleLocked;
        VELTO_HOOK_FIELDS(cards, securityCards, batteryRow, loadBatteryShares, handleLocked)
    };
    static inline Hooks hooks;

    // In practice mode the login security card opens and its practice button flashes, scrolled
    // into view, for the member to practise logging in.
    VeltoProfilePage(bool practice, VeltoProfile& profile, QWidget* parent = nullptr);
    VeltoProfilePage(bool practice, VeltoProfileServices services, QWidget* parent = nullptr);

    bool deleting() const { return edits_->deleting(); }
    bool handleIsLocked() const { return edits_->handleIsLocked(); }
    bool practiceFlashing() const { return flashPractice_; }
    // The profile and the pins read again; what pulling the page down does on a phone, here
    // its Refresh button and F5. Completes when both are done.
    QCoro::Task<> refresh();

    // Whether a nickname reads as the private login handle (case and one leading "@" aside).
    static bool nameIsLoginName(const QString& nickname, const QString& handle);

private:
    // One part of the page's column, built again only when what it shows changes, so the other
    // parts keep their widgets, their focus and whatever the member typed into them.
    struct Section {
        QString key;
        QStringList shows;
        CardBuilder build;
        Qt::Alignment alignment{};
    };
    std::vector<Section> sections();
    void redraw();
    QWidget* headerRow(QWidget* parent);
    QWidget* changePictureButton(QWidget* parent);
    QWidget* loadingBar(QWidget* parent);
    QWidget* actionButtons(QWidget* parent);
    QWidget* nameCard(QWidget* parent);
    QWidget* whoCanSeeCard(QWidget* parent);
    QWidget* securityCard(QWidget* parent);
    QWidget* practiceButton(QWidget* parent);
    QWidget* contactCard(QWidget* parent);
    QWidget* endButtons(QWidget* parent);

    QCoro::Task<> scrollToPractice();

    VeltoProfileServices services_;
    VeltoProfile& profile_;
    bool flashPractice_;
    VeltoProfileEdits* edits_ = nullptr;
    PageTask* refreshing_ = nullptr;
    KeyedRowList* sections_ = nullptr;
    QPointer<QWidget> securityCard_;
    QPointer<QWidget> practiceButton_;
};

// "Log out?" and, when confirmed, this device's log-out; true when logged out.
QCoro::Task<bool> confirmLogOut(const QWidget* context, VeltoAccount& account);

}  // namespace velto
