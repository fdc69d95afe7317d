#pragma once
// The kit's two text buttons: filled (the page's main action, on the primary colour) and
// outlined (the other actions), each with an optional leading icon, sized and rounded by the
// theme's button defaults (by default full width, 52 high, with round ends). Their accessible
// name is their label.
#include <QPushButton>
#include <QString>

namespace velto {

class VeltoButton : public QPushButton {
    Q_OBJECT
public:
    enum class Kind { filled, outlined };
    VeltoButton(Kind kind, const QString& label, const QString& icon = {}, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace velto
