#pragma once
// A sideways pager of full-size pages with a "Previous" and a "Next" arrow at its edges (shown
// for two pages or more): pages are built when first reached and kept, any pointer can drag
// them, and an arrow slides to the neighbour over 250 ms. Dragging can be locked (a zoomed
// picture pans instead). While it has the focus, the left and right arrow keys page as the
// arrows do.
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

class QToolButton;

namespace velto {

class WidgetTimer;

class PagerArrows : public QWidget {
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget*(int index, QWidget* parent)>;
    PagerArrows(int count, int index, PageBuilder build, QWidget* parent = nullptr);

    int index() const { return index_; }
    int count() const { return count_; }
    void setDragLocked(bool locked) { dragLocked_ = locked; }
    // For a page that draws its own previous and next controls.
    void setArrowsShown(bool shown);
    // Slides to the page; nothing outside the list.
    void animateTo(int index);
    // Builds the page again (its item changed).
    void rebuild(int index);
    QWidget* page(int index) const;
    QToolButton* previousArrow() const { return previous_; }
    QToolButton* nextArrow() const { return next_; }

signals:
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* ensure(int index);
    void place();
    void settle(int index);
    void slideFrom(double offset);
    void updateArrows();

    int count_;
    int index_;
    PageBuilder build_;
    std::map<int, QWidget*> pages_;
    double offset_ = 0;  // pixels the strip is moved left of the current page
    std::optional<double> dragFrom_;
    bool dragLocked_ = false;
    bool arrowsShown_ = true;
    QToolButton* previous_;
    QToolButton* next_;
    WidgetTimer* slide_;
};

}  // namespace velto
