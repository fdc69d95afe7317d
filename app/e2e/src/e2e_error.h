#pragma once
// The failure that sealing operations raise on bad input ("Not a public key." and the like).
// Opening and inspecting never raise; the device key manager words what the member sees.
#include <QString>
#include <stdexcept>

namespace velto {

class E2eError : public std::runtime_error {
public:
    explicit E2eError(const QString& sentence) : std::runtime_error(sentence.toStdString()), sentence_(sentence) {}
    const QString& sentence() const { return sentence_; }

private:
    QString sentence_;
};

}  // namespace velto
