#pragma once
// Small pieces the transcript writers share.
#include "media/src/timed_words.h"

#include <QString>
#include <QtGlobal>
#include <vector>

namespace velto {

// The parts' words, each trimmed, joined by single spaces; empty parts are left out.
QString joinedWords(const std::vector<TimedWords>& parts);

// a / b rounded up; a itself where b is not positive.
qint64 ceilDiv(qint64 a, qint64 b);

}  // namespace velto
