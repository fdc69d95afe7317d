#pragma once
// A failure of the service's short links for sessions: one sentence the screens show unchanged.
#include <QString>
#include <stdexcept>

namespace velto {

class ShortLinkException : public std::runtime_error {
public:
    explicit ShortLinkException(const QString& sentence) : std::runtime_error(sentence.toStdString()), sentence_(sentence) {}

    const QString& sentence() const { return sentence_; }

private:
    QString sentence_;
};

}  // namespace velto
