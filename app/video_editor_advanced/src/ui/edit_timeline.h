#pragma once
// The media editor's timeline: a ruler that seeks, one lane for the video, one per photo layer
// and one per sound, a block per track, the cut sections over all lanes with a handle on each
// inner edge, and the playhead line. One painted widget that the page puts in a scroll area;
// it paints only what is exposed and finds blocks and sections under the pointer from the
// project itself. Drags change the project in place and report through the page's callbacks,
// bracketed by hold and release, so the page writes its draft once per drag.
//
// From the keyboard Tab walks its items: the ruler, a slider for the playhead, then each block
// and each cut section. Enter or Space selects the item, Left and Right move it by 0.1 s (a
// held key is one drag), Shift with them moves a cut section's end, and Delete removes what is
// selected. Screen readers meet the same items as the timeline's children.
#include "video_editor_advanced/src/edit_project.h"

#include <QRectF>
#include <QWidget>
#include <functional>
#include <optional>

namespace velto {

namespace timeline {

constexpr double leadIn = 96;
constexpr double tail = 160;
constexpr double rulerHeight = 28;
constexpr double laneHeight = 52;
constexpr double blockTop = 4;
constexpr double blockHeight = 44;
constexpr double bottomMargin = 8;
constexpr double smallestBlock = 24;
constexpr double smallestCut = 16;
constexpr double handleWidth = 16;
constexpr double fitMargin = 32;
constexpr double shortestCut = 0.2;
constexpr double minPps = 1;
constexpr double maxPps = 160;

int laneCount(const EditProject& project);
// The lane of one of the project's tracks.
int laneOf(const EditProject& project, const EditTrack& track);
// The first of 1, 2, 5, 10, 15, 30, 60, 120 and 300 s at least 56 px wide; else 600 s.
double rulerStep(double pps);
// "m:ss" of a time from the view origin, at or after it.
QString rulerLabel(double seconds);
// The zoom that fits the project into `width`; 8 for a project of no span.
double fitPps(const EditProject& project, double width);

}  // namespace timeline

class EditTimeline : public QWidget {
    Q_OBJECT
public:
    // One thing in the timeline that takes the keyboard and that screen readers see.
    enum class ItemKind { ruler, track, cut };
    struct Item {
        ItemKind kind = ItemKind::ruler;
        int trackId = 0;
        size_t cut = 0;
        bool operator==(const Item&) const = default;
    };
    static constexpr double keyStep = 0.1;   // seconds an arrow moves a block or a cut section
    static constexpr double rulerKeyStep = 1;  // seconds an arrow moves the playhead

    explicit EditTimeline(EditProject& project, QWidget* parent = nullptr);

    double pps() const { return pps_; }
    void setPps(double pps);
    std::optional<double> pinnedOrigin() const { return pinnedOrigin_; }
    double viewOrigin() const;
    // The width the page last gave the timeline's viewport.
    double viewWidth() const { return viewWidth_; }
    // The viewport's size: the content fills at least that.
    void setViewSize(QSize size);

    void setPlayhead(double time);
    double playhead() const { return playhead_; }
    void setSelection(std::optional<int> trackId, std::optional<size_t> cut);

    double x(double time) const;
    QRectF blockRect(const EditTrack& track) const;
    QRectF cutRect(const TrimSection& section) const;
    QSize contentSize() const;

    // The ruler, then the blocks in lane order, then the cut sections.
    std::vector<Item> items() const;
    bool holds(const Item& item) const;
    Item focusedItem() const { return holds(focused_) ? focused_ : Item{}; }
    // What a screen reader says for the item: its kind, its name and its times from the origin.
    QString itemName(const Item& item) const;
    QRectF itemRect(const Item& item) const;
    bool isSelected(const Item& item) const;
    // What Enter does on it.
    void pick(const Item& item);
    void seekTo(double time) { emit seekAsked(time); }
    const EditProject& project() const { return project_; }

    // Lays the content out again after the project or the zoom changed.
    void refresh();

    QSize sizeHint() const override { return contentSize(); }

signals:
    void held();       // a drag begins: the draft waits
    void letGo();      // it ends: one state change
    void dragMoved();  // the project changed during a drag: redraw only
    void trackSelected(int trackId);
    void cutSelected(size_t cut, bool keepTrack);
    void seekAsked(double time);
    void removeAsked();  // Delete: the selected cut section, else the selected track

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class Grip { none, ruler, track, cut, cutStart, cutEnd };
    struct Hit {
        Grip grip = Grip::none;
        int trackId = 0;
        size_t cut = 0;
    };
    Hit hitAt(QPointF point) const;
    EditTrack* trackWithId(int id);
    void dragBy(const Hit& grip, double dx);
    void endDrag();
    void moveFocus(const Item& item);
    void endKeyMove();
    void paintRuler(QPainter& painter, const QRect& exposed) const;
    void paintBlock(QPainter& painter, const EditTrack& track) const;
    void paintCut(QPainter& painter, size_t index) const;

    EditProject& project_;
    double pps_ = 40;
    std::optional<double> pinnedOrigin_;
    double viewWidth_ = 300;
    double viewHeight_ = 0;
    double playhead_ = 0;
    std::optional<int> selectedTrack_;
    std::optional<size_t> selectedCut_;
    Hit pressed_;
    QPointF pressPoint_;
    double lastX_ = 0;
    bool dragging_ = false;
    Item focused_;
    bool keyMoving_ = false;
};

}  // namespace velto
