// Dialogs and questions: the yes-or-no question's answers, the frame's button area, the text and
// number questions' errors and answers, the time-length questions, the working dialog and the
// call confirmation.
#include "kit_screen.h"
#include "screen_probe.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/dialogs/velto_call_confirm.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_how_long.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/dialogs/while_working.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <stdexcept>

using namespace velto;
using namespace velto::testing_kit;
using namespace std::chrono_literals;

namespace {

struct Dialogs : KitScreen {
    ScreenProbe probe{&window};

    QLineEdit* input() const { return top<VeltoTextDialog>()->field()->input(); }
    void typeInto(const QString& text) {
        input()->setFocus();
        QTest::keyClicks(input(), text);
    }
};

}  // namespace

TEST_F(Dialogs, AConfirmationAnswersFalseWhenDismissedAndStaysWhenItMayNotBe) {
    Answer<bool> dismissed;
    auto a = ask(veltoConfirm(home, "Delete this note?"), dismissed);
    EXPECT_TRUE(probe.shows("Cancel") && probe.shows("OK")) << "the default labels";
    tapOutside();
    ASSERT_TRUE(dismissed.done);
    EXPECT_FALSE(dismissed.value);

    Answer<bool> kept;
    auto b = ask(veltoConfirm(home, "Leave the group?", {.dismissible = false}), kept);
    tapOutside();
    EXPECT_FALSE(kept.done);
    ASSERT_TRUE(probe.click("OK", QAccessible::Button));
    ASSERT_TRUE(kept.done);
    EXPECT_TRUE(kept.value);

    Answer<bool> escaped = {false, true};
    auto c = ask(veltoConfirm(home, "Send?"), escaped);
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(escaped.done);
    EXPECT_FALSE(escaped.value) << "Escape is the none answer";
}

TEST_F(Dialogs, ContentWinsOverWordsAndAnIconBadgeCentresTheTitle) {
    Answer<bool> answer;
    auto a = ask(veltoConfirm(home, "Remove?",
                              {.words = "Not shown",
                               .content = [](QWidget* parent) { return new QLabel("The content", parent); },
                               .icon = "delete",
                               .confirmLabel = "Remove",
                               .destructive = true}),
                 answer);
    EXPECT_TRUE(probe.shows("The content"));
    EXPECT_FALSE(probe.shows("Not shown"));
    auto* frame = top<VeltoDialogFrame>();
    ASSERT_TRUE(frame && frame->iconWidget());
    auto* badge = qobject_cast<VeltoIconCircle*>(frame->iconWidget());
    ASSERT_TRUE(badge);
    EXPECT_EQ(frame->titleLabel()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    probe.click("Remove", QAccessible::Button);
    EXPECT_TRUE(answer.value);
}

TEST_F(Dialogs, TwoButtonsShareARowAndAThirdStacksThem) {
    for (int count : {2, 3}) {
        std::vector<DialogAction> actions;
        for (int i = 0; i < count; ++i) actions.push_back(DialogAction::closing(QString("B%1").arg(i), DialogButtonKind::text, i));
        VeltoDialogActions area(actions, home);
        area.resize(300, area.sizeHint().height());
        area.show();
        const auto& buttons = area.buttons();
        EXPECT_EQ(area.isStacked(), count == 3);
        if (count == 2) {
            EXPECT_EQ(buttons[0]->y(), buttons[1]->y());
            EXPECT_NEAR(buttons[0]->width(), buttons[1]->width(), 1);
            EXPECT_EQ(buttons[1]->x() - buttons[0]->geometry().right() - 1, 12);
        } else {
            EXPECT_EQ(buttons[1]->y() - buttons[0]->geometry().bottom() - 1, 8);
            EXPECT_EQ(buttons[2]->width(), 300);
        }
        EXPECT_GE(buttons[0]->height(), 48);
    }
}

TEST(TextQuestions, ErrorsOfATableOfAnswers) {
    const VeltoTextQuestion name{.kind = VeltoTextKind::name};
    const VeltoTextQuestion empty{.kind = VeltoTextKind::name, .allowEmpty = true};
    const VeltoTextQuestion minutes{.kind = VeltoTextKind::number, .min = 1, .max = 10080};
    const VeltoTextQuestion share{.kind = VeltoTextKind::number, .decimals = true, .min = 0.2, .max = 14400};
    const VeltoTextQuestion atLeast{.kind = VeltoTextKind::number, .min = 3};
    const VeltoTextQuestion atMost{.max = 9};
    const VeltoTextQuestion checked{.validate = [](const QString& a) -> std::optional<QString> {
        if (a == "taken") return QString("That name is taken.");
        return std::nullopt;
    }};
    struct Case {
        const VeltoTextQuestion* question;
        bool on;
        QString answer;
        std::optional<QString> error;
    };
    const std::vector<Case> cases = {
        {&name, true, "", "Type something."},
        {&empty, true, "", std::nullopt},
        {&minutes, true, "", "Type a number."},
        {&minutes, true, "0", "Use 1 to 10080."},
        {&minutes, true, "-", "A whole number."},
        {&minutes, true, "2.5", "A whole number."},
        {&minutes, true, "10080", std::nullopt},
        {&minutes, false, "", std::nullopt},
        {&share, true, "2.5", std::nullopt},
        {&share, true, "0.1", "Use 0.2 to 14400."},
        {&share, true, "1,5", "A number."},
        {&atLeast, true, "2", "At least 3."},
        {&atMost, true, "10", "At most 9."},
        {&checked, true, "taken", "That name is taken."},
        {&checked, true, "free", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(answerError(*c.question, c.on, c.answer), c.error) << c.answer.toStdString();
}

TEST(TextQuestions, AnswersAreCleanedForTheirKindAndNumbersWrittenShort) {
    EXPECT_EQ(cleanedAnswer(VeltoTextKind::name, "  Ada  "), "Ada");
    EXPECT_EQ(cleanedAnswer(VeltoTextKind::password, "  pw  "), "  pw  ");
    EXPECT_EQ(cleanedAnswer(VeltoTextKind::publicPin, "12 34"), "T1234");
    EXPECT_EQ(cleanedAnswer(VeltoTextKind::publicPin, "  "), "");
    EXPECT_EQ(numberText(5), "5");
    EXPECT_EQ(numberText(5.0), "5");
    EXPECT_EQ(numberText(2.5), "2.5");
    EXPECT_EQ(numberText(0.2), "0.2");
}

TEST_F(Dialogs, ANameQuestionShowsItsErrorOnceTouchedAndAnswersTrimmed) {
    Answer<std::optional<QString>> name;
    auto a = ask(askText(home, "New thread", {.label = "Name"}), name);
    auto* dialog = top<VeltoTextDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    EXPECT_EQ(dialog->shownError(), "");
    EXPECT_EQ(window.focusWidget(), input()) << "the field has the focus when the question opens";
    typeInto("a");
    QTest::keyClick(input(), Qt::Key_Backspace);
    EXPECT_EQ(dialog->shownError(), "Type something.");
    typeInto("  Ada  ");
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(name.done);
    EXPECT_EQ(name.value, QString("Ada"));
}

TEST_F(Dialogs, AFieldWithoutLabelOrHintIsNamedByTheQuestion) {
    Answer<std::optional<QString>> name;
    auto a = ask(askText(home, "Rename thread", {.initial = "Lake trip"}), name);
    EXPECT_EQ(input()->accessibleName(), "Rename thread");
    typeInto("Lake trip 2");
    EXPECT_EQ(input()->accessibleName(), "Rename thread") << "typing redraws the field and keeps its name";
    probe.click("Cancel", QAccessible::Button);
    ASSERT_TRUE(name.done);
}

TEST_F(Dialogs, AMessageGivenToEditShowsItsLinesAsSoonAsItOpens) {
    window.resize(360, 700);
    Answer<std::optional<QString>> words;
    const QString transcript = QStringLiteral("I'm at the station now, the train is ten minutes late, and the next one "
                                              "is full, so I'll take the bus at the corner.");
    auto a = ask(askText(home, "Edit the transcript", {.initial = transcript, .kind = VeltoTextKind::message}), words);
    auto* box = window.findChild<QPlainTextEdit*>();
    ASSERT_TRUE(box);
    QCoreApplication::processEvents();
    const int line = box->fontMetrics().lineSpacing();
    EXPECT_GE(box->height(), 3 * line) << "the wrapped lines show without scrolling";
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0);
    probe.click("Cancel", QAccessible::Button);
    ASSERT_TRUE(words.done);
}

TEST_F(Dialogs, EnterWithAWrongAnswerRevealsTheErrorAndKeepsTheDialog) {
    Answer<std::optional<QString>> name;
    auto a = ask(askText(home, "Name"), name);
    input()->setFocus();
    QTest::keyClick(input(), Qt::Key_Return);
    EXPECT_FALSE(name.done);
    EXPECT_EQ(top<VeltoTextDialog>()->shownError(), "Type something.");
    probe.click("Cancel", QAccessible::Button);
    ASSERT_TRUE(name.done);
    EXPECT_FALSE(name.value);
}

TEST_F(Dialogs, APasswordOpensMaskedTheEyeFlipsItAndSpacesStay) {
    Answer<std::optional<QString>> password;
    auto a = ask(askText(home, "Your password", {.label = "Password", .initial = " secret ", .kind = VeltoTextKind::password}),
                 password);
    auto* dialog = top<VeltoTextDialog>();
    EXPECT_TRUE(dialog->isMasked());
    EXPECT_EQ(dialog->field()->shownText(), QString(8, QChar(0x2022)));
    QToolButton* eye = dialog->field()->suffixButton();
    EXPECT_EQ(eye->accessibleName(), "Show");
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_EQ(dialog->field()->shownText(), " secret ");
    EXPECT_EQ(eye->accessibleName(), "Hide");
    QTest::mouseClick(eye, Qt::LeftButton);
    EXPECT_TRUE(dialog->isMasked());
    dialog->confirm();
    EXPECT_EQ(password.value, QString(" secret "));
}

TEST_F(Dialogs, ANumberFieldTakesOnlyItsCharactersAndTheInitialSelectionFollowsSelectTo) {
    Answer<std::optional<double>> number;
    auto a = ask(askNumber(home, 1, "Seconds", "Seconds", {.initial = 30, .max = 600}), number);
    input()->selectAll();
    typeInto("4x2");
    EXPECT_EQ(input()->text(), "42");
    top<VeltoTextDialog>()->confirm();
    EXPECT_EQ(number.value, 42.0);

    for (auto [selectTo, selected] : {std::pair{7, 7}, std::pair{50, 14}}) {
        Answer<std::optional<QString>> text;
        auto b = ask(askText(home, "Rename", {.initial = "Fourteen chars", .selectTo = selectTo}), text);
        EXPECT_EQ(top<VeltoTextDialog>()->controller()->selection(), (TextSelection{0, selected}));
        probe.click("Cancel", QAccessible::Button);
    }
}

TEST_F(Dialogs, TheAutoDelaySwitchTurnsTheFieldOffAndSaveAnswersNoMinutes) {
    Answer<std::optional<AutoDelayAnswer>> delay;
    auto a = ask(askNumberSetting(home, 15, 60), delay);
    auto* dialog = top<VeltoTextDialog>();
    EXPECT_EQ(input()->text(), "15");
    EXPECT_FALSE(probe.shows("Off: no limit"));
    dialog->controller()->clear();
    EXPECT_FALSE(dialog->okButton()->isEnabled());
    QTest::mouseClick(dialog->switchButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->field()->isEnabled());
    EXPECT_TRUE(probe.shows("Off: no limit"));
    ASSERT_TRUE(dialog->okButton()->isEnabled());
    probe.click("Save", QAccessible::Button);
    ASSERT_TRUE(delay.done && delay.value);
    EXPECT_FALSE(delay.value->minutes);

    Answer<std::optional<AutoDelayAnswer>> fresh;
    auto b = ask(askNumberSetting(home, std::nullopt, 60), fresh);
    EXPECT_FALSE(top<VeltoTextDialog>()->isOn());
    QTest::mouseClick(top<VeltoTextDialog>()->switchButton(), Qt::LeftButton);
    probe.click("Save", QAccessible::Button);
    ASSERT_TRUE(fresh.value);
    EXPECT_EQ(fresh.value->minutes, 60) << "the fallback is offered while it was off";
}

TEST(TimeLengths, WordsAndCountsOfATableOfInputs) {
    EXPECT_EQ(howLongWords(28800s), " for 8 hours");
    EXPECT_EQ(howLongWords(32400s), "");
    EXPECT_EQ(howLongWords(86401s), "");
    EXPECT_EQ(howLongWords(std::nullopt), "");
    EXPECT_EQ(howLongOfChoice(3).forHow, 604800s);
    EXPECT_EQ(howLongOfChoice(-1).forHow, std::nullopt);
    EXPECT_EQ(blockCount(" 12 "), 12);
    EXPECT_EQ(blockCount(""), 0);
    for (const char* bad : {"-1", "1.5", "x"}) EXPECT_EQ(blockCount(bad), std::nullopt) << bad;
}

TEST_F(Dialogs, HowLongAnswersAlwaysAsNoLengthAndNothingWhenDismissed) {
    Answer<std::optional<HowLong>> always;
    auto a = ask(askHowLong(home, "Hide from Ada"), always);
    ASSERT_TRUE(probe.shows("1 hour") && probe.shows("1 week"));
    probe.click("Always", QAccessible::Button);
    ASSERT_TRUE(always.done && always.value);
    EXPECT_FALSE(always.value->forHow);

    Answer<std::optional<HowLong>> dismissed{false, HowLong{1s}};
    auto b = ask(askHowLong(home, "Pause"), dismissed);
    tapOutside();
    ASSERT_TRUE(dismissed.done);
    EXPECT_FALSE(dismissed.value);
}

TEST_F(Dialogs, TheBlockLengthDialogAnswersDaysAndHoursUpToAYear) {
    struct Case {
        QString days, hours;
        std::optional<std::chrono::seconds> length;
        QString daysError, hoursError;
    };
    const std::vector<Case> cases = {
        {"0", "8", 8h, "", ""},
        {"", "", 0s, "", ""},
        {"365", "0", 365 * 24h, "", ""},
        {"365", "1", std::nullopt, "", "At most a year (365 days)."},
        {"-2", "x", std::nullopt, "A whole number, 0 or more.", "A whole number, 0 or more."},
        {"0", "30", 30h, "", ""},
    };
    for (const Case& c : cases) {
        Answer<std::optional<std::chrono::seconds>> length;
        auto run = ask(askBlockLength(home, "Block the circle"), length);
        auto* dialog = top<BlockLengthDialog>();
        ASSERT_TRUE(dialog);
        dialog->daysField()->controller()->setText(c.days);
        dialog->hoursField()->controller()->setText(c.hours);
        probe.click("Turn on", QAccessible::Button);
        EXPECT_EQ(length.value, c.length) << c.days.toStdString() << "/" << c.hours.toStdString();
        if (!c.length) {
            EXPECT_EQ(dialog->daysField()->errorText(), c.daysError);
            EXPECT_EQ(dialog->hoursField()->errorText(), c.hoursError);
            dialog->hoursField()->controller()->setText("2");
            EXPECT_EQ(dialog->hoursField()->errorText(), "") << "typing takes the field's error away";
            probe.click("Cancel", QAccessible::Button);
        }
    }
}

TEST_F(Dialogs, TheWorkingDialogStaysUpUntilTheJobEndsAndPassesItsFailureOn) {
    Completion<int> job;
    Answer<int> result;
    auto a = ask(whileWorking<int>(home, "Posting…", [&]() -> QCoro::Task<int> { co_return co_await job.wait(); }), result);
    ASSERT_TRUE(modal());
    tapOutside();
    probe.press(Qt::Key_Escape);
    nav->maybePop();
    EXPECT_TRUE(modal()) << "neither a tap, Escape nor Back closes it";
    job.complete(7);
    ASSERT_TRUE(result.done);
    EXPECT_EQ(result.value, 7);
    EXPECT_FALSE(modal());

    bool failed = false;
    auto failing = [&]() -> QCoro::Task<> {
        try {
            co_await whileWorking<void>(home, "Sending…", []() -> QCoro::Task<> {
                throw std::runtime_error("no room");
                co_return;
            });
        } catch (const std::runtime_error& e) {
            failed = QString(e.what()) == "no room";
        }
    };
    auto b = failing();
    EXPECT_TRUE(failed);
    EXPECT_FALSE(modal()) << "a failure never leaves the dialog up";
}

TEST_F(Dialogs, TheWorkingDialogShowsItsProgress) {
    EXPECT_EQ(workingStatus(WorkProgress{0.426, "Captions"}, "the note"), "42% \u00b7 the note");
    EXPECT_EQ(workingStatus(WorkProgress{0.426, "Captions"}, ""), "42%");
    EXPECT_EQ(workingStatus(std::nullopt, "the note"), "");

    WorkProgressSource progress;
    Completion<> job;
    Answer<int> done;
    auto run = [&]() -> QCoro::Task<int> {
        co_await whileWorking<void>(home, "Writing captions", [&]() -> QCoro::Task<> { co_await job.wait(); }, "the note",
                                    &progress);
        co_return 1;
    };
    auto a = ask(run(), done);
    EXPECT_TRUE(probe.shows("Writing captions"));
    progress.setValue(WorkProgress{0.5, "Second clip"});
    EXPECT_TRUE(probe.shows("Second clip"));
    EXPECT_TRUE(probe.shows("50% \u00b7 the note"));
    job.complete();
    EXPECT_TRUE(done.done);
}

TEST_F(Dialogs, TheCallConfirmationNamesTheCalleeAndAnswersFalseWhenDismissed) {
    EXPECT_EQ(callConfirmName("   "), "this number");
    Answer<bool> call{false, true};
    auto a = ask(veltoCallConfirm(home, {.kindWords = "Velto video call", .video = true, .name = "  Ada Lovelace "}), call);
    QAccessibleInterface* callButton = probe.find("Velto video call Ada Lovelace", QAccessible::Button);
    ASSERT_TRUE(callButton) << "the Call button's name";
    EXPECT_EQ(callButton->text(QAccessible::Description), "Call") << "the label shown under it, heard after the name";
    tapOutside();
    ASSERT_TRUE(call.done);
    EXPECT_FALSE(call.value);

    Answer<bool> placed;
    auto b = ask(veltoCallConfirm(home, {.kindWords = "Velto call", .name = ""}), placed);
    EXPECT_TRUE(probe.shows("this number"));
    probe.click("Velto call this number", QAccessible::Button);
    EXPECT_TRUE(placed.value);
}
