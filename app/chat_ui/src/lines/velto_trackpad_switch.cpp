/*
 * Swaps one child widget in a column: a button while the notifier holds false, a trackpad while it
 * holds true. Both the button's click and the pad's keyboard request only set the notifier; its
 * change signal then runs redraw, which replaces the child. The notifier is therefore the one
 * place that says which of the two stands there.
 */
#include "chat_ui/src/lines/velto_trackpad_switch.h"

#include "toolkit_core/src/deferred.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/text/velto_trackpad.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>
#include <QVBoxLayout>

namespace velto {

namespace {
constexpr int padHeight = 210;
}  // namespace

VeltoTrackpadSwitch::VeltoTrackpadSwitch(Parts parts, QWidget* parent)
    : QWidget(parent), parts_(std::move(parts)), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    connect(parts_.shown, &Listenable::changed, this, &VeltoTrackpadSwitch::redraw);
    redraw();
}

void VeltoTrackpadSwitch::redraw() {
    // The swap can start inside a signal or callback of this very child, so it is hidden now and
    // deleted once control is back in the event loop.
    if (shownView_) {
        shownView_->hide();
        shownView_->deleteLater();
    }
    if (!parts_.shown->value()) {
        auto* button = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Touch pad"), QStringLiteral("mouse"), this);
        button->setMinimumHeight(44);
        connect(button, &QPushButton::clicked, this, [this] { parts_.shown->setValue(true); });
        column_->addWidget(button, 0, Qt::AlignRight);
        button->show();
        shownView_ = button;
        return;
    }
    TrackpadOptions options;
    options.history = parts_.history;
    options.padSize = padHeight;
    // The pad hands over the text, which the owner's callback does not take, so the wrapper drops
    // it.
    if (parts_.onChanged) options.onChanged = [changed = parts_.onChanged](const QString&) { changed(); };
    options.onKeyboard = [this] {
        parts_.shown->setValue(false);
        // Once the button is back on screen, the box takes the keys again with the keyboard.
        QPointer<QWidget> field(parts_.field);
        Deferred::afterThisFrame([field] {
            if (!field) return;
            field->setFocus();
            QGuiApplication::inputMethod()->show();
        });
    };
    auto* pad = new VeltoTrackpad(parts_.controller, parts_.field, std::move(options), this);
    column_->addWidget(pad);
    pad->show();
    shownView_ = pad;
}

}  // namespace velto
