#pragma once
// The base of a control that paints itself and is pressed like a button: menu rows and tiles,
// quick-action buttons, picture thumbs. A click of the main button inside it, or Enter, Return
// or Space while it has focus, runs its press; a held key presses once, not again and again.
// Without a press it is inert: it takes no focus and shows no pointing hand.
//
//     class QrThumb : public Pressable {
//     public:
//         explicit QrThumb(QWidget* parent) : Pressable(parent, [this] { open(); }) {}
//     protected:
//         void paintEvent(QPaintEvent*) override;
//     };
#include "ui/src/controls/tap_band.h"

namespace velto {

class Pressable : public TapBand {
public:
    explicit Pressable(QWidget* parent, std::function<void()> press = {});

    void setOnPress(std::function<void()> press) { setTap(std::move(press)); }
    bool isPressable() const { return isTappable(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace velto
