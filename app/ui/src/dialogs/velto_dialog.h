#pragma once
// Every dialog of the app: one frame (VeltoDialogFrame: an optional round icon badge, a bold
// title, a body that scrolls when it is taller than the window, and a row of pill buttons),
// opened by one function on the root navigator (veltoDialog), and the yes-or-no question built on
// them (veltoConfirm), which most pages ask before an action.
//
//     bool sure = co_await veltoConfirm(this, "Delete this note?", {.words = "It goes for good.",
//                                                                   .confirmLabel = "Delete", .destructive = true});
#include "toolkit/src/dialog_route.h"
#include <QColor>
#include <QMargins>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace velto {

// The badge on top of a dialog: an icon glyph in a round badge, tinted with its colour (the
// primary colour when none); or, without a glyph, an element shown as it is.
struct DialogIcon {
    QString glyph{};
    std::optional<QColor> colour{};
    std::function<QWidget*(QWidget* parent)> element{};
};

enum class DialogButtonKind { text, filled, outlined, raised };

// A button of a dialog. Most close the dialog with a value (`closing`); the button is handed to
// the action, so it can close the route it is in.
struct DialogAction {
    QString label;
    DialogButtonKind kind = DialogButtonKind::text;
    std::function<void(QWidget* button)> onPressed{};
    bool destructive = false;  // a filled button in the error colour

    static DialogAction closing(QString label, DialogButtonKind kind, QVariant value, bool destructive = false);
};

// A dialog button in the kit's look whatever its kind: at least 48 units tall, pill-shaped.
class VeltoDialogButton : public QPushButton {
    Q_OBJECT
public:
    VeltoDialogButton(const DialogAction& action, QWidget* parent = nullptr);
    DialogButtonKind kind() const { return kind_; }

private:
    DialogButtonKind kind_;
};

// One or two buttons side by side in equal shares, 12 units apart; three or more (and two whose
// labels do not fit side by side) stacked at the dialog's full width, 8 units apart; in the
// order given.
class VeltoDialogActions : public QWidget {
    Q_OBJECT
public:
    VeltoDialogActions(const std::vector<DialogAction>& actions, QWidget* parent = nullptr);
    const std::vector<VeltoDialogButton*>& buttons() const { return buttons_; }
    bool isStacked() const { return stacked_; }

private:
    std::vector<VeltoDialogButton*> buttons_;
    bool stacked_;
};

struct DialogFrameParts {
    std::optional<DialogIcon> icon{};
    std::optional<QString> title{};
    QWidget* content = nullptr;  // made by the caller; the frame takes it
    std::vector<DialogAction> actions{};
    std::optional<QMargins> contentPadding{};  // 24 left, top and right, 16 at the bottom when absent
};

class VeltoDialogFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 460;
    static constexpr int edgeMargin = 24;
    static constexpr double radius = 24;

    explicit VeltoDialogFrame(DialogFrameParts parts, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QWidget* iconWidget() const { return icon_; }
    QWidget* content() const { return content_; }
    VeltoDialogActions* actions() const { return actions_; }
    // The button that Enter presses: the last filled one.
    QPushButton* defaultButton() const { return default_; }
    // The text a body of plain words gets (medium body, secondary colour).
    static QLabel* words(const QString& text, QWidget* parent);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* icon_ = nullptr;
    QLabel* title_ = nullptr;
    QWidget* content_ = nullptr;
    VeltoDialogActions* actions_ = nullptr;
    QPushButton* default_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

// How veltoDialog opens a dialog. `builder`, when given, makes the whole dialog and the other
// parts are not used. Builders get a parent that carries the theme.
struct VeltoDialogParts {
    std::optional<DialogIcon> icon{};
    std::optional<QString> title{};
    std::function<QWidget*(QWidget* parent)> content{};
    std::vector<DialogAction> actions{};
    std::optional<QMargins> contentPadding{};
    bool dismissible = true;
    std::function<QWidget*(QWidget* parent)> builder{};
};

// The route of such a dialog, for callers that open it themselves (the working dialog).
std::unique_ptr<DialogRoute> veltoDialogRoute(VeltoDialogParts parts, QWidget* themeSource);

// Opens the dialog on the root navigator; completes with the value it is closed with, or none
// when it was dismissed.
QCoro::Task<std::optional<QVariant>> veltoDialog(const QWidget* context, VeltoDialogParts parts);
template <typename T>
QCoro::Task<std::optional<T>> veltoDialog(const QWidget* context, VeltoDialogParts parts) {
    std::optional<QVariant> value = co_await veltoDialog(context, std::move(parts));
    if (!value || !value->canConvert<T>()) co_return std::nullopt;
    co_return value->value<T>();
}

struct VeltoConfirmParts {
    QString words{};
    std::function<QWidget*(QWidget* parent)> content{};  // shown instead of the words
    QString icon{};
    QString cancelLabel = QStringLiteral("Cancel");
    QString confirmLabel = QStringLiteral("OK");
    bool destructive = false;
    bool dismissible = true;
};

// True when confirmed; false when cancelled or dismissed, never none.
QCoro::Task<bool> veltoConfirm(const QWidget* context, QString title, VeltoConfirmParts parts = {});

}  // namespace velto
