#pragma once
// What the tests of the contacts list, the contact page and the phone-number menu share: a
// navigator window over a shared contacts cache with a handed-over list, the calls and texts
// and opened links recorded, and the banner's text.
#include "device/src/contacts_cache.h"
#include "device/src/raw_contact.h"
#include "device_contacts/src/velto_device_contacts.h"
#include "navigator_window.h"
#include "raw_contacts.h"
#include "screen_probe.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/url_opener.h"

#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace velto::testing_support {

struct ContactsScreen : ::testing::Test, NavigatorWindow {
    ScopedRestore<ContactsCache::Hooks> cacheHooks{ContactsCache::hooks};
    ScopedRestore<VeltoDeviceContacts::Hooks> linkHooks{VeltoDeviceContacts::hooks};
    ScopedRestore<UrlOpener::Hooks> openerHooks{UrlOpener::hooks};
    ContactsCache cache;
    ScreenProbe probe{&window};
    QStringList dialled;
    QStringList texted;
    QList<QUrl> opened;

    ContactsScreen() : NavigatorWindow(QSize(400, 900)) {
        ContactsCache::hooks.shared = &cache;
        VeltoDeviceContacts::hooks.onDial = [this](QWidget*, QString number) -> QCoro::Task<bool> {
            dialled << number;
            co_return true;
        };
        VeltoDeviceContacts::hooks.onTextTo = [this](QWidget*, QString number) -> QCoro::Task<bool> {
            texted << number;
            co_return true;
        };
        UrlOpener::hooks.opener = [this](const QUrl& url) {
            opened << url;
            return true;
        };
    }
    ~ContactsScreen() override { closePages(); }

    bool waitUntil(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 5000);
    }
    bool waitToSee(const QString& text) {
        const bool seen = waitUntil([&] { return probe.shows(text); });
        if (!seen) ADD_FAILURE() << "not shown: " << text.toStdString() << "\n" << probe.describe().toStdString();
        return seen;
    }
};

}  // namespace velto::testing_support
