/*
 * Drives the transcriber settings card and its test dialog as a user would, finding widgets by
 * their visible text or accessible name. CardParts wires preferences, settings, the English model
 * transcriber and a navigator together; open() shows the card and until() pumps the event loop
 * while moving time. Tests on CardSetup run on a virtual clock, while the PulseAudio test uses
 * CardParts alone and so runs in real time. Changes a test needs in place from the start, such as
 * another model folder or a stored language, are made before open().
 */
#include "screen_probe.h"

#include "platform/src/app_folders.h"
#include "platform/src/preferences.h"
#include "sound_recorder/src/fake_audio_recorder.h"
#include "tests/support/spoken_sound.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "transcriber/src/english_model.h"
#include "transcriber/src/transcription_settings.h"
#include "transcriber/src/ui/transcriber_card.h"
#include "transcriber/src/ui/transcriber_test_dialog.h"
#include "transcriber/src/whisper_transcriber.h"
#include "ui/src/controls/velto_folds.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

const QString noMicrophone =
    QStringLiteral("This app needs the microphone. Allow it in this device's settings, then try again.");

// Moves the virtual clock when a test runs on one; under the real clock time moves by itself.
void advance(milliseconds by) {
    if (VirtualTime* time = VirtualTime::current()) time->advance(by);
}

// The card, open, on the English model in a folder the test may move, inside a navigator for
// its test dialog.
struct CardParts {
    // Declaration order matters: prefs needs dir's path, settings and folds are built on prefs,
    // english on settings, and probe on navigator. Destruction runs the other way, so the
    // navigator showing the card goes before the settings and transcriber the card was given.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.json"))};
    TranscriptionSettings settings{prefs};
    VeltoFolds folds{prefs};
    QString folder = EnglishModel::folder();
    // The lambda reads folder when it is called, so a test can still change it after construction.
    // It captures this, which means the struct must stay where it was built.
    WhisperTranscriber english{settings, WhisperTranscriber::OnEnglishModel{[this] { return folder; }}};
    Navigator navigator;
    ScreenProbe probe{&navigator};
    TranscriberCard* card = nullptr;

    // The fold is stored as open before the card is built, under the same key the card is given,
    // so its contents are there to be found. The card comes from the page builder, which is why
    // the wait first checks that the pointer is set.
    void open(std::vector<TranscriberCard::ExtraRow> extra = {}) {
        folds.set(QStringLiteral("zavevid.settings.transcriber"), true);
        navigator.resize(460, 1400);
        navigator.show();
        navigator.push(PageRoute::of([this, extra] {
            return card = new TranscriberCard(folds, QStringLiteral("zavevid.settings.transcriber"), extra, settings, english);
        }));
        until([&] { return card && card->isLoaded(); });
        advance(milliseconds(0));
    }
    // Looked up afresh on each call, so no pointer to a replaced button is kept. Null when there
    // is no such button.
    QPushButton* testButton() const {
        return qobject_cast<QPushButton*>(probe.widget(QStringLiteral("Test the transcriber"), QAccessible::Button));
    }
    // Null while no dialog is open, which the tests use to see it appear and go away.
    TranscriberTestDialog* dialog() const { return navigator.findChild<TranscriberTestDialog*>(); }
    // Advances the clock until `condition` holds, in steps of 100 ms of virtual time, letting
    // real work (FFmpeg, the model) run between them; `limit` is real time.
    bool until(const std::function<bool()>& condition, milliseconds limit = seconds(60)) {
        // The condition is checked before each step, so one that already holds costs no virtual
        // time. A five second countdown takes about 50 steps of 100 ms; a state shorter than one
        // step can be passed over unseen. The limit is passed on as an int of milliseconds, which
        // the longest one used here, 30 minutes or 1,800,000, fits.
        return QTest::qWaitFor(
            [&] {
                if (condition()) return true;
                advance(milliseconds(100));
                return false;
            },
            int(limit.count()));
    }
    // The transcript is recognised as the first label whose text can be selected with the mouse.
    // The dialog must be open when this is called; without such a label the answer is empty.
    QString heard() const {
        for (QLabel* label : dialog()->findChildren<QLabel*>())
            if (label->textInteractionFlags() & Qt::TextSelectableByMouse) return label->text();
        return {};
    }
};

struct VirtualClock {
    VirtualTime time;
};
// Bases are built in the order listed, so the virtual clock is in place before any part of the
// card is created and outlives them all.
struct CardSetup : VirtualClock, CardParts {};

}  // namespace

TEST(TranscriberCard, EnglishModelIsReadyAndTheTestEndsInTheMicrophoneSentenceHere) {
    // With a sound server the recorder could start, and the dialog would not have to end in the
    // microphone sentence.
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER")) GTEST_SKIP() << "a sound server is given";
    CardSetup setup;
    setup.open();
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("The on-device English model is ready")));
    EXPECT_FALSE(setup.probe.shows(QStringLiteral("Get the transcriber ready")));
    ASSERT_TRUE(setup.testButton());
    ASSERT_TRUE(setup.testButton()->isEnabled());

    setup.testButton()->click();
    EXPECT_TRUE(setup.until([&] { return setup.dialog() && setup.probe.shows(noMicrophone); }))
        << setup.probe.describe().toStdString();
    EXPECT_EQ(setup.dialog()->step(), TranscriberTestDialog::Step::failed);
}

TEST(TranscriberCard, MissingModelFolderShowsTheNoModelSentenceAndNoTest) {
    CardSetup setup;
    // A path inside the temporary folder that is never created, set before open() so that the
    // card's first look already finds no model.
    setup.folder = setup.dir.filePath(QStringLiteral("elsewhere"));
    setup.open();
    EXPECT_TRUE(setup.probe.shows(QStringLiteral(
        "The on-device English model is missing. Install the pocketsphinx-en-us package and start the app again.")));
    EXPECT_FALSE(setup.testButton()->isEnabled());
}

TEST(TranscriberCard, ALanguageOtherThanEnglishShowsWhyNothingIsWrittenDownAndExtraRowsFollow) {
    const QString englishOnly = QStringLiteral(
        "The on-device English model writes down English only. Choose English, or let the transcriber tell.");
    CardSetup setup;
    setup.settings.setLanguage(QStringLiteral("es"));
    setup.open({[](QWidget* parent) { return new QLabel(QStringLiteral("An extra row"), parent); }});
    EXPECT_TRUE(setup.probe.shows(englishOnly)) << setup.probe.describe().toStdString();
    EXPECT_FALSE(setup.testButton()->isEnabled());
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("An extra row")));
    // The card shares this settings object and follows it while open, without being built again.
    // The refresh may come on a later turn of the loop, hence until() and not a direct check.
    setup.settings.setLanguage(QStringLiteral("auto"));
    EXPECT_TRUE(setup.until([&] { return !setup.probe.shows(englishOnly); }));
    EXPECT_TRUE(setup.testButton()->isEnabled());
    setup.settings.setLanguage(QStringLiteral("de"));
    EXPECT_TRUE(setup.until([&] { return setup.probe.shows(englishOnly); }));
}

TEST(TranscriberCard, AStoredLanguageOutsideTheListShowsAsItselfUntilAnotherIsChosen) {
    CardSetup setup;
    setup.settings.setLanguage(QStringLiteral("sv"));
    setup.open();
    // Searches again on every call because the box may be rebuilt when the settings change; the
    // visibility check passes over one that is hidden.
    auto language = [&]() -> QComboBox* {
        for (QComboBox* box : setup.card->findChildren<QComboBox*>())
            if (box->accessibleName() == QStringLiteral("Language spoken") && box->isVisible()) return box;
        return nullptr;
    };
    ASSERT_TRUE(language());
    EXPECT_EQ(language()->currentText(), QStringLiteral("sv"));
    // The stored "sv" is listed besides the usual choices, and the automatic choice keeps index 0.
    // Once English is chosen the extra entry goes, so findText() answers -1 for it.
    EXPECT_EQ(language()->findText(QStringLiteral("Let the transcriber tell")), 0);
    setup.settings.setLanguage(QStringLiteral("en"));
    setup.time.advance(milliseconds(0));
    ASSERT_TRUE(language());
    EXPECT_EQ(language()->currentText(), QStringLiteral("English"));
    EXPECT_EQ(language()->findText(QStringLiteral("sv")), -1);
}

TEST(TranscriberTest, WalksFromRecordingToDoneWithTheWordsItHeard) {
    // Declared before the setup so that the fake recorders outlive the dialog that records through
    // them.
    FakeAudioRecorders recorders;
    CardSetup setup;
    const QString spoken = setup.dir.filePath(QStringLiteral("spoken.wav"));
    ASSERT_TRUE(velto::testing::speak(QStringLiteral("the weather today is cold and windy with rain in the morning"), spoken));
    QFile file(spoken);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The fake recorder's recording is real synthesized speech, so the model has actual words to
    // find.
    recorders.next.recorded = file.readAll();
    setup.open();
    setup.testButton()->click();
    ASSERT_TRUE(setup.until([&] { return setup.dialog() != nullptr; }));
    // until() returns as soon as the dialog exists, while the countdown still shows 5; two virtual
    // seconds later it shows 5 - 2 = 3.
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Say something now… 5")));
    EXPECT_EQ(recorders.last()->config()->sampleRate, 16000);
    EXPECT_EQ(recorders.last()->config()->encoder, RecorderConfig::Encoder::wav);
    setup.time.advance(seconds(2));
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Say something now… 3")));

    ASSERT_TRUE(setup.until([&] { return setup.dialog()->step() == TranscriberTestDialog::Step::done; }))
        << setup.probe.describe().toStdString();
    // The done step's frame is shown on the next turn of the loop.
    EXPECT_TRUE(setup.until([&] { return setup.probe.shows(QStringLiteral("The transcriber heard:")); }, seconds(30)));
    const QString heard = setup.heard();
    // Only two of the spoken words are demanded, which leaves the model room to mishear the
    // others.
    EXPECT_EQ(velto::testing::missingWords(heard, {QStringLiteral("weather"), QStringLiteral("morning")}), QStringList())
        << heard.toStdString();
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Close")));
}

TEST(TranscriberTest, ClosingDuringTheCountdownDeletesTheTestFile) {
    FakeAudioRecorders recorders;
    CardSetup setup;
    setup.open();
    setup.testButton()->click();
    ASSERT_TRUE(setup.until([&] { return setup.dialog() != nullptr; }));
    // Taken while the dialog is alive, since dialog() is null after Cancel. The file is then
    // created by hand, so that its absence at the end proves it was deleted and not merely never
    // written.
    const QString testFile = setup.dialog()->testFile();
    EXPECT_TRUE(QFileInfo(testFile).fileName().startsWith(QStringLiteral("whisper_test_")));
    EXPECT_EQ(QFileInfo(testFile).absolutePath(), QDir(AppFolders::temporary()).absolutePath());
    QFile(testFile).open(QIODevice::WriteOnly);  // what a recorder writes as it goes
    ASSERT_TRUE(setup.probe.click(QStringLiteral("Cancel")));
    // Six seconds outlast the five second countdown, so a timer that survived the dialog would
    // have fired by now and could show up as a stop on the recorder.
    setup.time.advance(seconds(6));
    EXPECT_EQ(setup.dialog(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(testFile));
    EXPECT_EQ(recorders.next.counts->stops, 0);
}

// Run by CTest under a private PulseAudio daemon whose source speaks a sentence in a loop
// (tests/support/private_pulseaudio.sh), on the real recorder and the real clock.
TEST(TranscriberTestUnderPulseAudio, RecordsTheSourceAndShowsWordsOfTheSentence) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    // CardParts without the virtual clock: advance() does nothing here and until() simply waits in
    // real time.
    CardParts setup;
    setup.open();
    ASSERT_TRUE(setup.until([&] { return setup.testButton() && setup.testButton()->isEnabled(); }))
        << setup.probe.describe().toStdString();
    setup.testButton()->click();
    ASSERT_TRUE(setup.until([&] { return setup.dialog() != nullptr; }));
    // Waiting for 4 and not 5 shows that the real clock is moving the countdown.
    EXPECT_TRUE(setup.until([&] { return setup.probe.shows(QStringLiteral("Say something now… 4")); }))
        << setup.probe.describe().toStdString();
    const QString testFile = setup.dialog()->testFile();
    // Five seconds of real sound, then the model; no bound on how long a loaded machine takes.
    ASSERT_TRUE(setup.until([&] { return setup.dialog()->step() == TranscriberTestDialog::Step::done ||
                                         setup.dialog()->step() == TranscriberTestDialog::Step::failed; },
                            std::chrono::minutes(30)))
        << setup.probe.describe().toStdString();
    // The wait above also ends on failed, so that a failure is reported at once and not after the
    // 30 minutes; this line tells the two apart.
    ASSERT_EQ(setup.dialog()->step(), TranscriberTestDialog::Step::done) << setup.probe.describe().toStdString();
    // The done step's frame is shown on the next turn of the loop, which a loaded machine can hold up.
    EXPECT_TRUE(setup.until([&] { return setup.probe.shows(QStringLiteral("The transcriber heard:")); }, seconds(30)))
        << setup.probe.describe().toStdString();
    // The source says "the weather is cold" with a second's pause between; five seconds hold it
    // whole at least once, wherever its loop stands.
    const QStringList keyWords = {QStringLiteral("weather"), QStringLiteral("cold")};
    const QString heard = setup.heard();
    // With two key words, at most one may be missing: hearing either "weather" or "cold" is
    // enough.
    EXPECT_LT(velto::testing::missingWords(heard, keyWords).size(), keyWords.size()) << heard.toStdString();
    ASSERT_TRUE(setup.probe.click(QStringLiteral("Close")));
    EXPECT_TRUE(setup.until([&] { return setup.dialog() == nullptr; }));
    EXPECT_FALSE(QFileInfo::exists(testFile));
}
