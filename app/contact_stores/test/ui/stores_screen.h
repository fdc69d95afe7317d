#pragma once
// Robin's stores against the test service, under a root navigator shown offscreen with a first
// page, for the store pages and dialogs.
#include "app/contact_stores/test/stores_fixture.h"
#include "screen_probe.h"
#include "toolkit/src/modal_route.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/app_theme.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace velto::testing_support {

class StoresScreen : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        nav = new Navigator(&window);
        Theme::provide(&window, AppTheme::light());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(nav);
        Navigator::setRoot(nav);
        window.resize(400, 700);
        window.show();
        nav->open(PageRoute::of([this] { return home = new QLabel("Home"); }, {"home", {}}));
    }
    void TearDown() override {
        nav->popUntilFirst();
        Deferred::drain();
        StoresTest::TearDown();
    }
    bool dialogOpen() const { return qobject_cast<ModalRoute*>(nav->current()) != nullptr; }
    // The chosen entry of the first drop-down in the window.
    QString target() const {
        auto* box = window.findChild<QComboBox*>();
        return box ? box->currentText() : QStringLiteral("(no drop-down)");
    }
    bool bannerStartsWith(const QString& start) const {
        const QStringList shown = probe.texts();
        return std::any_of(shown.begin(), shown.end(), [&](const QString& text) { return text.startsWith(start); });
    }

    QWidget window;
    Navigator* nav = nullptr;
    QWidget* home = nullptr;
    ScreenProbe probe{&window};
};

}  // namespace velto::testing_support
