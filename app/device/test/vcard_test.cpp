/*
 * Checks the way from vCard text to raw contacts and back: fixture files go through the file
 * reader, the parser and the mapping to contacts, while short inline texts aim at single parsing
 * rules. Cards written by ContactCard are parsed again, so writer and parser have to agree on
 * escaping and folding. The last tests pick files through a replaced dialog hook and check which
 * source the repository holds after a success, a cancel or a failure.
 */
#include "device/src/contact_card.h"
#include "device/src/vcard_contacts_repository.h"
#include "device/src/vcard_parser.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace velto {
namespace {

QString fixture(const QString& name) { return QDir(QStringLiteral(VELTO_VCARD_FIXTURES)).filePath(name); }

QList<RawContact> readFixture(const QString& name) {
    // Goes through the same reading as a picked file, so byte-order marks and the UTF-8 check are
    // covered as well as the parsing.
    return VCardContactsRepository::rawFromVcf(VCardContactsRepository::readVcfFile(fixture(name)));
}

struct Expected {
    QString id;
    QString name;
    QStringList numbers;
    std::optional<qint64> veltoContactId;
    qint64 frequency = 0;
};

void expectContacts(const QList<RawContact>& contacts, const QList<Expected>& expected, const QString& file) {
    // Stops this helper before the loop could index past the shorter list. An ASSERT returns from
    // the helper alone, and the calling test goes on with its next file.
    ASSERT_EQ(contacts.size(), expected.size()) << file.toStdString();
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        const RawContact& contact = contacts[i];
        EXPECT_EQ(contact.id, expected[i].id);
        EXPECT_EQ(contact.displayName, expected[i].name) << file.toStdString();
        EXPECT_EQ(contact.numbers, expected[i].numbers) << file.toStdString();
        EXPECT_EQ(contact.frequency, expected[i].frequency);
        // The fields below are read through info, so it has to be present before they are touched.
        ASSERT_TRUE(contact.info);
        EXPECT_EQ(contact.info->veltoContactId, expected[i].veltoContactId) << file.toStdString();
        EXPECT_EQ(contact.info->phones.size(), contact.numbers.size());
        EXPECT_FALSE(contact.photo);
    }
}

TEST(VCardParser, EachQuirkFixtureReadsToItsContacts) {
    // Ids are "vcf" and the position in the file, from 0. A card without numbers is still a
    // contact at this stage; normalising drops it later. In "+33 12=ZZ" the "=ZZ" is not a valid
    // escape and stays as text.
    const struct {
        QString file;
        QList<Expected> contacts;
    } cases[] = {
        {"name_only.vcf", {{"vcf0", "Only A Name", {}, {}, 0}}},
        {"grouped.vcf",
         {{"vcf0", "Dr. Ann Marie Lee Jr.", {"+1 555 010 0000"}, {}, 0}, {"vcf1", "Ann Lee", {"(555) 010-0001"}, {}, 0}}},
        {"tel_uri.vcf", {{"vcf0", "Bo Tel", {"+1-555-010-0000", "+44 20 7946 0958"}, 17, 5}}},
        {"quoted_printable.vcf", {{"vcf0", QString::fromUtf8("Émile Zoé Dupont"), {"+33 12=ZZ"}, {}, 0}}},
        {"unterminated.vcf", {{"vcf0", "Kept", {"555 0100"}, {}, 0}}},
        {"byte_order_mark.vcf", {{"vcf0", "After a byte-order mark", {"555 0102"}, {}, 0}}},
    };
    for (const auto& c : cases) expectContacts(readFixture(c.file), c.contacts, c.file);
}

// Files shaped like the exports members bring: a phone's, a mail program's 2.1 with
// quoted-printable names and a photo ended by a blank line, a web address book's with its own
// fields, and a 4.0 card. Photos are never read.
TEST(VCardParser, ExportsAsProgramsWriteThemReadToTheirContacts) {
    const struct {
        QString file;
        QList<Expected> contacts;
    } cases[] = {
        {"phone_export.vcf",
         {{"vcf0", "Chidi Okafor", {"+44 7700 900123", "020 7946 0011"}, {}, 0},
          {"vcf1", "Maja Lind", {"+46 8 123 456 78"}, {}, 0}}},
        {"mail_export_21.vcf",
         {{"vcf0", QString::fromUtf8("Jürgen Müller"), {"+49 151 2345 6789", "030 1234567"}, {}, 0},
          {"vcf1", "Jo Smith", {"555 0199"}, {}, 0}}},
        {"web_export.vcf",
         {{"vcf0", "Priya Raman", {"+91 98765 43210"}, {}, 0},
          {"vcf1", "Tom Brandt", {"+1 (555) 010-0042", "+1 555 010 0043"}, {}, 0}}},
        {"vcard4.vcf", {{"vcf0", "Lena Ortiz", {"+34-600-123-456", "+34-91-555-0100"}, {}, 0}}},
    };
    for (const auto& c : cases) expectContacts(readFixture(c.file), c.contacts, c.file);
}

// Exports a line-by-line reading loses cards of: a mail client's quoted-printable values whose
// last line ends in a soft break (before END, before the next property), a quoted parameter that
// holds a colon, and cards that hold another card (a 2.1 AGENT, a stray one). Each card read
// writes and reads back unchanged.
TEST(VCardParser, SoftBreaksQuotedColonsAndNestedCardsKeepEveryCard) {
    const struct {
        QString file;
        QList<Expected> contacts;
    } cases[] = {
        {"soft_break_before_end.vcf",
         {{"vcf0", QString::fromUtf8("René Lefèvre"), {"+33 6 12 34 56 78"}, {}, 0},
          {"vcf1", "Sam Hill", {"555 0111", "555 0112"}, {}, 0}}},
        {"quoted_parameter_colon.vcf", {{"vcf0", "Dee Desk", {"+1 555 010 0077", "+1-555-010-0078"}, {}, 0}}},
        {"nested_card.vcf",
         {{"vcf0", "Big Boss", {"555 0131"}, {}, 0},
          {"vcf1", "Outer Olga", {"555 0140"}, {}, 0},
          {"vcf2", "After Agent", {"555 0132"}, {}, 0}}},
    };
    const VCardParser parser;
    for (const auto& c : cases) {
        const QList<RawContact> read = readFixture(c.file);
        expectContacts(read, c.contacts, c.file);
        for (const RawContact& contact : read)
            for (const QString& phone : contact.numbers) {
                // Each number gets a card of its own, because a ContactCard carries one phone.
                // Names with accents and numbers with punctuation must return exactly as they were
                // read.
                const auto again = parser.parse(ContactCard{contact.displayName, phone, "", ""}.toVCard());
                ASSERT_EQ(again.size(), 1) << c.file.toStdString();
                EXPECT_EQ(again[0].name, contact.displayName);
                EXPECT_EQ(again[0].phones, QStringList{phone});
            }
    }
}

TEST(VCardParser, ReadsOddLinesAsFarAsTheyGo) {
    const VCardParser parser;
    // Covers lines outside any card, a card cut off by the next begin, odd case and spaces around
    // "vcard", an empty END value, and TEL lines that hold no number. Reading goes on past each of
    // them, so one bad line does not cost the rest of the file.
    const auto cards = parser.parse(QStringLiteral(
        "no colon here\r\n:starts with a colon\r\nFN:outside any card\r\n"
        "BEGIN:VCARD\r\nFN:Dropped\r\nTEL:555 0199\r\n"
        "begin: vcard \r\nFN:Rea\r\n l \\\\ Name\\, Jr\\;\\x\\\r\nTEL:\r\nTEL: tel:;ext=1\r\nX-VELTOCONTACTID:12x\r\n"
        "X-VELTOCONTACTID:7\r\nIMPP:sip:other\r\nX-QUILLMARSHFREQUENCY:-4\r\nN:ignored;when;FN;is;set\r\n"
        "TEL;ENCODING=QUOTED-PRINTABLE:=2B1 555 =\n010 0000\r\nEND:\r\n"
        "BEGIN:VCARD\r\nFN:\\nLines\\N\r\nEND:VCARD"));
    ASSERT_EQ(cards.size(), 2);
    // The fold joins "Rea" and "l". An escaped backslash, comma and semicolon lose their escape,
    // the unknown "\x" becomes x, and a lone backslash at the end stays.
    EXPECT_EQ(cards[0].name, "Real \\ Name, Jr;x\\");
    // "=2B" decodes to a plus, and the soft break after "555 " joins the next line, giving one
    // number.
    EXPECT_EQ(cards[0].phones, QStringList{"+1 555 010 0000"});
    // "12x" is not wholly a number and is passed over, so the later 7 is taken. The negative
    // frequency likewise leaves 0.
    EXPECT_EQ(cards[0].veltoContactId, 7);
    EXPECT_EQ(cards[0].frequency, 0);
    // The text form gives a count of phones and not the numbers themselves.
    EXPECT_EQ(cards[0].toString(), "VCardContact(Real \\ Name, Jr;x\\, 1 phones)");
    // Both "\n" and "\N" decode to a line break, and the breaks at the ends of the name are then
    // trimmed.
    EXPECT_EQ(cards[1].name, "Lines");
}

TEST(VCardParser, UnfoldsDecodesAndMendsText) {
    // CRLF, CR and LF each end a line. A fold removes one leading space or tab, so "  two" keeps
    // its second space. "C=" is not joined to "D", since nothing marks it as quoted-printable.
    EXPECT_EQ(VCardParser::unfold(QStringLiteral("A:1\r\n  two\rB:2\n\tthree\n\nC=\nD")),
              QStringList({"A:1 two", "B:2three", "", "C=", "D"}));
    EXPECT_EQ(VCardParser::unfold(QStringLiteral("FN;quoted-printable:a=\r\nb=\r\nc")), QStringList{"FN;quoted-printable:abc"});
    // "=C3=89" are the two bytes of É. "=4" and "=G1" are not valid escapes and stay as text, and
    // "=E2" starts a sequence that never finishes, so it becomes the replacement character.
    EXPECT_EQ(VCardParser::quotedPrintable(QStringLiteral("=C3=89=4=G1=E2")),
              QString::fromUtf8("É=4=G1") + QChar(QChar::ReplacementCharacter));
    EXPECT_EQ(VCardParser::unescape(QStringLiteral("a\\,b\\;c\\\\d\\ne\\")), "a,b;c\\d\ne\\");
    const QString lone = QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00) + QString::fromUtf8("😀");
    // Each half of a surrogate pair standing alone is replaced, while the emoji, a complete pair,
    // is kept.
    EXPECT_EQ(VCardParser::wellFormed(lone), QString(QChar(QChar::ReplacementCharacter)) + "x" +
                                                  QChar(QChar::ReplacementCharacter) + QString::fromUtf8("😀"));
}

TEST(ContactCardVCard, WritesVersionThreeLinesThatReadBackUnchanged) {
    EXPECT_EQ((ContactCard{" Ann ", "", "", ""}.toVCard()), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n");
    // Without a name the card still needs an FN, so fixed text stands in. Values are trimmed, and
    // empty ones, as in the card above, get no line.
    EXPECT_EQ((ContactCard{"", " +1 555 ", " a@example.com ", " fb.com/ann "}.toVCard()),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zeroze Darodado\r\nTEL;TYPE=CELL:+1 555\r\nEMAIL:a@example.com\r\n"
              "URL:fb.com/ann\r\nEND:VCARD\r\n");
    EXPECT_TRUE((ContactCard{"Lee, Ann", "", "", ""}.toVCard().contains("\r\nFN:Lee\\, Ann\r\n")));

    // Each é takes two bytes in UTF-8, so sixty of them fill 120 bytes and force folding within
    // the run. The emoji, the escapes and three kinds of line break have to survive it too.
    const QString longName = QString::fromUtf8("Ann 😀 Lee, the third; \\ of ") + QString(60, QChar(u'é')) +
                             QStringLiteral("\r\nline two\rthree\nfour");
    const ContactCard cards[] = {
        {"Lee, Ann", "+1 (555) 010-0000", "", ""},
        {longName, QStringLiteral("+1 555 010 0000, ext; 9"), "", ""},
    };
    const VCardParser parser;
    for (const ContactCard& card : cards) {
        const QString text = card.toVCard();
        // The limit counts UTF-8 bytes, not characters. A fold must also not split a character, or
        // the name below would not read back.
        for (const QString& line : text.split(QStringLiteral("\r\n"))) EXPECT_LE(line.toUtf8().size(), 75);
        const auto read = parser.parse(text);
        ASSERT_EQ(read.size(), 1);
        QString expectedName = card.name;
        // Line breaks come back as a plain newline whatever they were. CRLF is replaced first;
        // otherwise its CR would turn into a second newline.
        expectedName.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        EXPECT_EQ(read[0].name, expectedName);
        EXPECT_EQ(read[0].phones, QStringList{card.phone});
    }
}

// Picking through the open dialog's slot, answering a path or "cancelled".
class PickedFile {
    // Saves the hook before the constructor replaces it. The replacement captures this, so it must
    // be gone by the time the object is.
    ScopedRestore<VCardContactsRepository::Hooks> restore{VCardContactsRepository::hooks};

public:
    explicit PickedFile(std::optional<QString> path) {
        VCardContactsRepository::hooks.openFile = [this, path](FileTypeGroup types,
                                                               QString confirm) -> QCoro::Task<std::optional<QString>> {
            asked.append(types.nameFilter() + " / " + confirm);
            co_return path;
        };
    }
    QStringList asked;
};

TEST(VCardContactsRepository, APickReadsTheFileAndACancelledOneChangesNothing) {
    VCardContactsRepository repository;
    {
        PickedFile dialog(fixture("grouped.vcf"));
        EXPECT_TRUE(waitForTask(repository.pickFile()));
        EXPECT_EQ(dialog.asked, QStringList{"Contacts (vCard) (*.vcf *.vcard) / Compare these contacts"});
    }
    EXPECT_EQ(waitForTask(repository.loadRaw()).size(), 2);
    {
        PickedFile dialog(std::nullopt);
        EXPECT_FALSE(waitForTask(repository.pickFile()));
    }
    // Still the two contacts of grouped.vcf: a cancelled pick returns false and leaves the source
    // as it was.
    EXPECT_EQ(waitForTask(repository.loadRaw()).size(), 2);

    // The repository holds one source at a time. This list replaces the picked file, and the next
    // successful pick replaces this list.
    repository.useServerContacts({RawContact{"b1", "Cloud", {"+15550100000"}, {}, {}, 0}});
    EXPECT_TRUE(repository.holdsServerList());
    EXPECT_EQ(waitForTask(repository.loadRaw()).first().id, "b1");
    {
        PickedFile dialog(fixture("unterminated.vcf"));
        EXPECT_TRUE(waitForTask(repository.pickFile()));
    }
    EXPECT_FALSE(repository.holdsServerList());
    EXPECT_EQ(waitForTask(repository.loadRaw()).first().displayName, "Kept");
}

TEST(VCardContactsRepository, AFileThatIsNotUtf8OrMissingFailsThePickAndKeepsTheSource) {
    VCardContactsRepository repository;
    repository.useServerContacts({RawContact{"b1", "Cloud", {"+15550100000"}, {}, {}, 0}});
    for (const QString& name : {QStringLiteral("not_utf8.vcf"), QStringLiteral("no_such_file.vcf")}) {
        PickedFile dialog(fixture(name));
        // Unlike a cancel, a file that cannot be used throws. It must do so before the source is
        // touched, so the server list is still whole afterwards.
        EXPECT_THROW(waitForTask(repository.pickFile()), ContactsFileUnreadable) << name.toStdString();
        EXPECT_TRUE(repository.holdsServerList());
        const QList<RawContact> kept = waitForTask(repository.loadRaw());
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(kept.first().id, "b1");
    }
    ScopedRestore restore(VCardContactsRepository::hooks);
    // With no dialog installed, a pick ends like a cancelled one, returning false, and leaves one
    // debug line to tell the two apart.
    VCardContactsRepository::hooks.openFile = nullptr;
    DebugLineCapture lines;
    EXPECT_FALSE(waitForTask(repository.pickFile()));
    EXPECT_EQ(lines.lines(), QStringList{"vcard contacts: no file dialog on this build"});
}

}  // namespace
}  // namespace velto
