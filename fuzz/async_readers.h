#pragma once
// The asynchronous readers, run to their end for the fuzzer. Kept in their own file: clang 14
// cannot build coroutines with UndefinedBehaviorSanitizer and coverage together.
#include <QByteArray>
#include <QString>
#include <optional>

namespace velto::fuzz {

std::optional<QByteArray> restoreNow(const QString& text, const QString& password);
std::optional<QByteArray> openFileNow(const QByteArray& bytes, const QString& key);

}  // namespace velto::fuzz
