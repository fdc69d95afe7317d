#pragma once
// A pager of full-screen pages stacked top to bottom, one page per screen: the scroll feed's
// frame. Pages are named by a key that follows them when the list changes, built when first
// reached and kept while they are near the current one. Mouse and touch drags, the wheel, the
// touchpad and the keys (Up, Down, Page Up, Page Down) move it; it shows no scroll bar. A drag
// past the top, or F5, runs the refresh action. settled() tells the page it came to rest on.
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

namespace velto {

class WidgetTimer;

class VerticalPager : public QWidget {
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget*(int index, QWidget* parent)>;

    // Pages are built this far from the current one and dropped beyond it.
    static constexpr int kKeptAround = 2;
    // How far past the top a drag pulls before it asks for a refresh.
    static constexpr int kPullToRefresh = 80;

    explicit VerticalPager(PageBuilder build, QWidget* parent = nullptr);

    // The pages by key, in order. A page whose key stays keeps its widget, wherever it moves;
    // the current position is kept (pulled back to the last page when past it).
    void setKeys(QStringList keys);
    const QStringList& keys() const { return keys_; }
    int count() const { return int(keys_.size()); }
    int index() const { return index_; }
    // The page at a position while it is built, else null.
    QWidget* page(int index) const;
    QWidget* page(const QString& key) const;

    // Shows the page at once, without a slide and without settled().
    void jumpTo(int index);
    // Slides to the page; settled() once it rests there. Nothing outside the list.
    void animateTo(int index);
    bool isMoving() const;

    void setOnRefresh(std::function<void()> refresh) { refresh_ = std::move(refresh); }

signals:
    void settled(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* ensure(int index);
    void place();
    void dropFarPages();
    void slideFrom(double offset);
    void rest();

    PageBuilder build_;
    QStringList keys_;
    std::map<QString, QWidget*> pages_;
    int index_ = 0;
    double offset_ = 0;  // pixels the strip is moved up from the current page
    std::optional<double> dragFrom_;
    double wheelLeft_ = 0;  // wheel or touchpad movement not yet turned into a page step
    std::function<void()> refresh_;
    WidgetTimer* slide_;
};

}  // namespace velto
