#pragma once
// The layer the root screen puts around every page for files dropped onto the app. This
// platform delivers no dropped files to it, so it shows its page unchanged.
#include <QWidget>

namespace velto {

class WebDropLayer : public QWidget {
    Q_OBJECT
public:
    explicit WebDropLayer(QWidget* child, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

private:
    QWidget* child_;
};

}  // namespace velto
