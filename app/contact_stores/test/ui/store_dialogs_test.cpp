// The store dialogs: the progress dialog's percent and its closing on failure, the danger
// confirmation, and the sentence of each kind of failure.
#include "contact_stores/src/ui/store_dialogs.h"

#include "api_client/src/api_exception.h"
#include "app/ui/test/kit_screen.h"
#include "contacts_write/src/contacts_writer.h"
#include "device/src/contacts_unavailable.h"
#include "screen_probe.h"
#include "toolkit_core/src/tasks.h"

#include <QLabel>
#include <stdexcept>

using namespace velto;
using namespace velto::testing_kit;

namespace {

// Tests the dialogs without stores or a service: the work behind the progress dialog is a task the
// test finishes by hand, and its progress callback is taken out so the test can report any share
// it likes. status() reads the percent label and gives a text of its own when there is no dialog,
// so a missing dialog is not mistaken for an empty label. The failure sentences are checked apart
// from this, with no window at all.
struct StoreDialogs : KitScreen {
    ScreenProbe probe{&window};
    QString status() const {
        auto* label = window.findChild<QLabel*>("workingStatus");
        return label ? label->text() : QStringLiteral("(no dialog)");
    }
};

TEST(StoreProblems, OneSentenceForEveryKindOfFailure) {
    // Each error is wrapped under its own type, so problemOf has to tell the kinds apart from the
    // exception pointer alone.
    const auto sentence = [](auto error) { return problemOf(std::make_exception_ptr(error)); };
    EXPECT_EQ(sentence(ContactsUnavailable(ContactsUnavailable::pickAFile, true)), ContactsUnavailable::pickAFile);
    EXPECT_EQ(sentence(ContactPlaceException("Only Android can do this.")), "Only Android can do this.");
    EXPECT_EQ(sentence(ContactStoreException(ContactStoreException::signIn)), ContactStoreException::signIn);
    EXPECT_EQ(sentence(ApiException(ApiError::server, "The server is busy.")), "The server is busy.");
    // An ordinary standard exception falls back to its own message.
    EXPECT_EQ(sentence(std::runtime_error("disk full")), "disk full");
}

TEST_F(StoreDialogs, ProgressShowsThePercentAndClosesOnFailure) {
    Completion<int> job;
    ContactStores::Progress report;
    Answer<int> answer;
    auto asking = ask(withProgress<int>(home, "Copying to Velto Rorid Cloud",
                                        [&](ContactStores::Progress progress) -> QCoro::Task<int> {
                                            // Handing the callback out lets the test report
                                            // progress while the job stands still at the wait
                                            // below.
                                            report = progress;
                                            co_return co_await job.wait();
                                        }),
                      answer);
    // No waiting is needed: the dialog is open and the callback is set by the time ask returns.
    ASSERT_TRUE(modal());
    EXPECT_TRUE(probe.shows("Copying to Velto Rorid Cloud"));
    EXPECT_EQ(status(), "") << "no share yet: the bar runs without a figure";
    report(1, 3);
    // One of three is 33.3 and shows as 33, while two of three is 66.7 and shows as 67, so the
    // share is rounded and not cut off.
    EXPECT_EQ(status(), "33%");
    EXPECT_TRUE(probe.shows("Copying to Velto Rorid Cloud")) << "the title stays above the bar";
    // A share of nothing cannot be worked out, so the last figure stays.
    report(2, 0);
    EXPECT_EQ(status(), "33%") << "a total of 0 changes nothing";
    report(2, 3);
    EXPECT_EQ(status(), "67%");
    // Escape closes a plain QDialog; here that would hide a job that is still running.
    probe.press(Qt::Key_Escape);
    EXPECT_TRUE(modal()) << "it cannot be dismissed while it works";
    job.complete(4);
    ASSERT_TRUE(answer.done);
    EXPECT_EQ(answer.value, 4);
    EXPECT_FALSE(modal());

    QString failure;
    auto failing = [&]() -> QCoro::Task<> {
        try {
            co_await withProgress<int>(home, "Copying", [](ContactStores::Progress) -> QCoro::Task<int> {
                throw ContactStoreException("Pick another store to copy to.");
                // Never reached, but it makes the lambda a coroutine. The error is then kept in
                // the task and comes out at the co_await; without this line it would be thrown
                // straight from the call.
                co_return 0;
            });
        } catch (...) {
            failure = problemOf(std::current_exception());
        }
    };
    // The failing job never suspends, so the whole run is over when this call returns and the
    // sentence can be read at once.
    auto copying = failing();
    EXPECT_EQ(failure, "Pick another store to copy to.") << "the failure passes through";
    EXPECT_FALSE(modal()) << "a failure closes the dialog";
}

TEST_F(StoreDialogs, TheDangerConfirmationNamesItsStep) {
    Answer<bool> confirmed;
    auto asking = ask(confirmDanger(home, "Empty the cloud", "A new, empty backup becomes the cloud.", "Empty the cloud?"),
                      confirmed);
    EXPECT_TRUE(probe.shows("Empty the cloud?"));
    EXPECT_TRUE(probe.shows("A new, empty backup becomes the cloud."));
    // The button carries the step's own name instead of a plain OK. The role is given because the
    // title has nearly the same words.
    ASSERT_TRUE(probe.click("Empty the cloud", QAccessible::Button));
    ASSERT_TRUE(confirmed.done);
    EXPECT_EQ(confirmed.value, true);
}

}  // namespace
