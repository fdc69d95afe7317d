/*
 * Asks for one number or for two gains on sliders in a dialog and hands the answer back to the
 * waiting coroutine. Each slider writes its value into a shared double, which the Apply button
 * reads when it is pressed and sends through Navigator::close() as a QVariant. The type of that
 * QVariant tells Apply from Cancel, so applying() and the checks after each wait must change
 * together.
 */
#include "audio_editor/src/ui/audio_edit_dialogs.h"

#include "audio_editor/src/audio_edit_rules.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QCursor>
#include <QLabel>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>
#include <memory>

namespace velto {

namespace {

// A line "<prompt>: <label>" over a slider of `divisions` steps from min to max; `value` follows it.
void addSliderLine(QVBoxLayout* column, QWidget* parent, const QString& prompt, std::function<QString(double)> label,
                   double min, double max, int divisions, double initial, std::shared_ptr<double> value) {
    const Theme& theme = Theme::of(parent);
    auto* line = new QLabel(parent);
    line->setWordWrap(true);
    theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(line);
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, divisions);
    slider->setPageStep(1);
    slider->setAccessibleName(prompt);
    // QSlider holds whole numbers, so it counts steps: -12 to 12 in 24 divisions makes 1 dB a
    // step, and an initial 0 sits at position 12. `divisions` must not be 0.
    const double stepSize = (max - min) / divisions;
    *value = initial;
    slider->setValue(int(std::lround((initial - min) / stepSize)));
    // Written by hand because valueChanged is connected only below. Until the slider moves,
    // `value` also keeps the exact initial number, even one that lies between two steps.
    line->setText(prompt + QStringLiteral(": ") + label(initial));
    QObject::connect(slider, &QSlider::valueChanged, line, [=](int at) {
        *value = min + at * stepSize;
        line->setText(prompt + QStringLiteral(": ") + label(*value));
    });
    // sliderMoved comes only while the handle is dragged, so keys change the line above without
    // raising a tooltip.
    QObject::connect(slider, &QSlider::sliderMoved, slider, [=](int at) {
        QToolTip::showText(QCursor::pos(), label(min + at * stepSize), slider);
    });
    column->addWidget(line);
    column->addWidget(slider);
}

// One value answers as a double, two as a list in the order given. The doubles are read on the
// press, not when the dialog is built.
DialogAction applying(std::shared_ptr<double> first, std::shared_ptr<double> second = nullptr) {
    return {.label = QStringLiteral("Apply"), .kind = DialogButtonKind::filled, .onPressed = [=](QWidget* button) {
                const QVariant value = second ? QVariant(QVariantList{*first, *second}) : QVariant(*first);
                Navigator::close(button, value);
            }};
}

}  // namespace

QString decibelLabel(double value) {
    return (value > 0 ? QStringLiteral("+") : QString()) + QString::number(roundMs(value)) + QStringLiteral(" dB");
}

// `question` is taken by value because the coroutine outlives the caller's expression while the
// dialog is open.
QCoro::Task<std::optional<double>> askNumber(const QWidget* context, NumberQuestion question) {
    auto value = std::make_shared<double>(question.initial);
    VeltoDialogParts parts{
        .icon = DialogIcon{.glyph = QStringLiteral("tune")},
        .title = question.title,
        .content = [question, value](QWidget* parent) -> QWidget* {
            auto* body = new QWidget(parent);
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            addSliderLine(column, body, question.prompt, question.label, question.min, question.max, question.divisions,
                          question.initial, value);
            return body;
        },
        .actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, QVariant()), applying(value)},
    };
    auto asking = veltoDialog(context, std::move(parts));
    const std::optional<QVariant> answer = co_await asking;
    // Cancel answers with an invalid QVariant and a dialog closed otherwise may give no answer at
    // all; only the double from applying() counts.
    if (!answer || !answer->isValid() || answer->typeId() != QMetaType::Double) co_return std::nullopt;
    co_return answer->toDouble();
}

// Both sliders start at 0, so Apply without a move answers (0, 0), which is not the same as none.
QCoro::Task<std::optional<std::pair<double, double>>> askEqualizer(const QWidget* context) {
    auto bass = std::make_shared<double>(0);
    auto treble = std::make_shared<double>(0);
    VeltoDialogParts parts{
        .icon = DialogIcon{.glyph = QStringLiteral("graphic_eq")},
        .title = QStringLiteral("Bass and treble"),
        .content = [bass, treble](QWidget* parent) -> QWidget* {
            auto* body = new QWidget(parent);
            auto* column = new QVBoxLayout(body);
            column->setContentsMargins(0, 0, 0, 0);
            addSliderLine(column, body, QStringLiteral("Bass"), decibelLabel, -12, 12, 24, 0, bass);
            addSliderLine(column, body, QStringLiteral("Treble"), decibelLabel, -12, 12, 24, 0, treble);
            return body;
        },
        .actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, QVariant(false)),
                    applying(bass, treble)},
    };
    auto asking = veltoDialog(context, std::move(parts));
    const std::optional<QVariant> answer = co_await asking;
    // Cancel sends false here, which the type check turns into none.
    if (!answer || answer->typeId() != QMetaType::QVariantList) co_return std::nullopt;
    const QVariantList gains = answer->toList();
    co_return std::pair(gains.value(0).toDouble(), gains.value(1).toDouble());
}

}  // namespace velto
