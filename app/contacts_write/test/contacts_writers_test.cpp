/*
 * Checks that address book writes give their fixed failures, that a card's name becomes a plain
 * file name, and that a saved card can be read back. SaveDialogAnswers stands in for the save
 * dialog by swapping the chooser in the shared SaveFileDialog::hooks, so it must stay alive while
 * a save runs. Tasks are run with waitForTask, which also brings their exceptions into the test.
 */
#include "contacts_write/src/vcard_contacts_writer.h"
#include "device/src/vcard_contacts_repository.h"
#include "media/src/ui/save_file_to_device.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

// The save dialog, answering `path` (none: cancelled) and keeping the names it was offered.
class SaveDialogAnswers {
    // Takes its copy of the hooks before the constructor body replaces the chooser, so the earlier
    // chooser can come back when the object goes.
    ScopedRestore<SaveFileDialog::Hooks> restore{SaveFileDialog::hooks};

public:
    explicit SaveDialogAnswers(std::optional<QString> path) {
        SaveFileDialog::hooks.chooser = [this, path](QString name) -> QCoro::Task<std::optional<QString>> {
            offered.append(name);
            co_return path;
        };
    }
    QStringList offered;
};

TEST(DeviceContactWriters, EachAnswersItsFixedFailureOnThisPlatform) {
    const VCardContactsWriter writer;
    const ContactsWriter& device = writer;
    EXPECT_FALSE(waitForTask(device.addContact(ContactInfo{}, ContactAccountRef{"me", "com.google"}, "Ann",
                                               {"+15550100000"})));
    EXPECT_FALSE(waitForTask(device.addContact(std::nullopt, std::nullopt, "", {})));
    EXPECT_FALSE(waitForTask(device.deleteContact("vcf0")));
    try {
        waitForTask(ContactAccountWrites::deleteFrom(ContactAccountRef{"me", "com.whatsapp"}, {"1", "2"}));
        // Reached when deleteFrom returns without throwing; without it the test would then pass
        // with nothing checked.
        ADD_FAILURE() << "the place write succeeded";
    } catch (const ContactPlaceException& failure) {
        EXPECT_EQ(failure.message(), "Only Android can do this.");
    }
}

// In the name with the emoji, the ë, both UTF-16 halves of the emoji and the apostrophe go while
// the blanks around the emoji stay, hence two blanks in a row.
TEST(VCardContactsWriter, SuggestsAPlainFileName) {
    const struct {
        QString name;
        QString file;
    } cases[] = {
        {"Ann Lee", "Ann Lee.vcf"},
        {" Ann Lee, Jr. ", "Ann Lee Jr.vcf"},
        {"--", "--.vcf"},
        {"?!., ", "contact.vcf"},
        {"", "contact.vcf"},
        {"../../etc/passwd", "etcpasswd.vcf"},
        {QString::fromUtf8("Zoë 😀 O'Neil_2"), "Zo  ONeil_2.vcf"},
        {QString::fromUtf8("שלום"), "contact.vcf"},
    };
    for (const auto& c : cases) EXPECT_EQ(VCardContactsWriter::suggestedFileName(c.name), c.file) << c.name.toStdString();
}

TEST(VCardContactsWriter, SavesTheCardAsAVCardThatReadsBack) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("saved.vcf");
    QFile old(path);
    // The file exists before the save, so the equality check below also shows that none of the old
    // text remains.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and much longer file that the save replaces");
    old.close();

    SaveDialogAnswers dialog(path);
    const ContactCard card{"Lee, Ann (Velto One saved 2024-01-31)", "+1 (555) 010-0000", "ann@example.com", ""};
    const SaveResult result = waitForTask(VCardContactsWriter().saveCard(card));
    EXPECT_EQ(result, (SaveResult{true, "Saved Lee, Ann (Velto One saved 2024-01-31) as a contact file."}));
    // The offered name loses the comma and brackets, while the contact inside the file keeps the
    // full name.
    EXPECT_EQ(dialog.offered, QStringList{"Lee Ann Velto One saved 2024-01-31.vcf"});

    const QString written = VCardContactsRepository::readVcfFile(path);
    EXPECT_EQ(written, card.toVCard());
    const QList<RawContact> read = VCardContactsRepository::rawFromVcf(written);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].displayName, card.name);
    EXPECT_EQ(read[0].numbers, QStringList{card.phone});
}

TEST(VCardContactsWriter, ACancelledSaveWritesNothingAndAFailedWriteReachesTheCaller) {
    {
        SaveDialogAnswers dialog(std::nullopt);
        EXPECT_EQ(waitForTask(VCardContactsWriter().saveCard(ContactCard{"Ann", "1", "", ""})),
                  (SaveResult{false, std::nullopt}));
    }
    QTemporaryDir folder;
    // The folder does not exist, so the file cannot be opened; the error passes through saveCard
    // and waitForTask to the check.
    SaveDialogAnswers dialog(QDir(folder.path()).filePath("no/such/folder/ann.vcf"));
    EXPECT_THROW(waitForTask(VCardContactsWriter().saveCard(ContactCard{"Ann", "1", "", ""})), std::runtime_error);
}

}  // namespace
}  // namespace velto
