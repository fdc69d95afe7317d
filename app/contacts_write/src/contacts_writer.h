#pragma once
// Writing contacts into the device's address book, and deleting them from one of its places.
// This platform has no address book the app may write: every writer answers that nothing
// happened, so the stores, their dialogs and the duplicates page take their "could not" roads.
#include "device/src/contact_account_ref.h"
#include "device/src/contact_info.h"
#include "toolkit_core/src/json_value.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace velto {

// A place write that failed, with the sentence to show.
class ContactPlaceException : public std::runtime_error {
public:
    explicit ContactPlaceException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

    static inline const QString onlyAndroid = QStringLiteral("Only Android can do this.");

private:
    QString message_;
};

class ContactsWriter {
public:
    virtual ~ContactsWriter() = default;
    // Writes a contact into `place` (none: the device's default place); true when written.
    // Here: false, nothing is written.
    virtual QCoro::Task<bool> addContact(std::optional<ContactInfo> info, std::optional<ContactAccountRef> place,
                                         QString name, QStringList numbers) const;
    // True when the contact was deleted from the address book. Here: false.
    virtual QCoro::Task<bool> deleteContact(QString contactId) const;
};

class ContactAccountWrites {
public:
    // Removes contacts from one place. Here: always fails with ContactPlaceException.
    static QCoro::Task<> deleteFrom(ContactAccountRef place, QStringList contactIds);

private:
    // The one road of every place write.
    static QCoro::Task<> placeCall(QString method, Json arguments);
};

}  // namespace velto
