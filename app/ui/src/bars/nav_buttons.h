#pragma once
// The Back and Forward buttons at the start of every app bar, redrawn whenever the navigation
// history changes. Back runs the page's own override when it gives one, else the history's Back;
// Forward is enabled exactly when the history can go forward from here.
#include <QColor>
#include <QWidget>
#include <functional>

class QToolButton;

namespace velto {

class NavHistory;

class NavButtons : public QWidget {
    Q_OBJECT
public:
    NavButtons(std::function<void()> onBack, QColor colour, QWidget* parent = nullptr, NavHistory* history = nullptr);

    QToolButton* backButton() const { return back_; }
    QToolButton* forwardButton() const { return forward_; }
    // Reads the history again (it also does so whenever the history changes).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    NavHistory& history_;
    std::function<void()> onBack_;
    QToolButton* back_;
    QToolButton* forward_;
};

}  // namespace velto
