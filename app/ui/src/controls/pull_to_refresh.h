#pragma once
// A vertical scroll list that reloads when the member pulls it down past its top: a drag of the
// mouse or a turn of the wheel while the list rests at the top shows the round indicator, and a
// pull far enough runs the refresh; F5 runs it from the keyboard. The indicator spins until the
// refresh has finished; one refresh runs at a time.
#include <QScrollArea>
#include <QWheelEvent>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class BusySpinner;
class RefreshPull;
class WidgetTimer;

class PullToRefresh : public QScrollArea {
    Q_OBJECT
public:
    static constexpr double strokeWidth = 2.5;
    static constexpr int indicatorSize = 24;
    // Past the top the indicator follows a drag at a third of its way; a wheel notch (120)
    // pulls it 20 pixels, so the second notch in a row refreshes.
    static constexpr double resistance = 3;
    static constexpr double wheelResistance = 6;

    using Refresh = std::function<QCoro::Task<>()>;
    PullToRefresh(QWidget* content, Refresh refresh, QWidget* parent = nullptr);

    bool isRefreshing() const;
    // The pull shown now, in pixels (0 at rest).
    double pulled() const;
    BusySpinner* indicator() const;
    // Runs the refresh now unless one is running.
    void refresh();

signals:
    void refreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool atTop() const;

    RefreshPull* pull_;
};

// The same pull, indicator and F5 over a page part that scrolls by itself, such as an item view
// and the empty states standing in its place: `content` fills it, and a pull is read from each
// watched part while that part rests at its top (a part that does not scroll always does).
class PullToRefreshOver : public QWidget {
    Q_OBJECT
public:
    using Refresh = PullToRefresh::Refresh;
    PullToRefreshOver(QWidget* content, Refresh refresh, QWidget* parent = nullptr);

    // Reads pulls from the part: an item view or scroll area by its viewport, else the part itself.
    void watch(QWidget* part);
    bool isRefreshing() const;
    double pulled() const;
    BusySpinner* indicator() const;
    void refresh();

signals:
    void refreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool atTop(QObject* part) const;

    RefreshPull* pull_;
};

// What the two share: the pull read from the mouse and the wheel, the round indicator on its
// disc over the host's top, F5 inside the host, and one refresh at a time.
class RefreshPull : public QObject {
    Q_OBJECT
public:
    RefreshPull(QWidget* host, PullToRefresh::Refresh refresh);

    bool isRefreshing() const { return refreshing_; }
    double pulled() const { return pull_; }
    BusySpinner* indicator() const { return indicator_; }
    void refresh();
    // Puts the disc where the pull shows it, after the host changed size.
    void place();
    // A press, move or release over a part, given whether that part rests at its top.
    void mouse(QEvent* event, bool atTop);
    // A wheel turn over a part at rest or not: whether it went into the pull.
    bool wheel(QWheelEvent* event, bool atTop);

signals:
    void refreshed();

private:
    void setPull(double pull);
    void release();

    QWidget* host_;
    PullToRefresh::Refresh refresh_;
    BusySpinner* indicator_;
    QWidget* disc_;
    WidgetTimer* settle_;  // springs a short wheel pull back
    double pull_ = 0;
    std::optional<double> dragFrom_;
    bool refreshing_ = false;
};

}  // namespace velto
