/*
 * Turns a contact card into a vCard file: the card's name is cut down to a file name, the dialog
 * offers it, and the card's text goes as UTF-8 to the path that comes back.
 */
#include "contacts_write/src/vcard_contacts_writer.h"

#include "device/src/vcard_contacts_repository.h"
#include "media/src/media_saving.h"
#include "media/src/ui/save_file_to_device.h"

namespace velto {

QString VCardContactsWriter::suggestedFileName(const QString& name) {
    QString kept;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u' ' ||
            u == u'-')
            kept += c;
    }
    // Trimmed after the filter, since a dropped character can leave a blank at an end: ", Ann"
    // becomes " Ann" and then "Ann".
    kept = kept.trimmed();
    return (kept.isEmpty() ? QStringLiteral("contact") : kept) + QStringLiteral(".vcf");
}

QCoro::Task<SaveResult> VCardContactsWriter::saveCard(ContactCard card) const {
    auto choosing = SaveFileDialog::choose(suggestedFileName(card.name), VCardContactsRepository::fileTypes());
    const std::optional<QString> path = co_await choosing;
    // An empty path counts as a cancelled dialog.
    if (!path || path->isEmpty()) co_return SaveResult{false, std::nullopt};
    writeFileTo(FileToSave{{}, card.toVCard().toUtf8()}, *path);
    co_return SaveResult{true, QStringLiteral("Saved ") + card.name + QStringLiteral(" as a contact file.")};
}

}  // namespace velto
