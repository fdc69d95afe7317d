#pragma once
// The app's lifecycle: whether it is in front (resumed), shown but not focused (inactive),
// hidden, paused or detached, as Qt reports it, with listeners told of each change; and the
// "after the first frame" callback that start-up and the first pages use to defer work until the
// main window has been painted. Services that behave differently in the background listen here;
// `instance()` is the production wiring (made at start-up, before the main window shows), and
// tests build their own or set the state by hand.
#include <QObject>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

// Qt's application states: Active is resumed, Inactive inactive, Hidden hidden, Suspended paused.
AppLifecycleState lifecycleStateFromQt(Qt::ApplicationState state);

class AppLifecycle : public QObject {
    Q_OBJECT
public:
    using Listener = std::function<void(AppLifecycleState)>;
    using ListenerHandle = quint64;

    // Follows Qt's application state from now on; there is no state until Qt reports one.
    explicit AppLifecycle(QObject* parent = nullptr);
    ~AppLifecycle() override;
    static AppLifecycle& instance();

    // Whether the UI binding exists at all (a QGuiApplication has been made).
    static bool hasBinding();
    // Whether the platform reports at least one view (a top-level window of the app).
    static bool hasView();

    bool hasState() const { return state_.has_value(); }
    std::optional<AppLifecycleState> state() const { return state_; }
    // Qt's reports come through here; tests call it directly. Listeners hear only real changes.
    void setState(AppLifecycleState state);
    // For tests: back to "no state yet", without telling listeners.
    void clearState() { state_.reset(); }

    ListenerHandle addListener(Listener listener);
    // Removed by itself when `context` is destroyed.
    ListenerHandle addListener(QObject* context, Listener listener);
    void removeListener(ListenerHandle handle);

    // Runs `callback` once, from the event loop, after the main window's first frame has been
    // painted; at the next turn of the loop when that has already happened.
    void afterFirstFrame(std::function<void()> callback);
    bool firstFrameDone() const { return firstFrameDone_; }
    // For tests without a painted window: counts as the first frame.
    void markFirstFrameForTest();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        ListenerHandle handle;
        Listener listener;
        QMetaObject::Connection contextWatch;
    };

    void watchForFirstFrame();
    void finishFirstFrame();

    std::optional<AppLifecycleState> state_;
    std::vector<Entry> listeners_;
    ListenerHandle nextHandle_ = 1;

    bool firstFrameDone_ = false;
    bool firstPaintSeen_ = false;
    bool filterInstalled_ = false;
    std::vector<std::function<void()>> afterFirstFrame_;
};

}  // namespace velto
