/*
 * Builds the dialog in which two members compare their number, and opens it once that number has
 * been read. showSafetyNumber awaits the reading from the device keys and hands the result to
 * safetyNumberParts, which chooses between the digits and a plain explanation. The content is a
 * callback, so its widgets are only made when the dialog calls it with a parent.
 */
#include "account/src/ui/safety_number_dialog.h"

#include "e2e/src/device_keys.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {

// The line height is set through markup, so the label must be rich text, and the number is escaped
// before it is put between the tags.
QWidget* numberContent(const QString& number, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* box = new QWidget(parent);
    QVBoxLayout* column = flushColumn(box, theme.metrics.spacing.m);
    // Line height 1.5 keeps the twelve groups apart when read aloud group by group.
    auto* digits = new QLabel(QStringLiteral("<div style=\"line-height:150%\">") + number.toHtmlEscaped() +
                                  QStringLiteral("</div>"),
                              box);
    digits->setObjectName("safetyNumber");
    digits->setTextFormat(Qt::RichText);
    digits->setWordWrap(true);
    digits->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(int(theme.text.titleMedium.size));
    digits->setFont(mono);
    column->addWidget(digits);
    column->addWidget(VeltoDialogFrame::words(
        QStringLiteral("Compare this with the number on their screen, in person or on a call. If they match, nobody is "
                       "listening in on your locked messages. Check it again if you see a security key warning."),
        box));
    return box;
}

}  // namespace

// The optional is captured by value because the content callback can run after the caller's
// reference has ended. No number is an ordinary case here, not an error.
VeltoDialogParts safetyNumberParts(const std::optional<QString>& number) {
    return {
        .icon = DialogIcon{.glyph = QStringLiteral("verified_user")},
        .title = QStringLiteral("Safety number"),
        .content =
            [number](QWidget* parent) -> QWidget* {
                if (!number)
                    return VeltoDialogFrame::words(QStringLiteral("There's no number yet: you both need an approved "
                                                                  "device with the latest Velto One."),
                                                   parent);
                return numberContent(*number, parent);
            },
        .actions = {DialogAction::closing(QStringLiteral("Close"), DialogButtonKind::filled, QVariant())},
    };
}

QCoro::Task<> showSafetyNumber(const QWidget* context, qint64 userId, DeviceKeys& keys) {
    // The widget may be destroyed while the reading is awaited. The QPointer then turns null and
    // the dialog is skipped, where a bare pointer would dangle.
    QPointer<const QWidget> watched(context);
    auto reading = keys.identity().safetyNumberWith(userId);
    const std::optional<QString> number = co_await reading;
    if (!watched) co_return;
    auto showing = veltoDialog(watched, safetyNumberParts(number));
    co_await showing;
}

}  // namespace velto
