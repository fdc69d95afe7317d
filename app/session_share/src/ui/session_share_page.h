#pragma once
// The Connect tab: where a member starts or joins a session, watches it run and sees what it
// found. It keeps no session of its own: it draws the holder's current controller and calls the
// session flows. It shows one of two views, chosen on every redraw: the waiting view (the start
// buttons, the opening spinner, the host's code while nobody has joined, the retry and rejoin
// cards and the past connections) and the live view (the legend, the notices, the session code,
// the phase line and the mutual contacts).
#include "session_share/src/ui/session_code_layout.h"
#include "session_share/src/services/session/session_controller.h"
#include "toolkit/src/navigator_observer.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace velto {

class BusySpinner;
class ConnectHistory;
class MutualContactsSection;
class Navigator;
class PageFrame;
class PastConnectionsCard;
class PullToRefresh;
class Route;
class SessionPeopleLegend;
class SessionPeopleSection;
class VeltoSessions;
struct TextStyle;

// The line under the session's code that says what it is doing, or none (idle, live).
struct SessionStatusLine {
    QString text;
    bool spinner = false;

    bool operator==(const SessionStatusLine&) const = default;
};
std::optional<SessionStatusLine> sessionStatusLine(SessionPhase phase, const QString& errorText,
                                                   const std::optional<QString>& detail);

class SessionSharePage : public QWidget, public NavigatorObserver {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Connect");
    static inline const QString hostFold = QStringLiteral("zavevid.session.code");
    static inline const QString guestFold = QStringLiteral("zavevid.session.code.guest");

    // `bottomBar` is shown under the page; `extraActions` follow the page's own in its app bar.
    // The connection history is the app's unless a test gives its own.
    SessionSharePage(QWidget* bottomBar, QList<QWidget*> extraActions, QWidget* parent = nullptr,
                     ConnectHistory* history = nullptr);
    ~SessionSharePage() override;

    bool isWaitingView() const { return waiting_; }
    bool canGoBack() const;
    PullToRefresh* list() const { return list_; }
    PastConnectionsCard* pastConnections() const { return past_; }
    MutualContactsSection* mutualContacts() const { return mutual_; }
    // The code card of the live view while it shows.
    QWidget* codeCard() const { return codeCard_; }

    // Back to the start buttons, ending any session; what back does while a start is under way.
    void backToStart();

    void didPush(Route* route, Route* previous) override;
    void didPop(Route* route, Route* previous, const std::optional<QVariant>& result) override;
    void didRemove(Route* route, Route* previous) override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    VeltoSessions& sessions() const;
    bool isShownNow() const;
    void redraw();
    void redrawSoon();
    void follow(SessionController* controller);
    void drawBar(SessionController* controller);
    void drawWaiting(SessionController* controller);
    QString waitingKeyFor(SessionController* controller, const QString& held) const;
    QWidget* rejoinCard(const QString& held, QWidget* parent);
    // `button` is its Show my code button.
    QWidget* retryCard(SessionController* controller, QWidget* parent, QWidget*& button);
    QWidget* openingRow(QWidget* parent);
    // Start a session and Join a session, added to the column; gives the first.
    QWidget* addStartButtons(QVBoxLayout* column);
    QWidget* ownCodeCard(const QString& code, QWidget* parent);
    void drawLive(SessionController& controller);
    static QString liveCode(SessionController& controller);
    void drawLiveCards(SessionController& controller);
    QWidget* noticeCard(const QString& words, const TextStyle& style, QWidget* parent);
    QWidget* codeCardFor(SessionController& controller, const QString& code);
    // A card for the view; `inside` is the column to fill.
    QWidget* card(QWidget* parent, QWidget*& inside);
    void takeFocus(bool hadFocus);

    void start();
    QCoro::Task<> host();
    QCoro::Task<> showMyCode();
    QCoro::Task<> scan();
    void join(const QString& text);
    QCoro::Task<> joinInstead();
    QCoro::Task<> endAndClear();

    QList<QWidget*> extraActions_;
    QPointer<Navigator> navigator_;
    mutable QPointer<Route> route_;
    mutable bool hadRoute_ = false;
    PageFrame* frame_;
    QWidget* legendBar_;
    SessionPeopleLegend* legend_;
    PullToRefresh* list_;
    QWidget* waitingBox_;
    QVBoxLayout* waitingTop_;
    QWidget* waitingDynamic_ = nullptr;
    QString waitingKey_;
    PastConnectionsCard* past_;
    QWidget* liveBox_;
    QVBoxLayout* liveTop_;
    QWidget* liveDynamic_ = nullptr;
    QString liveKey_;
    QPointer<QWidget> codeCard_;
    QPointer<QWidget> firstControl_;
    QWidget* statusRow_;
    BusySpinner* statusSpinner_;
    QLabel* statusText_;
    MutualContactsSection* mutual_ = nullptr;
    SessionPeopleSection* people_ = nullptr;
    QVBoxLayout* liveColumn_;
    QPointer<SessionController> followed_;
    QMetaObject::Connection following_;
    QString barKey_;
    bool starting_ = false;
    bool hostingReturned_ = false;
    bool sessionSeen_ = false;
    bool waiting_ = true;
    bool redrawing_ = false;
    bool redrawQueued_ = false;
    bool focusStart_ = true;
    QString lastHostCode_;
};

}  // namespace velto
