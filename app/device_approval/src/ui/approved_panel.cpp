/*
 * Builds its whole column once, in the constructor, with two parts that depend on the arguments:
 * the code to compare and the Done button. Nothing is updated afterwards, so the caller must
 * create the panel when the identity code is already known.
 */
#include "device_approval/src/ui/approved_panel.h"

#include "device_approval/src/ui/approval_labels.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/controls/neon_icon.h"
#include "ui/src/controls/velto_button.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velto {

ApprovedPanel::ApprovedPanel(std::optional<QString> identityCode, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    QVBoxLayout* column = flushColumn(this, theme.metrics.spacing.m);
    column->addWidget(new NeonIcon(QStringLiteral("verified_user"), 64, this), 0, Qt::AlignHCenter);
    column->addWidget(wrappedLabel(QStringLiteral("This device is approved."), theme.text.titleLarge.withWeight(700),
                                   s.onSurface, this, Qt::AlignHCenter));
    // Without a code there is nothing to compare, so the question is left out together with it.
    if (identityCode) {
        column->addWidget(wrappedLabel(QStringLiteral("Same as on your other device (Settings › Encryption)? If not, "
                                                      "don't use this device for locked messages."),
                                       theme.text.bodyMedium, theme.mutedText(), this,
                                       Qt::AlignHCenter));
        QLabel* code = codeLabel(*identityCode, theme.text.titleLarge.size, this);
        code->setAlignment(Qt::AlignHCenter);
        column->addWidget(code);
    }
    if (onDone) {
        // An empty callback means no button, and doneButton() then stays null. The callback is
        // tested before it is moved into the connection, which leaves nothing to call here
        // afterwards.
        done_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Done"), {}, this);
        connect(done_, &QPushButton::clicked, this, std::move(onDone));
        column->addWidget(done_);
    }
}

}  // namespace velto
