/*
 * Shows a dialog with Discard and Save and turns the way it closes into a StopChoice. Each button
 * closes its own route with its choice stored as an int, and askStopRecording, suspended until
 * then, casts that number back. A close that brings no usable number counts as going on, so
 * dismissing the dialog chooses neither save nor discard.
 */
#include "camera/src/ui/stop_question.h"

#include "camera/src/ui/camera_colours.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kAnswerHeight = 72;
constexpr int kAnswerIcon = 24;

QPushButton* answerButton(const QString& label, const QString& icon, const QColor& colour, StopChoice choice, QWidget* parent) {
    auto* button = new QPushButton(VeltoIcons::pixmap(icon, kAnswerIcon, FixedRoles::media.ink), label, parent);
    button->setObjectName(label);
    button->setAccessibleName(label);
    button->setMinimumHeight(kAnswerHeight);
    button->setCursor(Qt::PointingHandCursor);
    QFont bold = button->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.25);
    button->setFont(bold);
    // The two-string arg() fills %1 and %2 in one go, then %3 gets 72 / 4 = 18 px and %4 the
    // disabled background, written as HexArgb because plain name() drops the alpha.
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; }"
                                         "QPushButton:disabled { background: %4; }")
                              .arg(colour.name(), FixedRoles::media.ink.name())
                              .arg(kAnswerHeight / 4)
                              .arg(QColor(cameraColours::pillDark).name(QColor::HexArgb)));
    QObject::connect(button, &QPushButton::clicked, button,
                     [button, choice] { Navigator::close(button, QVariant(int(choice))); });
    return button;
}

QWidget* stopQuestion(bool canDiscard, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* content = new QWidget(parent);
    QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.l);
    auto* hint = new QLabel(QStringLiteral("Tap elsewhere to keep recording"), content);
    hint->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(hint);
    column->addWidget(hint);
    auto* row = new QHBoxLayout();
    row->setSpacing(theme.metrics.spacing.m);
    QPushButton* discard = answerButton(QStringLiteral("Discard"), QStringLiteral("delete"), FixedRoles::actions.remove,
                                        StopChoice::discard, content);
    // When discarding is not allowed the button keeps its place in the row and is drawn with the
    // disabled background.
    discard->setEnabled(canDiscard);
    row->addWidget(discard, 1);
    row->addWidget(answerButton(QStringLiteral("Save"), QStringLiteral("save"), FixedRoles::actions.call, StopChoice::save, content), 1);
    column->addLayout(row);
    return new VeltoDialogFrame(DialogFrameParts{.title = QStringLiteral("Stop recording?  "), .content = content}, parent);
}

}  // namespace

QCoro::Task<StopChoice> askStopRecording(const QWidget* context, bool canDiscard, std::function<void(QWidget*)> shown) {
    VeltoDialogParts parts;
    // The builder holds its own copies of the flag and the callback, since it is handed on inside
    // parts. shown runs within it, before the question is returned to the dialog code, so a
    // callback can store the pointer but cannot count on the dialog being in place yet.
    parts.builder = [canDiscard, shown = std::move(shown)](QWidget* parent) -> QWidget* {
        QWidget* question = stopQuestion(canDiscard, parent);
        if (shown) shown(question);
        return question;
    };
    auto asking = veltoDialog(context, std::move(parts));
    const std::optional<QVariant> answer = co_await asking;
    // No answer, or a value that cannot become an int, falls back to the choice that loses
    // nothing.
    if (!answer || !answer->canConvert<int>()) co_return StopChoice::keepRecording;
    co_return StopChoice(answer->toInt());
}

}  // namespace velto
