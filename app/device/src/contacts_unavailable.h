#pragma once
// The failure of reading the member's contacts, with the sentence to show.
#include <QString>
#include <stdexcept>

namespace velto {

class ContactsUnavailable : public std::runtime_error {
public:
    ContactsUnavailable(const QString& message, bool sourceMissing)
        : std::runtime_error(message.toStdString()), message_(message), sourceMissing_(sourceMissing) {}

    const QString& message() const { return message_; }
    // True when no source was picked, so picking again can help; false when the source held
    // no contact with a usable number.
    bool sourceMissing() const { return sourceMissing_; }

    static inline const QString pickAFile = QStringLiteral(
        "Pick a contacts file to compare. Export one as vCard (.vcf) from your phone, Outlook, or Google Contacts.");
    static inline const QString noNumbersInBackup =
        QStringLiteral("Your contacts backup has no contacts with phone numbers.");
    static inline const QString noNumbersInFile = QStringLiteral("No contacts with phone numbers were found in that file.");

private:
    QString message_;
    bool sourceMissing_;
};

}  // namespace velto
