// libFuzzer targets for every reader of outside input in the sealed formats, the contact files
// and records, and notes: one program, and the environment variable VELTO_FUZZ_READER names the
// reader a run fuzzes (scripts/fuzz runs each in turn). Readers must give nothing, never crash
// or touch memory they do not own, whatever they are given.
#include "device/src/raw_contact.h"
#include "device/src/vcard_parser.h"
#include "e2e/src/account_keys.h"
#include "e2e/src/device_key_pair.h"
#include "e2e/src/sealed_body.h"
#include "e2e/src/session_handshake.h"
#include "e2e/src/signed_device_list.h"
#include "e2e/src/velto_e2e.h"
#include "notes/src/models/note.h"
#include "notes/src/models/note_doc.h"
#include "notes/src/models/sheet_values.h"

#include "async_readers.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstddef>
#include <cstdint>

using namespace velto;

namespace {

const DeviceKeyPair& pair() {
    static const DeviceKeyPair value = DeviceKeyPair::generate();
    return value;
}

const QStringList readers = {"unlock",   "unlockText", "unlockGroup", "senderOf",   "groupKeyOf",
                             "lockedFor", "verifySender", "deviceList", "keyPair",     "keyBundle",
                             "backup",   "sealedFile", "sessionFrame", "base64",      "vcard",
                             "contactJson", "noteText", "noteIndex",  "sheet"};
int reader = -1;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    reader = int(readers.indexOf(qEnvironmentVariable("VELTO_FUZZ_READER")));
    if (reader < 0) qFatal("VELTO_FUZZ_READER must name one of: %s", qPrintable(readers.join(' ')));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    // Text readers mostly see what follows the magic: the fuzzer gets that start for free.
    const QString text = VeltoE2e::magic + QString::fromUtf8(input);
    const QString key = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    switch (reader) {
    case 0: (void)VeltoE2e::unlock(text, QStringLiteral("201"), pair()); break;
    case 1: (void)VeltoE2e::unlockText(text, QStringLiteral("201"), pair()); break;
    case 2: (void)VeltoE2e::unlockGroup(text, key); break;
    case 3: (void)VeltoE2e::senderOf(text); break;
    case 4: (void)VeltoE2e::groupKeyOf(text); break;
    case 5: (void)VeltoE2e::lockedFor(text); break;
    case 6: (void)VeltoE2e::verifySender(text, pair().publicKey()); break;
    case 7:
        if (auto value = json::parse(input)) (void)SignedDeviceList::fromJson(*value);
        break;
    case 8:
        if (auto decoded = DeviceKeyPair::decode(QString::fromUtf8(input)))
            (void)VeltoE2e::verify(input, decoded->privateKey(), decoded->publicKey());
        break;
    case 9:
        if (auto keys = AccountKeys::decode(input)) (void)keys->encode();
        break;
    case 10: {
        const QString backup = VeltoE2e::backupMagic + QString::fromUtf8(input);
        // Large accepted round counts only make the run slow; refusals and decoding are under test.
        auto body = SealedBody::read(backup, VeltoE2e::backupMagic);
        if (!body || json::integerOr(*body, "r") <= 5000) (void)fuzz::restoreNow(backup, QStringLiteral("pin"));
        break;
    }
    case 11: (void)fuzz::openFileNow(input, key); break;
    case 12: {
        SessionCipher cipher(QByteArray(32, 'k'), QByteArray(32, 'k'));
        (void)cipher.unlock(QString::fromUtf8(input));
        break;
    }
    case 13: (void)VeltoE2e::unb64(QString::fromUtf8(input)); break;
    case 14: {
        // As decoded from a file, and as raw UTF-16 with whatever lone surrogates it holds.
        const VCardParser parser;
        (void)parser.parse(QString::fromUtf8(input));
        (void)parser.parse(QString::fromUtf16(reinterpret_cast<const char16_t*>(input.constData()), input.size() / 2));
        break;
    }
    case 15:
        if (auto value = json::parse(input)) {
            try {
                if (auto contact = RawContact::fromJson(*value)) (void)json::dump(contact->toJson());
            } catch (const ContactTypeError&) {
                // The one refusal the record reader may give.
            }
        }
        break;
    case 16: {
        // Whatever a note holds reads; what write gives reads back into blocks that write the same.
        const QString text = QString::fromUtf8(input);
        const QString written = NoteDoc::write(NoteDoc::read(text));
        if (NoteDoc::write(NoteDoc::read(written)) != written) __builtin_trap();
        (void)NoteDoc::count(text);
        (void)NoteDoc::files(text);
        Note note;
        note.text = text;
        (void)note.title();
        (void)note.preview();
        break;
    }
    case 17:
        if (auto value = json::parse(input)) {
            if (auto note = Note::fromIndex(*value, QString())) (void)note->toIndex();
        }
        break;
    case 18: {
        // Rows at line feeds, cells at tabs, every cell computed and shown.
        QList<QStringList> rows;
        for (const QString& line : QString::fromUtf8(input).split(u'\n')) rows.append(line.split(u'\t'));
        SheetValues values = Sheet(rows).values();
        for (int row = 0; row < rows.size(); ++row)
            for (int column = 0; column < rows.at(row).size(); ++column) (void)values.at(row, column).shown();
        break;
    }
    }
    return 0;
}
