#pragma once
// The contact source of this platform: a vCard file the member picks, or a list handed over
// (the newest cloud backup, through the pick override the contacts add-on sets). The contacts
// cache and the stores each own one; the last pick or hand-over to complete is the source.
#include "device/src/contacts_repository.h"
#include "device/src/raw_contact.h"
#include "platform/src/file_type_group.h"
#include "toolkit_core/src/hooks.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace velto {

// A picked file that could not be opened or is not UTF-8 text: `what` is the detail for the log,
// `message` the sentence the member sees.
class ContactsFileUnreadable : public std::runtime_error {
public:
    ContactsFileUnreadable(const QString& message, const QString& detail)
        : std::runtime_error(detail.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

    static inline const QString notUtf8 =
        QStringLiteral("That file is not UTF-8 text. Export the contacts again as vCard in UTF-8.");
    static inline const QString notOpened = QStringLiteral("That file could not be opened.");

private:
    QString message_;
};

class VCardContactsRepository : public ContactsRepository {
public:
    struct Hooks {
        // Fills the repository from another source before a file is asked for; answers whether
        // it now has contacts to read. Empty: callers pick a file.
        std::function<QCoro::Task<bool>(VCardContactsRepository&)> pickOverride;
        // The platform's open dialog for one file of the given types, with its confirm label;
        // none when cancelled. Empty: no file can be picked.
        std::function<QCoro::Task<std::optional<QString>>(FileTypeGroup types, QString confirmLabel)> openFile;
        VELTO_HOOK_FIELDS(pickOverride, openFile)
    };
    static inline Hooks hooks;

    // The one filter of both file dialogs.
    static FileTypeGroup fileTypes();
    static inline const QString confirmLabel = QStringLiteral("Compare these contacts");

    // Asks for a file; true when one was read, false when cancelled. A file that cannot be
    // read throws ContactsFileUnreadable and leaves the repository as it was.
    QCoro::Task<bool> pickFile();
    // The given list becomes the source; a picked file is forgotten.
    void useServerContacts(QList<RawContact> list);
    // The handed list, else the picked file's cards (parsed again on each call), else nothing.
    QCoro::Task<QList<RawContact>> loadRaw() override;

    bool holdsServerList() const { return serverContacts_.has_value(); }
    bool holdsPickedFile() const { return pickedText_.has_value(); }
    // Takes the picked file's text, as pickFile does once it has read the file.
    void usePickedText(QString text);

    // Card i becomes contact "vcf<i>" with its name, phones, id and use count.
    static QList<RawContact> rawFromVcf(const QString& text);
    // The file's text, or ContactsFileUnreadable.
    static QString readVcfFile(const QString& path);

private:
    std::optional<QString> pickedText_;
    std::optional<QList<RawContact>> serverContacts_;
};

}  // namespace velto
