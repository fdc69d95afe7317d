#pragma once
// The layer above every route of a navigator: the banner, chips and tours lie here. An entry
// builds its widget when inserted, places it in the navigator's area, and can ask whether it
// is still shown. An entry that stays up until it is taken away (a banner the member cannot
// dismiss) may hold the band at the top of the area: the navigator's pages then start below
// it, so it never covers their app bar and Back.
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace velto {

class Overlay;

class OverlayEntry {
public:
    using Builder = std::function<QWidget*(QWidget* host)>;
    // Where the widget goes in the area; the whole area when not given.
    using Placement = std::function<QRect(const QRect& area, QWidget* widget)>;

    explicit OverlayEntry(Builder builder, Placement placement = {});
    ~OverlayEntry();
    OverlayEntry(const OverlayEntry&) = delete;
    OverlayEntry& operator=(const OverlayEntry&) = delete;

    // True while inserted in an overlay that still exists.
    bool isMounted() const { return overlay_ && widget_; }
    void remove();
    QWidget* widget() const { return widget_; }
    // Places the widget again, after its size hint changed.
    void relayout();
    // Set before inserting: the pages lie below this entry's widget while it is up.
    void holdTopBand() { holdsTopBand_ = true; }

private:
    friend class Overlay;
    Builder builder_;
    Placement placement_;
    bool holdsTopBand_ = false;
    QPointer<Overlay> overlay_;
    QPointer<QWidget> widget_;
};

class Overlay : public QObject {
    Q_OBJECT
public:
    explicit Overlay(QWidget* host);

    // The overlay of the navigator that holds this widget (the root's when none does).
    static Overlay* of(const QWidget* context);

    void insert(const std::shared_ptr<OverlayEntry>& entry);
    void remove(OverlayEntry* entry);
    QWidget* host() const { return host_; }
    // Keeps the entries above everything else and placed in the host's area.
    void restack();
    // Where the pages start: below the lowest entry that holds the top band, else 0.
    int topBand() const { return topBand_; }
    // Called when topBand() changed.
    std::function<void()> onTopBandChanged;

private:
    friend class OverlayEntry;
    void updateTopBand();

    QWidget* host_;
    std::vector<std::shared_ptr<OverlayEntry>> entries_;
    int topBand_ = 0;
};

}  // namespace velto
