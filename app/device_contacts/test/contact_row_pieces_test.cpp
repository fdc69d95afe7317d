/*
 * Covers the parts a contact row is made of, from the text up to the finished tile, and the links
 * a number opens. Name and initials are checked as plain functions, the avatar and tile as
 * widgets, and contactRowGeometry first with fixed numbers and then against where a real tile puts
 * its children. The link tests replace static hooks, so they run in a fixture that restores them.
 */
#include "device/src/phone_normalizer.h"
#include "device/src/shown_contact_name.h"
#include "device_contacts/src/ui/contact_avatar.h"
#include "device_contacts/src/ui/contact_row_tile.h"
#include "device_contacts/src/velto_device_contacts.h"
#include "sms_request/src/velto_sms.h"
#include "toolkit_core/src/tasks.h"

#include <QAccessible>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QLabel>
#include <QTest>
#include <QImage>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include "tests/support/solid_picture.h"

namespace velto {
namespace {

ContactEntry entryOf(const QString& name, const QStringList& numbers) {
    ContactEntry entry;
    entry.name = name;
    entry.numbers = numbers;
    return entry;
}

TEST(ContactRowPieces, AContactNamedByItsNumberShowsTheNumberLaidOut) {
    const ContactEntry unnamed = entryOf("+15550100200", {"+15550100200"});
    // When name and number are the same text, the name is shown in the phone layout. The second
    // check proves that this layout really differs from the raw number, without which the first
    // would say little.
    EXPECT_EQ(shownContactName(unnamed), displayPhone("+15550100200"));
    EXPECT_NE(shownContactName(unnamed), "+15550100200");
    // Digits inside a name do not make it a number, so it stays as typed.
    const ContactEntry digits = entryOf("Flat 12 Door 3", {"+15550100200"});
    EXPECT_EQ(shownContactName(digits), "Flat 12 Door 3");
}

TEST(ContactRowPieces, InitialsComeFromTheFirstAndLastWord) {
    // Blank text has no first word and gives a question mark; a single word gives one letter, not
    // the same letter twice.
    EXPECT_EQ(initialsOf("  "), "?");
    EXPECT_EQ(initialsOf("ann"), "A");
    EXPECT_EQ(initialsOf("Ann Marie Bell"), "AB");
}

QByteArray pngOf(const QColor& colour) { return testing_support::solidPicture(colour); }

TEST(ContactRowPieces, AnAvatarShowsThePhotoElseTheInitialsInTheInkAndBold) {
    // The last argument is a radius: 24 gives a 48 by 48 widget, whose middle pixel (24, 24) must
    // have the colour of the picture.
    const std::unique_ptr<ContactAvatar> photo(contactAvatar("Ann Bell", pngOf(Qt::red), std::nullopt, std::nullopt, 24));
    EXPECT_TRUE(photo->showsPhoto());
    EXPECT_EQ(photo->initials(), "");
    EXPECT_EQ(photo->size(), QSize(48, 48));
    EXPECT_EQ(photo->grab().toImage().pixelColor(24, 24), QColor(Qt::red));

    // Empty bytes count as no photo, just like nullopt further down. With no ink given, the
    // initials are not bold.
    const std::unique_ptr<ContactAvatar> empty(contactAvatar("Ann Bell", QByteArray(), QColor(Qt::yellow)));
    EXPECT_FALSE(empty->showsPhoto());
    EXPECT_EQ(empty->initials(), "AB");
    EXPECT_EQ(empty->background(), QColor(Qt::yellow));
    EXPECT_EQ(empty->initialsFont().pixelSize(), 16);
    EXPECT_NE(empty->initialsFont().weight(), QFont::Bold);

    const std::unique_ptr<ContactAvatar> inked(
        contactAvatar("Ann Bell", std::nullopt, QColor(Qt::yellow), QColor(Qt::darkBlue)));
    EXPECT_EQ(inked->initialsColour(), QColor(Qt::darkBlue));
    // Passing an ink colour is what turns the weight to bold; the name and background are the same
    // as above.
    EXPECT_EQ(inked->initialsFont().weight(), QFont::Bold);
}

TEST(ContactRowPieces, ARowTileIsOneListItemThatTakesTheTapAndTheLongPress) {
    int taps = 0;
    int presses = 0;
    auto* trailing = new QLabel(QStringLiteral("›"));
    // The avatar and trailing label are handed over as raw pointers and become children of the
    // tile, so they go when it does.
    const std::unique_ptr<ContactRowTile> row(new ContactRowTile({.avatar = contactAvatar("Ann Bell", {}, {}),
                                                                  .name = "Ann Bell",
                                                                  .nameColour = QColor(Qt::darkGreen),
                                                                  .subtitle = QString("+1 555-010-0200"),
                                                                  .trailing = trailing,
                                                                  .onTap = [&] { ++taps; },
                                                                  .onLongPress = [&] { ++presses; }}));
    row->resize(320, 56);
    row->show();
    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(row.get());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    // Name and subtitle are joined by a comma into one accessible text, so a screen reader meets a
    // single item. The avatar and the words are not listed as children of their own.
    EXPECT_EQ(item->text(QAccessible::Name), "Ann Bell, +1 555-010-0200");
    EXPECT_EQ(item->childCount(), 1);  // only the trailing element
    EXPECT_EQ(row->nameColour(), QColor(Qt::darkGreen));

    QTest::mouseClick(row.get(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // Assistive tools press through the action interface, which has to reach the same onTap as the
    // mouse: the count goes from 1 to 2.
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 2);
    // The long press reaches the tile as a context menu event, so the test sends one directly
    // instead of holding a button down.
    QContextMenuEvent hold(QContextMenuEvent::Mouse, QPoint(10, 10), row->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(row.get(), &hold);
    EXPECT_EQ(presses, 1);

    const std::unique_ptr<ContactRowTile> plain(new ContactRowTile({.name = "Bo"}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain.get())->text(QAccessible::Name), "Bo");
}

// The one layout of a contact row, which the tile and the painted rows of the contacts list both
// use: avatar, 12, the name over the subtitle, 4, the trailing element, 8 above and below.
TEST(ContactRowPieces, ARowsPiecesGoWhereTheLayoutPutsThemInTheTileAsInTheList) {
    QWidget host;
    const ContactRowWords words{"Ann Bell", QColor(Qt::darkGreen), "+1 555-010-0200"};
    const ContactRowLook look;
    // The box spans x 16 to 303 and y 100 to 155. The avatar's top is 100 + 8 = 108, the name
    // starts at 16 + 40 + 12 = 68, and the 20 px trailing element is centred at 100 + (56 - 20) /
    // 2 = 118.
    const QRect box(16, 100, 288, 56);
    const ContactRowGeometry at = contactRowGeometry(box, QSize(40, 40), QSize(20, 20), words, look, &host);
    EXPECT_EQ(at.avatar, QRect(16, 108, 40, 40));
    EXPECT_EQ(at.name.left(), 16 + 40 + 12);
    EXPECT_EQ(at.trailing, QRect(304 - 20, 118, 20, 20));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1 to get the edge that
    // the gap of 4 is measured from.
    EXPECT_EQ(at.name.right() + 1, at.trailing.left() - 4);
    EXPECT_EQ(at.subtitle.top(), at.name.bottom() + 1);
    EXPECT_EQ(at.subtitle.left(), at.name.left());
    // The words are centred as one block beside the avatar.
    EXPECT_LE(std::abs((at.name.top() + at.subtitle.bottom()) / 2 - at.avatar.center().y()), 1);
    // The avatar is the tallest piece here: 40 plus 8 above and below.
    EXPECT_EQ(contactRowHeight(QSize(40, 40), QSize(20, 20), words, look, &host), 56);
    // A missing avatar or trailing element takes its gap with it, so the name gets the full width
    // of the box.
    const ContactRowGeometry bare = contactRowGeometry(box, QSize(), QSize(), {"Bo"}, look, &host);
    EXPECT_EQ(bare.name.left(), 16);
    EXPECT_EQ(bare.name.right(), 303);
    EXPECT_TRUE(bare.subtitle.isEmpty());

    // The tile places its avatar and trailing element there, and draws the words there.
    auto* trailing = new QLabel(QStringLiteral("›"));
    trailing->setFixedSize(20, 20);
    ContactRowTile tile({.avatar = contactAvatar("Ann Bell", {}, {}),
                         .name = words.name,
                         .nameColour = words.nameColour,
                         .subtitle = words.subtitle,
                         .trailing = trailing});
    tile.resize(288, tile.sizeHint().height());
    tile.show();
    EXPECT_EQ(tile.height(), 56);
    // The same function is asked again with the tile's own rectangle, so the expected places begin
    // at 0, 0 instead of 16, 100.
    const ContactRowGeometry inTile = contactRowGeometry(tile.rect(), QSize(40, 40), QSize(20, 20), words, look, &tile);
    EXPECT_EQ(tile.findChild<ContactAvatar*>()->geometry(), inTile.avatar);
    EXPECT_EQ(trailing->geometry(), inTile.trailing);
    const QImage drawn = tile.grab().toImage();
    bool inked = false;
    // Smoothed glyph edges blend with the background, so the scan looks for one pixel of the exact
    // ink and stops there.
    for (int x = inTile.name.left(); x < inTile.name.right() && !inked; ++x)
        for (int y = inTile.name.top(); y < inTile.name.bottom() && !inked; ++y)
            inked = drawn.pixelColor(x, y).rgb() == QColor(Qt::darkGreen).rgb();
    EXPECT_TRUE(inked) << "the name is drawn in its colour in its place";
}

// The hooks are static and shared by the whole test program. Each ScopedRestore remembers them
// before SetUp replaces openUrl and puts them back afterwards, so that no other test calls a
// lambda holding a dead fixture.
class ContactLinks : public ::testing::Test {
protected:
    ScopedRestore<VeltoSms::Hooks> smsHooks{VeltoSms::hooks};
    ScopedRestore<VeltoDeviceContacts::Hooks> hooks{VeltoDeviceContacts::hooks};
    QList<QUrl> opened;
    void SetUp() override {
        VeltoSms::hooks.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
};

// With onDial and onTextTo left alone, both calls build a link and pass it to openUrl, whose true
// becomes their result.
TEST_F(ContactLinks, WithoutTheHooksTheLinksAreOpenedHere) {
    EXPECT_TRUE(waitForTask(VeltoDeviceContacts::dial(nullptr, "+15550100200")));
    EXPECT_TRUE(waitForTask(VeltoDeviceContacts::textTo(nullptr, "+15550100200")));
    EXPECT_EQ(opened, QList<QUrl>({QUrl("tel:+15550100200"), QUrl("sms:+15550100200")}));
}

TEST_F(ContactLinks, TheHooksTakeTheNumberAndTheirFailureReachesTheCaller) {
    QStringList dialled;
    VeltoDeviceContacts::hooks.onDial = [&](QWidget*, QString number) -> QCoro::Task<bool> {
        dialled << number;
        co_return true;
    };
    VeltoDeviceContacts::hooks.onTextTo = [](QWidget*, QString) -> QCoro::Task<bool> {
        // The co_return after the throw is never reached, but it makes this lambda a coroutine.
        // Without it the exception would leave the call itself rather than travel through the
        // awaited task.
        throw std::runtime_error("no composer");
        co_return false;
    };
    EXPECT_TRUE(waitForTask(VeltoDeviceContacts::dial(nullptr, "555")));
    EXPECT_EQ(dialled, QStringList({"555"}));
    EXPECT_THROW(waitForTask(VeltoDeviceContacts::textTo(nullptr, "555")), std::runtime_error);
    // A hook takes the place of the link altogether: even the one that failed is not followed by
    // an attempt to open a URL.
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
}  // namespace velto
