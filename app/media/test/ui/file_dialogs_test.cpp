// The platform's open and save dialogs behind their slots: the type group becomes the dialog's
// filter, the confirm label its accept button, and closing the dialog answers "cancelled".
#include "media/src/ui/open_file_dialog.h"
#include "media/src/ui/save_file_to_device.h"
#include "toolkit_core/src/tasks.h"

#include <QApplication>
#include <QFileDialog>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// The first member is the visible name and the last list gives the patterns, so the dialog's
// filter reads "Contacts (vCard) (*.vcf *.vcard)". The two middle lists do not show in that text.
const FileTypeGroup vcardFiles{"Contacts (vCard)", {"text/vcard"}, {"public.vcard"}, {"vcf", "vcard"}};

// The slots hand back only a task, so the dialog is looked up among the top-level widgets. A
// closed dialog that still exists is passed over by the visibility test, and null means none is
// open.
QFileDialog* openFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

}  // namespace

TEST(FileDialogs, TheOpenDialogOffersTheTypeGroupAndAnswersThePickedFile) {
    auto picking = OpenFileDialog::chooseOne(vcardFiles, "Compare these contacts");
    QFileDialog* dialog = openFileDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Contacts (vCard) (*.vcf *.vcard)"});
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), "Compare these contacts");
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // Emitting the signal stands in for the user's pick. Closing a dialog also rejects it, so the
    // path must already be the answer by then and the later rejection must not replace it.
    emit dialog->fileSelected("/tmp/contacts.vcf");
    dialog->close();
    EXPECT_EQ(waitForTask(std::move(picking)), QString("/tmp/contacts.vcf"));

    picking = OpenFileDialog::chooseOne(vcardFiles, "Compare these contacts");
    ASSERT_TRUE(openFileDialog());
    openFileDialog()->reject();
    EXPECT_EQ(waitForTask(std::move(picking)), std::nullopt);
}

TEST(FileDialogs, TheSaveDialogTakesAFilterAndTheChooserSlotStillGetsTheName) {
    auto saving = SaveFileDialog::choose("Ann Lee.vcf", vcardFiles);
    QFileDialog* dialog = openFileDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->nameFilters(), QStringList{"Contacts (vCard) (*.vcf *.vcard)"});
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->reject();
    EXPECT_EQ(waitForTask(std::move(saving)), std::nullopt);

    // The chooser set below captures a local by reference, so it must not stay in the shared hooks
    // after this test.
    ScopedRestore restore(SaveFileDialog::hooks);
    QString offered;
    SaveFileDialog::hooks.chooser = [&offered](QString name) -> QCoro::Task<std::optional<QString>> {
        offered = name;
        co_return std::nullopt;
    };
    EXPECT_EQ(waitForTask(SaveFileDialog::choose("Ann Lee.vcf", vcardFiles)), std::nullopt);
    EXPECT_EQ(offered, "Ann Lee.vcf");
}
