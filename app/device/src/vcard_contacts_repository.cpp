/*
 * Supplies raw contacts from a picked vCard file or from a handed-over list. pickFile gets a path
 * through the dialog hook, reads the file and keeps its text; loadRaw later returns the handed
 * list or parses the kept text on a worker thread. Setting one source clears the other, so at most
 * one is held. Parsing waits for loadRaw, so a UTF-8 file without cards is accepted and then gives
 * an empty list.
 */
#include "device/src/vcard_contacts_repository.h"

#include "device/src/vcard_parser.h"
#include "toolkit_core/src/debug_line.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace velto {

FileTypeGroup VCardContactsRepository::fileTypes() {
    return FileTypeGroup{QStringLiteral("Contacts (vCard)"),
                         {QStringLiteral("text/vcard"), QStringLiteral("text/x-vcard"), QStringLiteral("text/directory")},
                         {QStringLiteral("public.vcard")},
                         {QStringLiteral("vcf"), QStringLiteral("vcard")}};
}

QString VCardContactsRepository::readVcfFile(const QString& path) {
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        throw ContactsFileUnreadable(ContactsFileUnreadable::notOpened,
                                     QStringLiteral("could not open %1: %2").arg(name, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got even when it fails, so only the error state tells a broken
    // read from an empty file.
    if (file.error() != QFileDevice::NoError)
        throw ContactsFileUnreadable(ContactsFileUnreadable::notOpened,
                                     QStringLiteral("could not read %1: %2").arg(name, file.errorString()));
    // The replaced text alone would hide a file in another encoding: the decoder says so.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ContactsFileUnreadable(ContactsFileUnreadable::notUtf8, QStringLiteral("%1 is not UTF-8 text").arg(name));
    return text;
}

QCoro::Task<bool> VCardContactsRepository::pickFile() {
    if (!hooks.openFile) {
        debugLine(QStringLiteral("vcard contacts: no file dialog on this build"));
        co_return false;
    }
    const std::optional<QString> path = co_await hooks.openFile(fileTypes(), confirmLabel);
    if (!path || path->isEmpty()) co_return false;
    // The file is read to its end before usePickedText changes a member; that order keeps the
    // former source when reading throws.
    usePickedText(readVcfFile(*path));
    co_return true;
}

void VCardContactsRepository::usePickedText(QString text) {
    pickedText_ = std::move(text);
    serverContacts_.reset();
}

void VCardContactsRepository::useServerContacts(QList<RawContact> list) {
    serverContacts_ = std::move(list);
    pickedText_.reset();
}

QCoro::Task<QList<RawContact>> VCardContactsRepository::loadRaw() {
    // Copied first: g++ 12 moves from an lvalue given to co_return, which would empty the list.
    QList<RawContact> contacts;
    if (serverContacts_) {
        contacts = *serverContacts_;
    } else if (pickedText_) {
        // A file of thousands of cards takes longer than a frame to read: off the UI loop.
        QFuture<QList<RawContact>> parsing = QtConcurrent::run([text = *pickedText_] { return rawFromVcf(text); });
        // The task works on its own copy of the text, so a new pick during the wait does not
        // disturb it; this call still returns the earlier file's cards.
        contacts = co_await parsing;
    }
    co_return contacts;
}

QList<RawContact> VCardContactsRepository::rawFromVcf(const QString& text) {
    static const VCardParser parser;
    const QList<VCardContact> cards = parser.parse(text);
    QList<RawContact> contacts;
    contacts.reserve(cards.size());
    // The id is the position among the cards the parser kept: the first is "vcf0", and two
    // identical cards get different ids. An edited file can give the same id to another person.
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const VCardContact& card = cards[i];
        ContactInfo info;
        for (const QString& phone : card.phones) info.phones.append(LabeledPhone{phone, std::nullopt});
        info.veltoContactId = card.veltoContactId;
        contacts.append(RawContact{QStringLiteral("vcf") + QString::number(i), card.name, card.phones, std::nullopt,
                                   std::move(info), card.frequency});
    }
    return contacts;
}

}  // namespace velto
