#pragma once
// The question before a voice or video call: who will be called (picture and name), the kind of
// call, the route it will take, and two large round buttons, "Cancel" and "Call". It only asks;
// placing the call is the caller's business.
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

struct CallConfirmParts {
    std::function<QWidget*(QWidget* parent)> routeLine{};  // how the call will connect
    QString kindWords{};                                   // "Velto call" or "Velto video call"
    std::function<QWidget*(QWidget* parent)> picture{};
    bool video = false;
    QString name{};
    std::optional<QColor> nameColour{};
};

// The name as shown: trimmed, or "this number" when nothing is left.
QString callConfirmName(const QString& name);
// The dialog's body (for the gallery and the question itself).
QWidget* callConfirmContent(const CallConfirmParts& parts, QWidget* parent);

// True when "Call" was pressed; false when cancelled or dismissed.
QCoro::Task<bool> veltoCallConfirm(const QWidget* context, CallConfirmParts parts);

}  // namespace velto
