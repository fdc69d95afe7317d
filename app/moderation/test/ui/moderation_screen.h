/*
 * Opens the moderation console's pages on a navigator in a test window and gives tests the means
 * to wait for them, find them and answer their dialogs. Pages are built over the fixture's
 * `moderation` service, and the helpers look them up through the navigator's current route.
 * Opening and answering are built on waitUntil, so a page or dialog need not be there at once. A
 * report page also shares the `changed` flag with the test.
 */
#pragma once
// A moderator signed in against the test service, under a root navigator shown offscreen with
// a first page, for the console's pages.
#include "moderation/src/ui/moderation_page.h"
#include "moderation/src/ui/moderation_report_page.h"
#include "moderation_fixture.h"
#include "navigator_window.h"
#include "screen_probe.h"
#include "ui/src/bars/notification_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace velto::testing_support {

class ModerationScreen : public ModerationTest, public NavigatorWindow {
protected:
    ModerationScreen() : NavigatorWindow(QSize(480, 1400)) {}
    // The pages hold on to `moderation`, so they are closed before the fixture that provides it is
    // torn down.
    void TearDown() override {
        closePages();
        ModerationTest::TearDown();
    }
    // Looks only at the direct children of the current route's widget, whereas shownPage also
    // accepts the widget itself and searches at any depth.
    template <typename Page>
    Page* top() const {
        return nav->current() && nav->current()->widget() ? nav->current()->widget()->findChild<Page*>(
                                                                 QString(), Qt::FindDirectChildrenOnly)
                                                           : nullptr;
    }
    template <typename Page>
    Page* shownPage() const {
        if (!nav->current() || !nav->current()->widget()) return nullptr;
        if (auto* page = qobject_cast<Page*>(nav->current()->widget())) return page;
        return nav->current()->widget()->findChild<Page*>();
    }
    ModerationPage* openList() {
        nav->open(PageRoute::of([this] { return new ModerationPage(*moderation); }));
        ModerationPage* page = nullptr;
        // The condition stores the page on each try, so a page still busy when the wait gives up
        // is returned all the same; null means that none was shown.
        waitUntil([&] { return (page = shownPage<ModerationPage>()) && !page->isBusy(); });
        return page;
    }
    ModerationReportPage* openReport(const ModerationReport& report) {
        // A fresh flag for each opened report, set before the route is opened because the builder
        // reads the member when it runs. `report` is captured by value, so the builder does not
        // depend on the caller's object.
        changed = std::make_shared<bool>(false);
        nav->open(PageRoute::of([this, report] { return new ModerationReportPage(*moderation, report, changed); }));
        ModerationReportPage* page = nullptr;
        waitUntil([&] { return (page = shownPage<ModerationReportPage>()) != nullptr; });
        return page;
    }
    // The report as the service lists it now.
    ModerationReport fetched(qint64 id) {
        // For id 7 this passes 8 and a count of 1, then takes the first entry as it comes. A
        // failed read or an empty list gives a default report.
        auto read = finish(moderation->reports("all", id + 1, 1));
        return read->value && !read->value->reports.isEmpty() ? read->value->reports.first() : ModerationReport{};
    }
    int listCalls() const { return callsTo("GET", "/api/moderation/reports"); }
    bool dialogOpen() const { return modal() != nullptr; }
    // Presses a button of the question, sheet or dialog on top, once it shows.
    bool answer(const QString& button, QAccessible::Role role = QAccessible::Button) {
        if (!waitUntil([&] { return dialogOpen() && nav->current()->widget(); })) return false;
        // Bound to the current route's widget rather than the whole window, unlike `probe`.
        ScreenProbe question(nav->current()->widget());
        if (!waitUntil([&] { return question.find(button, role) != nullptr; })) return false;
        return question.click(button, role);
    }
    // Types into the field of the question or sheet on top.
    bool typeInto(const QString& field, const QString& text) {
        // Only the dialog is waited for here, not the field, which must exist as soon as the
        // dialog shows.
        if (!waitUntil([&] { return dialogOpen() && nav->current()->widget(); })) return false;
        ScreenProbe question(nav->current()->widget());
        return question.type(field, text);
    }

    ScreenProbe probe{&window};
    std::shared_ptr<bool> changed;
};

}  // namespace velto::testing_support
