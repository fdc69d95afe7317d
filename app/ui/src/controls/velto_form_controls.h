#pragma once
// Small controls that editors, sheets and forms share: the confirm button at the end of an
// editor's bar (VeltoBarConfirm, with a busy state and a pulsing green form), the "OK" that closes
// a sheet (VeltoSheetOk), a choice field in the look of the kit's text fields (VeltoDropdown) and
// the show/hide button of password fields (PasswordEye).
#include "toolkit/src/fixed_roles.h"
#include <QMargins>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace velto {

struct BarConfirmParts {
    std::function<void()> onPressed{};
    QString label = QStringLiteral("Done");
    QString icon = QStringLiteral("check");
    bool busy = false;
    bool pulsing = false;
    QMargins padding{};
};

class VeltoBarConfirm : public QWidget {
    Q_OBJECT
public:
    static constexpr int pulsePeriodMs = 1200;
    static inline const QRgb pulsingGreen = FixedRoles::status.confirmed.rgba();

    explicit VeltoBarConfirm(BarConfirmParts parts, QWidget* parent = nullptr);
    QPushButton* button() const { return button_; }
    bool showsSpinner() const;
    bool showsIcon() const;

private:
    QPushButton* button_;
    QLabel* label_ = nullptr;
    QWidget* spinner_ = nullptr;
    QLabel* icon_ = nullptr;
};

// "OK" with a check; closes the sheet it is in with no value.
class VeltoSheetOk : public VeltoBarConfirm {
    Q_OBJECT
public:
    explicit VeltoSheetOk(QWidget* parent = nullptr);
};

struct DropdownEntry {
    QString label;
    QVariant value;
};

class VeltoDropdown : public QWidget {
    Q_OBJECT
public:
    // Without a change action the field is drawn disabled and cannot be opened.
    VeltoDropdown(std::optional<QVariant> value, std::vector<DropdownEntry> entries,
                  std::function<void(const QVariant&)> onChanged, std::optional<QString> hint = std::nullopt,
                  QWidget* parent = nullptr);
    QComboBox* box() const { return box_; }

protected:
    // A dropdown disabled for a while (its page is busy) is drawn as one without a change action.
    void changeEvent(QEvent* event) override;

private:
    void drawLine();

    QComboBox* box_;
    bool changeable_;
};

// Holds whether a password is masked (at first it is) and the eye button that flips it; the
// builder makes the field for the flag, with the button at its end, and runs again on every flip
// (the field's text lives in the caller's controller).
class PasswordEye : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(QWidget* parent, bool masked, QToolButton* eye)>;
    explicit PasswordEye(Builder builder, QWidget* parent = nullptr);
    bool isMasked() const { return masked_; }
    QToolButton* eye() const { return eye_; }
    void flip();

private:
    void build();
    Builder builder_;
    bool masked_ = true;
    QToolButton* eye_ = nullptr;
    QWidget* field_ = nullptr;
};

}  // namespace velto
