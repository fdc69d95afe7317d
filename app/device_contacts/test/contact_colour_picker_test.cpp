// The colour picker sheet: the outline follows the fill until the member edits it, the
// suggestion brings it back, and the sheet answers the pair on "Done" and nothing when dismissed.
#include "device_contacts/src/ui/contact_colour_picker.h"

#include "navigator_window.h"
#include "screen_probe.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <gtest/gtest.h>

namespace velto {
namespace {

// This outline is not the one suggest() derives from the fill (their hues are about 216 and 207
// degrees), so a picker that worked it out again on opening would fail the first colour check.
const ContactColour pickerStart{opaqueRgb(0x42A5F5), opaqueRgb(0x0D47A1)};

struct PickerScreen : ::testing::Test, testing_support::NavigatorWindow {
    ScreenProbe probe{&window};

    PickerScreen() : NavigatorWindow(QSize(400, 900)) {}
    ContactColourPicker* picker() const { return window.findChild<ContactColourPicker*>(); }
    // What a member types into the code field of the part now chosen.
    void typeCode(const QString& code) {
        // Looked up on every call, because choosing the other part brings fresh sliders and a kept
        // pointer would be to the old field.
        QLineEdit* field = picker()->sliders()->codeField();
        // With the whole text selected, insert() replaces the old code; otherwise the new one
        // would be added at the cursor.
        field->selectAll();
        field->insert(code);
        emit field->textEdited(field->text());
    }
};

// An open sheet and a dismissed one both leave the colour empty; only the flag tells them apart.
struct PickedColour {
    bool done = false;
    std::optional<ContactColour> colour;
};

// The coroutine writes through the reference when the sheet closes, so the answer has to outlive
// the task; the tests declare it first.
QCoro::Task<> catchPicked(QCoro::Task<std::optional<ContactColour>> task, PickedColour& out) {
    out.colour = co_await std::move(task);
    out.done = true;
}

TEST_F(PickerScreen, TheOutlineFollowsTheFillUntilEditedAndTheSuggestionBringsItBack) {
    PickedColour answer;
    auto asking = catchPicked(showContactColourPicker(home, pickerStart, "Change colour"), answer);
    ASSERT_TRUE(picker());
    EXPECT_TRUE(probe.shows("Change colour"));
    EXPECT_TRUE(picker()->fillChoice()->isChecked());
    EXPECT_EQ(picker()->colour(), pickerStart) << "opening changes nothing";
    EXPECT_FALSE(picker()->suggestButton()->isVisible());

    typeCode("#E53935");
    const QColor red = opaqueRgb(0xE53935);
    EXPECT_EQ(picker()->colour(), ContactColour::suggest(red)) << "the outline follows the fill";
    EXPECT_FALSE(picker()->suggestButton()->isVisible());

    // Looking at the outline does not count as editing it. Only the code typed below marks it as
    // touched and brings up the suggestion button.
    ASSERT_TRUE(probe.click("Dark outline", QAccessible::RadioButton));
    EXPECT_TRUE(picker()->editingOutline());
    EXPECT_EQ(picker()->sliders()->codeField()->text(),
              VeltoColourSliders::hex(ContactColour::suggest(red).outline))
        << "the fresh sliders show the outline";
    typeCode("#202020");
    EXPECT_TRUE(picker()->outlineTouched());
    EXPECT_TRUE(picker()->suggestButton()->isVisible());

    ASSERT_TRUE(probe.click("Light fill", QAccessible::RadioButton));
    typeCode("#43A047");
    const QColor green = opaqueRgb(0x43A047);
    EXPECT_EQ(picker()->colour(), (ContactColour{green, opaqueRgb(0x202020)})) << "an edited outline stays";

    // The button clears the touched mark as well as the colour. If it only replaced the colour,
    // the next fill would leave the outline behind.
    ASSERT_TRUE(probe.click("Suggest the outline again", QAccessible::Button));
    EXPECT_FALSE(picker()->outlineTouched());
    EXPECT_FALSE(picker()->suggestButton()->isVisible());
    EXPECT_EQ(picker()->colour(), ContactColour::suggest(green));
    typeCode("#E53935");
    EXPECT_EQ(picker()->colour(), ContactColour::suggest(red)) << "and follows the fill again";

    ASSERT_TRUE(probe.click("Done", QAccessible::Button));
    ASSERT_TRUE(answer.done);
    EXPECT_EQ(answer.colour, ContactColour::suggest(red));
}

TEST_F(PickerScreen, ADismissedPickerAnswersNothing) {
    PickedColour answer;
    auto asking = catchPicked(showContactColourPicker(home, pickerStart, "Add a colour"), answer);
    ASSERT_TRUE(picker());
    // The edit comes before the dismissal to show that a changed colour is dropped too, not just
    // an untouched one.
    typeCode("#E53935");
    // There is no wait after the pop, so the task has to complete within it.
    nav->pop();
    ASSERT_TRUE(answer.done);
    EXPECT_FALSE(answer.colour);
}

}  // namespace
}  // namespace velto
