#pragma once
// The round button of the call screens: a circle with an icon and a label under it, plain (white
// at 24 percent, white when on) or in a colour, with a red dot when something runs behind it. It
// is one accessible button named by its tooltip; a button with a toggled state says it. A press
// runs its action; a button without one is disabled.
#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace velto {

struct CallRoundParts {
    QString icon;
    QString label;
    std::function<void()> action{};
    std::optional<QColor> colour{};
    bool on = false;
    bool small = false;
    QString tooltip{};  // the label when empty
    std::optional<bool> toggled{};
    bool redDot = false;
};

class CallRound : public QAbstractButton {
    Q_OBJECT
public:
    explicit CallRound(CallRoundParts parts, QWidget* parent = nullptr);
    // The engine changed: the same button with what it now shows.
    void setParts(CallRoundParts parts);
    const CallRoundParts& parts() const { return parts_; }
    // Draws the circle larger or smaller about its centre (the drawer handle's swell).
    void setSwell(double scale);
    double swell() const { return swell_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}  // the engine's state decides, not the press
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int circle() const { return parts_.small ? 52 : 64; }

    CallRoundParts parts_;
    bool keyboardFocus_ = false;
    double swell_ = 1.0;  // the ring shows only for focus that came by the keyboard
};

}  // namespace velto
