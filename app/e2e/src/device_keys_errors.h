#pragma once
// The failures the device key manager raises to whoever seals: a state the member has to change
// ("Not signed in.", "This device has no key yet."), a member who cannot receive sealed texts
// yet, and a member whose security key is not the one first seen. Screens show the sentence.
#include <QString>
#include <stdexcept>

namespace velto {

class DeviceKeysError : public std::runtime_error {
public:
    explicit DeviceKeysError(const QString& sentence)
        : std::runtime_error(sentence.toStdString()), sentence_(sentence) {}
    const QString& sentence() const { return sentence_; }

private:
    QString sentence_;
};

class CannotLockFor : public DeviceKeysError {
public:
    CannotLockFor()
        : DeviceKeysError(QStringLiteral(
              "They can't receive messages yet: they need to open Velto One once. Try again shortly.")) {}
};

class IdentityChanged : public DeviceKeysError {
public:
    IdentityChanged()
        : DeviceKeysError(QStringLiteral(
              "This person's security key changed. Check it's really them, then accept it to send.")) {}
};

}  // namespace velto
