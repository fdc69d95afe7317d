/*
 * Gives a widget a blurred shadow with no offset, and awaits a camera's release so that a
 * std::exception ends as a debug line.
 */
#include "selfie/src/ui/countdown_parts.h"

#include "camera/src/camera_port.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit_core/src/debug_line.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace velto {

namespace {

constexpr int kShadowBlur = 12;

}  // namespace

void shadowed(QWidget* widget) {
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(kShadowBlur);
    shadow->setOffset(0, 0);
    shadow->setColor(FixedRoles::media.background);
    // The widget owns the effect from here and deletes one it had before.
    widget->setGraphicsEffect(shadow);
}

QCoro::Task<> disposeQuietly(int id, QString who) {
    try {
        auto disposing = CameraPort::instance().dispose(id);
        co_await disposing;
    } catch (const std::exception& failure) {
        debugLine(who + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
    }
}

}  // namespace velto
