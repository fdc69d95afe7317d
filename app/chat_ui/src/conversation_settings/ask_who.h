#pragma once
// The question for a person by their public pin or handle, which the group pages ask.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

class QWidget;

namespace velto {

// A user id, or the text as typed (a public pin or a handle, for the caller to resolve).
using AskedWho = std::variant<qint64, QString>;

// What an answer names: none for an empty one; a whole number from 1 up (after a first "#" is
// dropped) is a user id; anything else stays as typed.
std::optional<AskedWho> whoOf(const QString& answer);

QCoro::Task<std::optional<AskedWho>> askWho(const QWidget* context, QString title);

}  // namespace velto
