#pragma once
// The helpers every part of the create studio shares: the one join of a media reference to a
// draft's folder, and the time words of the studio.
#include <QString>

namespace velto {

// `file` inside `folder`; the reference itself when the folder is empty or when it begins with
// "blob:" (an in-memory object, opened up to its first "#"). A reference that is not a plain file
// name (a path, ".", "..") gives the empty text: it names no file of the draft.
QString createPath(const QString& folder, const QString& file);

// "0:07", "75:03"; with tenths "1:04.9" (truncated). Negative values count as 0.
QString createTime(double seconds, bool tenths = false);

}  // namespace velto
