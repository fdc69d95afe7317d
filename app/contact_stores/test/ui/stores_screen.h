#pragma once
// Robin's stores against the test service, under a root navigator shown offscreen with a first
// page, for the store pages and dialogs.
#include "app/contact_stores/test/stores_fixture.h"
#include "navigator_window.h"
#include "screen_probe.h"

#include <QComboBox>
#include <QLabel>
#include <algorithm>

namespace velto::testing_support {

class StoresScreen : public StoresTest, public NavigatorWindow {
protected:
    void TearDown() override {
        closePages();
        StoresTest::TearDown();
    }
    bool dialogOpen() const { return modal() != nullptr; }
    // The chosen entry of the first drop-down in the window.
    QString target() const {
        auto* box = window.findChild<QComboBox*>();
        return box ? box->currentText() : QStringLiteral("(no drop-down)");
    }
    bool bannerStartsWith(const QString& start) const {
        const QStringList shown = probe.texts();
        return std::any_of(shown.begin(), shown.end(), [&](const QString& text) { return text.startsWith(start); });
    }

    ScreenProbe probe{&window};
};

}  // namespace velto::testing_support
