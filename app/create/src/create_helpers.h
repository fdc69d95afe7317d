#pragma once
// The helpers every part of the create studio shares: the one join of a media reference to a
// draft's folder, and the time words of the studio.
#include <QString>

namespace velto {

// `file` inside `folder`; the reference itself when the folder is empty, when it begins with
// "blob:" (an in-memory object, opened up to its first "#") or when it is a full path already.
QString createPath(const QString& folder, const QString& file);

// "0:07", "75:03"; with tenths "1:04.9" (truncated). Negative values count as 0.
QString createTime(double seconds, bool tenths = false);

}  // namespace velto
