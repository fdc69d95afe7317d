#pragma once
// A transcription that cannot run, or could not read a recording, for a reason the caller can
// act on; its message is a finished sentence for the member ("Download the base model first.").
// Callers show it or fall back to another way of writing the recording down.
#include <QString>
#include <stdexcept>

namespace velto {

class TranscriptionStateError : public std::runtime_error {
public:
    explicit TranscriptionStateError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

}  // namespace velto
