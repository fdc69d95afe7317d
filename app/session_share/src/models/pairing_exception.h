#pragma once
// The failure of a session step: a sentence the screens show as it stands, and optionally the
// error that caused it. Causes nest (a dial's failure carries the relay's refusal, which may
// carry another); the dialing reads the innermost one.
#include <QString>
#include <exception>
#include <stdexcept>

namespace velto {

class PairingException : public std::runtime_error {
public:
    explicit PairingException(const QString& sentence, std::exception_ptr cause = nullptr)
        : std::runtime_error(sentence.toStdString()), sentence_(sentence), cause_(std::move(cause)) {}

    const QString& sentence() const { return sentence_; }
    std::exception_ptr cause() const { return cause_; }

    // While the error is a PairingException with a cause, its cause; so the error itself when
    // it is no PairingException or has none.
    static std::exception_ptr innermostCause(std::exception_ptr error);

private:
    QString sentence_;
    std::exception_ptr cause_;
};

inline std::exception_ptr PairingException::innermostCause(std::exception_ptr error) {
    for (;;) {
        try {
            std::rethrow_exception(error);
        } catch (const PairingException& pairing) {
            if (!pairing.cause()) return error;
            error = pairing.cause();
        } catch (...) {
            return error;
        }
    }
}

}  // namespace velto
