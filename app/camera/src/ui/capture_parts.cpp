/*
 * Small helpers of two kinds: some colour and shade widgets from the fixed media roles, the others
 * wrap the camera port's calls in coroutines and turn failures into text. The coroutines hold a
 * failure or note it, so that their own cleanup still runs.
 */
#include "camera/src/ui/capture_parts.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/text_style.h"
#include "toolkit_core/src/debug_line.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QWidget>

namespace velto {

void onMediaBackground(QWidget* page) {
    // A plain child widget does not paint its palette's window colour unless this is set.
    page->setAutoFillBackground(true);
    QPalette shade = page->palette();
    shade.setColor(QPalette::Window, FixedRoles::media.background);
    shade.setColor(QPalette::WindowText, FixedRoles::media.ink);
    page->setPalette(shade);
}

namespace {

constexpr double kFaint = 0.7;

}  // namespace

QColor faintMediaInk() {
    QColor colour = FixedRoles::media.ink;
    colour.setAlphaF(kFaint);
    return colour;
}

QLabel* centredWords(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    style.applyTo(label);
    return label;
}

void shadowed(QWidget* widget) {
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(kCountShadowBlur);
    // With no offset the blur spreads evenly to all sides.
    shadow->setOffset(0, 0);
    shadow->setColor(FixedRoles::media.background);
    // The widget takes ownership of the effect and deletes one set earlier.
    widget->setGraphicsEffect(shadow);
}

CameraDevice frontCamera(const QList<CameraDevice>& cameras) {
    for (const CameraDevice& device : cameras) {
        if (device.lens == CameraLens::front) return device;
    }
    return cameras.front();
}

QCoro::Task<QSize> initializeCamera(int id) {
    CameraPort& port = CameraPort::instance();
    QSize size;
    // Writes into a local of this coroutine, so the connection must be cut before it ends. If no
    // event came by the time the start is done, the result is a default, invalid size.
    auto listening = QObject::connect(&port, &CameraPort::initialised, &port, [&size, id](int shown, QSize given) {
        if (shown == id) size = given;
    });
    std::exception_ptr failure;
    try {
        auto starting = port.initialize(id);
        co_await starting;
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached after success and failure alike, because the exception is held until the listener is
    // gone.
    QObject::disconnect(listening);
    if (failure) std::rethrow_exception(failure);
    co_return size;
}

QString failureText(std::exception_ptr failure) {
    try {
        // Throwing it again is how its type is found out; the pointer must not be null.
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// Takes the name by value, since the coroutine may run on after the caller's string is gone.
QCoro::Task<> disposeQuietly(int id, QString who) {
    try {
        auto disposing = CameraPort::instance().dispose(id);
        co_await disposing;
    } catch (const std::exception& failure) {
        debugLine(who + QStringLiteral(": ") + QString::fromUtf8(failure.what()));
    }
}

}  // namespace velto
