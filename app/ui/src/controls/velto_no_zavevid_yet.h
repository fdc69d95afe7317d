#pragma once
// The empty friends list: "No friends yet." and, when wanted and the home screen has set the
// action, an "Add a friend" button that runs it.
#include "toolkit_core/src/hooks.h"

#include <QMargins>
#include <QWidget>
#include <functional>

class QPushButton;

namespace velto {

class VeltoNoZavevidYet : public QWidget {
    Q_OBJECT
public:
    // Set by the home screen when it starts; no button shows while it is empty.
    struct Hooks {
        std::function<void(QWidget* context)> onAddFriend;
        VELTO_HOOK_FIELDS(onAddFriend)
    };
    static inline Hooks hooks;

    explicit VeltoNoZavevidYet(bool offerAdd = true, QMargins padding = {}, QWidget* parent = nullptr);
    QPushButton* addButton() const { return add_; }

private:
    QPushButton* add_ = nullptr;
};

}  // namespace velto
