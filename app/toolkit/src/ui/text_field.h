#pragma once
// A one-line text field with the decoration the kit's fields share: a label above, a hint
// inside while empty, a prefix, a suffix button (an icon glyph and its action), an error of up to
// two lines below (which also turns the border to the error line), a counter "n/max", and
// masking of the text with "•". Its text lives in a TextController.
#include "toolkit/src/text_controller.h"
#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace velto {

struct FieldSuffix {
    QString glyph;            // a text or an icon-font glyph
    QFont font{};             // the font to draw the glyph with (an icon font)
    std::function<void()> onTap;
    QString accessibleName{};
};

struct FieldDecoration {
    QString label{};
    QString hint{};
    std::optional<QString> error{};
    QString prefix{};
    std::optional<FieldSuffix> suffix{};
    std::optional<int> maxLength{};  // also shows the counter
    bool obscure = false;
};

class TextField : public QWidget {
    Q_OBJECT
public:
    explicit TextField(TextController* controller, FieldDecoration decoration = {}, QWidget* parent = nullptr);

    TextController* controller() const { return controller_; }
    QLineEdit* input() const { return input_; }
    void setDecoration(FieldDecoration decoration);
    const FieldDecoration& decoration() const { return decoration_; }
    void setObscure(bool obscure);

    // What a member reads around the field.
    QString labelText() const;
    QString errorText() const;
    QString counterText() const;
    QString shownText() const;  // the text as drawn, "•" for each character when masked
    QToolButton* suffixButton() const { return suffix_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    TextController* controller_;
    FieldDecoration decoration_;
    QLabel* label_;
    QLabel* prefix_;
    QLineEdit* input_;
    QToolButton* suffix_;
    QLabel* error_;
    QLabel* counter_;
    QWidget* box_;
};

}  // namespace velto
