#include "camera/src/ui/capture_parts.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit_core/src/debug_line.h"

#include <QGraphicsDropShadowEffect>
#include <QWidget>

namespace velto {

void onMediaBackground(QWidget* page) {
    page->setAutoFillBackground(true);
    QPalette shade = page->palette();
    shade.setColor(QPalette::Window, FixedRoles::media.background);
    shade.setColor(QPalette::WindowText, FixedRoles::media.ink);
    page->setPalette(shade);
}

void shadowed(QWidget* widget) {
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setBlurRadius(kCountShadowBlur);
    shadow->setOffset(0, 0);
    shadow->setColor(FixedRoles::media.background);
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
    QObject::disconnect(listening);
    if (failure) std::rethrow_exception(failure);
    co_return size;
}

QString failureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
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
