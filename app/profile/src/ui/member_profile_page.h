#pragma once
// The page of one other member: their names, pictures and last-online state, their public PIN
// with its QR code, the friend-request buttons, "How you see them", the actions towards them,
// the cards other features add, and the controls that act on the relation (appear offline,
// block, end the friendship, report). The kept profile shows at once, the loaded one replaces
// it; every server action goes through one runner that keeps the page busy meanwhile, reloads
// the profile and tells the outcome on the banner.
#include "account/src/services/member_presences.h"
#include "members/src/member_profile.h"
#include "members/src/member_profiles.h"
#include "profile/src/ui/member_page_services.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/page_frame.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QBoxLayout;

namespace velto {

class Navigator;

// Asks an open member page to bring one of its cards into view.
class MemberCardFocus : public QObject {
    Q_OBJECT
public:
    struct Focus {
        qint64 userId = 0;
        QString cardKey;
    };
    const std::optional<Focus>& value() const { return value_; }
    void set(Focus focus);

signals:
    void changed();

private:
    std::optional<Focus> value_;
};

class MemberProfilePage : public PageFrame {
    Q_OBJECT
public:
    using CardBuilder = std::function<QWidget*(QWidget* parent, qint64 userId)>;
    using Action = std::function<QCoro::Task<>()>;

    // Filled at start-up by other features; read at every build.
    struct Hooks {
        // Below "How you see them", also before the profile is known.
        std::vector<CardBuilder> cards;
        // Above "How you see them", once the profile is known.
        std::vector<CardBuilder> topCards;
        // Each is started (not awaited) when the member refreshes the page.
        std::vector<Action> onRefresh;
        VELTO_HOOK_FIELDS(cards, topCards, onRefresh)
    };
    static inline Hooks hooks;
    static MemberCardFocus& focusCard();

    static inline const QString kMissing = QStringLiteral("This Velto Rorid member can't be found.");
    static inline const QString kUnreachable = QStringLiteral("Could not reach the service.");
    static constexpr int kPictureRadius = 56;
    static constexpr int kNarrow = 440;

    MemberProfilePage(MemberPageServices services, qint64 userId, std::optional<QString> name = std::nullopt,
                      std::optional<QString> pin = std::nullopt, bool fromChat = false, QWidget* parent = nullptr);
    ~MemberProfilePage() override;

    // Registers the page as the member route, which other packages open by name.
    static void registerRoute();
    // Pushes the page of that member on the context's navigator; completes when it closes.
    static QCoro::Task<> open(QWidget* context, qint64 userId, std::optional<QString> name = std::nullopt,
                              bool fromChat = false, std::optional<QString> pin = std::nullopt);
    static void openOn(Navigator& navigator, qint64 userId);
    // Opens (or, from inside that member's page, only focuses) the member's posts card.
    static QCoro::Task<> openCard(QWidget* context, qint64 userId, std::optional<QString> name);

    qint64 userId() const { return userId_; }
    const std::optional<MemberProfile>& profile() const { return profile_; }
    const std::optional<QString>& error() const { return error_; }
    bool busy() const { return busy_; }
    bool controlsLoaded() const { return controlsLoaded_; }

    // The PIN and name the page shows now.
    std::optional<QString> shownPin() const;
    QString shownName() const;

    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void rebuild();
    // A presence notice of any member: only this member's header column, and only when their
    // presence changed, so the rest of the page keeps its widgets and focus.
    void presencesChanged();
    // A change of any chat: the page is drawn again only when this member's live location came
    // or went, since the chats change far more often than anything the page shows of them.
    void chatsChanged();

private:
    friend class HowYouSeeThem;
    friend class RelationControls;

    // Loading.
    QCoro::Task<> seed();
    QCoro::Task<> load();
    QCoro::Task<> loadControls();
    void freshenDevice();
    bool liveLocationShown() const;
    // Their phone is asked for a fresh battery reading; the page reloads until it comes.
    QCoro::Task<> askBattery();
    static QCoro::Task<> reloadWhileShown(QPointer<MemberProfilePage> page);
    // The one path of the page's server actions.
    void run(Action action, QString done);
    QCoro::Task<> perform(Action action, QString done);
    void setBusy(bool busy);
    // A control that only works while the page is idle (and `allowed`).
    QWidget* whileIdle(QWidget* control, bool allowed = true);
    // A row of two buttons side by side, stacked on a narrow page.
    QBoxLayout* buttonPair();
    void layOutPairs();

    // Building.
    QWidget* buildContent();
    QWidget* header(QWidget* parent);
    QWidget* headerPicture(QWidget* parent);
    // The pill over the picture (their devices) and the one under it (themselves); null for none.
    QWidget* devicePill(QWidget* parent);
    QWidget* presencePill(QWidget* parent);
    QWidget* headerRow(QWidget* parent);
    QWidget* refreshButton(QWidget* parent);
    QWidget* friendRequestRow(QWidget* parent);
    QWidget* actionsRow(QWidget* parent);
    void enlarge(bool startAtTheirs);
    QCoro::Task<> share(QString name, QString pin);

    MemberPageServices services_;
    qint64 userId_;
    std::optional<QString> name_;
    std::optional<QString> pin_;
    bool fromChat_;

    std::optional<MemberProfile> profile_;
    std::optional<QString> error_;
    bool busy_ = false;
    std::optional<LinkedContact> linked_;
    bool controlsLoaded_ = false;
    std::optional<bool> appearOffline_;
    bool waking_ = false;
    Timer batteryReload_;

    QWidget* content_ = nullptr;
    QPointer<QWidget> header_;
    std::pair<std::optional<MemberPresence>, std::optional<MemberPresence>> shownPresence_;
    bool shownLiveLocation_ = false;
    std::vector<std::pair<QPointer<QWidget>, bool>> idleControls_;
    std::vector<QPointer<QBoxLayout>> pairs_;
};

}  // namespace velto
