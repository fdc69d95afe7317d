#pragma once
// The empty friends list: "No friends yet." and, when wanted and the home screen has set the
// action, an "Add a friend" button that runs it.
#include <QMargins>
#include <QWidget>
#include <functional>

class QPushButton;

namespace velto {

class VeltoNoZavevidYet : public QWidget {
    Q_OBJECT
public:
    // Set by the home screen when it starts; no button shows while it is empty.
    static inline std::function<void(QWidget* context)> onAddFriend;

    explicit VeltoNoZavevidYet(bool offerAdd = true, QMargins padding = {}, QWidget* parent = nullptr);
    QPushButton* addButton() const { return add_; }

private:
    QPushButton* add_ = nullptr;
};

}  // namespace velto
