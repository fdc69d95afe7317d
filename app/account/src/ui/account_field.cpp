#include "account/src/ui/account_field.h"

#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/text_field.h"
#include "ui/src/velto_icons.h"
#include "toolkit/src/ui/flush_layouts.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velto {

AccountField::AccountField(Parts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), controller_(new TextController({}, this)) {
    const Theme& theme = Theme::of(parent);
    QVBoxLayout* column = flushColumn(this, theme.metrics.spacing.xxs);
    field_ = new TextField(controller_, {}, this);
    column->addWidget(field_);
    line_ = new QLabel(this);
    line_->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(line_);
    line_->setMaximumHeight(3 * line_->fontMetrics().lineSpacing());
    column->addWidget(line_);
    connect(controller_, &TextController::changed, this, &AccountField::edited);
    connect(field_->input(), &QLineEdit::returnPressed, this, &AccountField::submitted);
    refresh();
}

QString AccountField::text() const { return controller_->text(); }
void AccountField::setText(const QString& text) { controller_->setText(text); }
QLineEdit* AccountField::input() const { return field_->input(); }

void AccountField::setError(std::optional<QString> error) {
    error_ = std::move(error);
    refresh();
}

void AccountField::setLine(const QString& line) {
    parts_.line = line;
    refresh();
}

QString AccountField::shownLine() const { return line_->isVisibleTo(this) ? line_->text() : QString(); }

void AccountField::refresh() {
    FieldDecoration decoration{.label = parts_.label, .hint = parts_.hint, .error = error_};
    if (parts_.password) {
        decoration.obscure = masked_;
        const QString tip = masked_ ? QStringLiteral("Show password") : QStringLiteral("Hide password");
        decoration.suffix = FieldSuffix{VeltoIcons::glyph(masked_ ? "visibility" : "visibility_off"),
                                        VeltoIcons::font(22), [this] {
                                            masked_ = !masked_;
                                            refresh();
                                        },
                                        tip};
    }
    field_->setDecoration(decoration);
    line_->setText(parts_.line);
    line_->setVisible(!error_ && !parts_.line.isEmpty());
}

}  // namespace velto
