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
    EXPECT_EQ(shownContactName(unnamed), displayPhone("+15550100200"));
    EXPECT_NE(shownContactName(unnamed), "+15550100200");
    const ContactEntry digits = entryOf("Flat 12 Door 3", {"+15550100200"});
    EXPECT_EQ(shownContactName(digits), "Flat 12 Door 3");
}

TEST(ContactRowPieces, InitialsComeFromTheFirstAndLastWord) {
    EXPECT_EQ(initialsOf("  "), "?");
    EXPECT_EQ(initialsOf("ann"), "A");
    EXPECT_EQ(initialsOf("Ann Marie Bell"), "AB");
}

QByteArray pngOf(const QColor& colour) { return testing_support::solidPicture(colour); }

TEST(ContactRowPieces, AnAvatarShowsThePhotoElseTheInitialsInTheInkAndBold) {
    const std::unique_ptr<ContactAvatar> photo(contactAvatar("Ann Bell", pngOf(Qt::red), std::nullopt, std::nullopt, 24));
    EXPECT_TRUE(photo->showsPhoto());
    EXPECT_EQ(photo->initials(), "");
    EXPECT_EQ(photo->size(), QSize(48, 48));
    EXPECT_EQ(photo->grab().toImage().pixelColor(24, 24), QColor(Qt::red));

    const std::unique_ptr<ContactAvatar> empty(contactAvatar("Ann Bell", QByteArray(), QColor(Qt::yellow)));
    EXPECT_FALSE(empty->showsPhoto());
    EXPECT_EQ(empty->initials(), "AB");
    EXPECT_EQ(empty->background(), QColor(Qt::yellow));
    EXPECT_EQ(empty->initialsFont().pixelSize(), 16);
    EXPECT_NE(empty->initialsFont().weight(), QFont::Bold);

    const std::unique_ptr<ContactAvatar> inked(
        contactAvatar("Ann Bell", std::nullopt, QColor(Qt::yellow), QColor(Qt::darkBlue)));
    EXPECT_EQ(inked->initialsColour(), QColor(Qt::darkBlue));
    EXPECT_EQ(inked->initialsFont().weight(), QFont::Bold);
}

TEST(ContactRowPieces, ARowTileIsOneListItemThatTakesTheTapAndTheLongPress) {
    int taps = 0;
    int presses = 0;
    auto* trailing = new QLabel(QStringLiteral("›"));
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
    EXPECT_EQ(item->text(QAccessible::Name), "Ann Bell, +1 555-010-0200");
    EXPECT_EQ(item->childCount(), 1);  // only the trailing element
    EXPECT_EQ(row->nameColour(), QColor(Qt::darkGreen));

    QTest::mouseClick(row.get(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(taps, 2);
    QContextMenuEvent hold(QContextMenuEvent::Mouse, QPoint(10, 10), row->mapToGlobal(QPoint(10, 10)));
    QCoreApplication::sendEvent(row.get(), &hold);
    EXPECT_EQ(presses, 1);

    const std::unique_ptr<ContactRowTile> plain(new ContactRowTile({.name = "Bo"}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(plain.get())->text(QAccessible::Name), "Bo");
}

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
        throw std::runtime_error("no composer");
        co_return false;
    };
    EXPECT_TRUE(waitForTask(VeltoDeviceContacts::dial(nullptr, "555")));
    EXPECT_EQ(dialled, QStringList({"555"}));
    EXPECT_THROW(waitForTask(VeltoDeviceContacts::textTo(nullptr, "555")), std::runtime_error);
    EXPECT_TRUE(opened.isEmpty());
}

}  // namespace
}  // namespace velto
