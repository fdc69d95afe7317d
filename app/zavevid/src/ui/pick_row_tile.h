#pragma once
// One picker row as a widget, for the short lists other screens build themselves (the trusted
// friends editor, the members panel's requests): the row's picture as the long lists paint it,
// its name and second line, and its tick box. A tap anywhere,
// Space or the tick box runs the row's action.
#include "zavevid/src/ui/pick_row.h"

#include "ui/src/controls/pressable.h"

#include <functional>

class QCheckBox;

namespace velto {

class PickRowTile : public Pressable {
    Q_OBJECT
public:
    // `ticked` none: partly ticked; `withTick` false: no tick box.
    PickRowTile(PickRow row, std::optional<bool> ticked, bool withTick, std::function<void()> onTap,
                QWidget* parent = nullptr);
    QCheckBox* tick() const { return tick_; }

private:
    QCheckBox* tick_ = nullptr;
};

}  // namespace velto
