// The desktop share sheet as the share step's backend: what it shows, what each choice does for
// text, a picture, a video, several files and shared bytes, and how it closes. A fake xdg-email
// earlier on the PATH writes its arguments to a file.
#include "media/src/media_saving.h"
#include "media/src/platform_sharing.h"
#include "media/src/ui/desktop_share_sheet.h"
#include "media/src/ui/save_file_to_device.h"
#include "platform/test/private_temporary.h"
#include "screen_probe.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/url_opener.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace velto;
using Choice = DesktopShareSheet::Choice;

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
QString readAll(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// A failed ASSERT leaves only this helper; the test records the failure and carries on. ASSERT
// also requires the helper to return void.
void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Shows the real sheet in a Navigator and fakes only what lies outside the app: the URL opener,
// the two file dialogs and the mail program. A test calls share(), presses a choice through the
// probe, calls settle() and then reads what the fakes recorded.
class DesktopShareSheetTest : public ::testing::Test {
    ScopedRestore<ShareSheet::Hooks> sheetHooks{ShareSheet::hooks};
    ScopedRestore<DesktopShareSheet::Hooks> desktopHooks{DesktopShareSheet::hooks};
    ScopedRestore<SaveFileDialog::Hooks> saveHooks{SaveFileDialog::hooks};
    ScopedRestore<UrlOpener::Hooks> openerHooks{UrlOpener::hooks};

protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so nothing is shared when the
        // private folder is not in place.
        ASSERT_TRUE(places.valid());
        // Tests call ShareSheet::open, as the share step does, and reach the desktop sheet through
        // this hook.
        ShareSheet::hooks.backend = DesktopShareSheet::open;
        // Only records the address, and true tells the caller that an app took it. No program is
        // started.
        UrlOpener::hooks.opener = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        // Reads the answer when the dialog would open, so a test can set it after SetUp. An empty
        // answer stands for a cancelled dialog.
        SaveFileDialog::hooks.chooser = [this](QString suggested) -> QCoro::Task<std::optional<QString>> {
            suggestedNames << suggested;
            co_return saveAnswer;
        };
        DesktopShareSheet::hooks.folderChooser = [this]() -> QCoro::Task<std::optional<QString>> {
            co_return folderAnswer;
        };
        // A real PNG, because the tests load the copied and the saved picture again and check that
        // it decodes.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        picture.save(files.filePath("beach.png"));
        write(files.filePath("clip.mp4"), "not really a video");
        write(files.filePath("report.pdf"), "%PDF-1.4");
        write(files.filePath("list.txt"), "milk");
        // The fake mail program: its arguments, each ended by a zero byte.
        QDir(tools.path()).mkdir("bin");
        // The arguments are separated by zero bytes because the shared text may itself contain
        // spaces and line breaks.
        const QString mail = tools.filePath("bin/xdg-email");
        // Written aside and moved in, so a reader never sees half of them.
        write(mail, QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1.part'\nmv '%1.part' '%1'\n")
                        .arg(tools.filePath("mail.args"))
                        .toUtf8());
        // Without the execute permission the script could not be started as a program.
        QFile::setPermissions(mail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        path = qgetenv("PATH");
        // Placed in front, so the fake wins over an installed mail program. The old value stays
        // behind it because the script still needs to find mv.
        qputenv("PATH", tools.filePath("bin").toUtf8() + ":" + path);
        // The clipboard belongs to the whole process, so what an earlier test left there could
        // satisfy a check.
        QGuiApplication::clipboard()->clear();

        nav.resize(480, 760);
        nav.show();
        nav.open(PageRoute::of([] { return new QLabel("Chat"); }));
        // Lets the work that opening the page put off finish before a sheet is laid over it.
        Deferred::drain();
    }
    // The environment outlives the fixture, and one test sets PATH once more by itself, so the
    // saved value is put back whatever happened in between.
    void TearDown() override { qputenv("PATH", path); }

    SharedFile file(const QString& name, std::optional<QString> mime = std::nullopt) {
        return SharedFile{files.filePath(name), mime};
    }

    // Opens the sheet as a share step does; true once the step has completed.
    std::shared_ptr<bool> share(std::vector<SharedFile> shared, QString text) {
        // Shared with the coroutine, which may still be waiting when this function returns.
        auto done = std::make_shared<bool>(false);
        // The lambda captures nothing and takes all it needs as parameters. Those are kept in the
        // coroutine's own frame, while captures would vanish with the temporary lambda as soon as
        // the coroutine first waits.
        startTask("share", [](auto shared, QString text, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await ShareSheet::open(std::move(shared), std::move(text));
            *done = true;
        }(std::move(shared), std::move(text), done));
        // After this the sheet is on screen, so a test can look for its controls at once.
        settle();
        return done;
    }
    // Runs put-off work, moves the virtual clock on by 400 ms for anything that waits on time, and
    // then runs the work which that set off. Needed after each click or key that closes the sheet.
    void settle() {
        Deferred::drain();
        time.advance(std::chrono::milliseconds(400));
        Deferred::drain();
    }
    bool sheetShown() { return probe.find(DesktopShareSheet::title) != nullptr; }
    // The mail program runs on its own: waits for it to have written its arguments.
    QStringList mailArguments() {
        // Waits in real time, for up to five seconds, because another process does not follow the
        // virtual clock. The script moves the finished file into place, so once it exists it is
        // complete.
        if (!QTest::qWaitFor([&] { return QFile::exists(tools.filePath("mail.args")); }, 5000)) return {};
        const QString text = readAll(tools.filePath("mail.args"));
        if (text.isEmpty()) return {};
        // Each argument ends in a zero byte, so "--body", "hi" splits into three parts, the last
        // one empty.
        QStringList arguments = text.split(QChar(0));
        arguments.removeLast();  // after the last one's end
        return arguments;
    }

    // Declared first, so the virtual clock is there before the windows below are built and goes
    // only after they have been destroyed.
    VirtualTime time;
    AnimationsOff still;
    testing_support::PrivateTemporary places;
    QTemporaryDir files;
    QTemporaryDir tools;
    QTemporaryDir saved;
    QByteArray path;
    Navigator nav;
    // Takes the address of nav and therefore has to be declared after it.
    ScreenProbe probe{&nav};
    QList<QUrl> opened;
    QStringList suggestedNames;
    std::optional<QString> saveAnswer;
    std::optional<QString> folderAnswer;
};

}  // namespace

TEST_F(DesktopShareSheetTest, EachChoiceHandsWhatIsSharedToTheRightPlace) {
    const QString body = "Look at this\nsecond line";
    // One row of the table: what is shared, which choice is pressed, and a check that runs once
    // the sheet has closed.
    struct Case {
        const char* what;
        std::vector<SharedFile> shared;
        QString text;
        Choice choice;
        std::function<void()> check;
    };
    const QString beach = files.filePath("beach.png"), clip = files.filePath("clip.mp4");
    const QString report = files.filePath("report.pdf"), list = files.filePath("list.txt");
    const std::vector<Case> cases = {
        {"text: copy", {}, body, Choice::copy,
         [&] {
             const QMimeData* data = QGuiApplication::clipboard()->mimeData();
             EXPECT_EQ(data->text(), body);
             // Text alone must not arrive as a file, or a paste would insert something other than
             // the words.
             EXPECT_FALSE(data->hasUrls());
         }},
        {"text: e-mail", {}, body, Choice::email,
         [&] { EXPECT_EQ(mailArguments(), QStringList({"--body", body})); }},
        {"picture: save", {file("beach.png", "image/png")}, {}, Choice::save,
         [&] {
             EXPECT_EQ(suggestedNames, QStringList{"beach.png"});
             // The dialog suggested "beach.png" but answered "kept.png": the user's name wins, and
             // the copy still decodes as a picture.
             EXPECT_FALSE(QImage(saved.filePath("kept.png")).isNull());
         }},
        {"picture: open", {file("beach.png", "image/png")}, {}, Choice::open,
         [&] { EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(beach)}); }},
        {"picture: copy", {file("beach.png", "image/png")}, {}, Choice::copy,
         [&] {
             const QMimeData* data = QGuiApplication::clipboard()->mimeData();
             // ASSERT here ends only the check lambda, before image data that is not there would
             // be read.
             ASSERT_TRUE(data->hasImage());
             EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(40, 30));
         }},
        {"video: copy", {file("clip.mp4", "video/mp4")}, {}, Choice::copy,
         [&] {
             // A video is put on the clipboard as a reference to its file, with the path as text
             // for programs that accept only text.
             const QMimeData* data = QGuiApplication::clipboard()->mimeData();
             EXPECT_FALSE(data->hasImage());
             EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(clip)});
             EXPECT_EQ(data->text(), clip);
         }},
        {"video: e-mail with text", {file("clip.mp4", "video/mp4")}, "for you", Choice::email,
         [&] { EXPECT_EQ(mailArguments(), QStringList({"--attach", clip, "--body", "for you"})); }},
        {"three files: save into a folder", {file("beach.png"), file("report.pdf"), file("list.txt")}, {},
         Choice::save,
         [&] {
             // Several files go through the folder dialog, so the save dialog was never asked and
             // no name was suggested.
             EXPECT_TRUE(suggestedNames.isEmpty());
             EXPECT_EQ(readAll(saved.filePath("report.pdf")), "%PDF-1.4");
             EXPECT_EQ(readAll(saved.filePath("list (2).txt")), "milk") << "the list there already is kept";
             EXPECT_EQ(readAll(saved.filePath("list.txt")), "old");
             EXPECT_TRUE(QFile::exists(saved.filePath("beach.png")));
         }},
        {"three files: open", {file("beach.png"), file("report.pdf"), file("list.txt")}, {}, Choice::open,
         [&] {
             // The files are opened one at a time, in the order in which they were shared.
             EXPECT_EQ(opened, QList<QUrl>({QUrl::fromLocalFile(beach), QUrl::fromLocalFile(report),
                                            QUrl::fromLocalFile(list)}));
         }},
        {"three files: copy", {file("beach.png"), file("report.pdf"), file("list.txt")}, {}, Choice::copy,
         [&] {
             const QMimeData* data = QGuiApplication::clipboard()->mimeData();
             EXPECT_EQ(data->urls().size(), 3);
             // One path per line, in the order shared.
             EXPECT_EQ(data->text(), QStringList({beach, report, list}).join('\n'));
         }},
        {"three files: e-mail", {file("beach.png"), file("report.pdf"), file("list.txt")}, {}, Choice::email,
         [&] {
             EXPECT_EQ(mailArguments(), QStringList({"--attach", beach, "--attach", report, "--attach", list}));
         }},
    };
    // All the cases share one fixture, so each round first clears what the one before recorded or
    // wrote.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        suggestedNames.clear();
        // mailArguments() returns as soon as this file exists, so one left from an earlier case
        // would be read in place of the new one.
        QFile::remove(tools.filePath("mail.args"));
        QDir(saved.path()).removeRecursively();
        QDir().mkpath(saved.path());
        // Occupies the name of one of the shared files, so saving into the folder meets a clash
        // and has to choose "list (2).txt".
        write(saved.filePath("list.txt"), "old");
        // Both dialogs have an answer in every case; which one is used is up to the sheet.
        saveAnswer = saved.filePath("kept.png");
        folderAnswer = saved.path();

        auto done = share(c.shared, c.text);
        ASSERT_TRUE(sheetShown()) << probe.describe().toStdString();
        // The share step must stay suspended until the user has chosen, since a caller takes its
        // end to mean that the sheet has closed.
        EXPECT_FALSE(*done) << "the step waits for the sheet";
        ASSERT_TRUE(probe.click(DesktopShareSheet::label(c.choice), QAccessible::Button));
        settle();
        EXPECT_TRUE(*done);
        EXPECT_FALSE(sheetShown());
        // Runs after the sheet is gone, so it sees the final state of the clipboard, the folder
        // and the recorded calls.
        c.check();
    }
}

TEST_F(DesktopShareSheetTest, TheSheetOffersOnlyWhatFitsAndShowsWhatIsShared) {
    // No files are passed, so the choices that need one must be missing, not merely disabled.
    auto done = share({}, "Only words");
    EXPECT_FALSE(probe.find("Save a copy\u2026")) << "text alone has no file to save or open";
    EXPECT_FALSE(probe.find("Open with another app"));
    EXPECT_TRUE(probe.find("Copy", QAccessible::Button));
    EXPECT_TRUE(probe.find("E-mail", QAccessible::Button));
    // The arrows move between the choices as Tab does.
    probe.widget("Copy", QAccessible::Button)->setFocus();
    probe.press(Qt::Key_Down);
    // Without a focused widget the next line would call through a null pointer.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), "E-mail");
    probe.press(Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), "Copy");
    probe.press(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(*done) << "Escape closes the sheet and completes the step";

    // Markup in the text is shown as it is, and only its first lines.
    done = share({file("beach.png", "image/png"), file("report.pdf")}, "<b>bold</b>\ntwo\nthree\nfour");
    // The tags must appear as typed characters rather than as bold text. Of the four lines three
    // are shown, and the ellipsis stands for the fourth.
    EXPECT_TRUE(probe.shows("<b>bold</b>\ntwo\nthree\u2026")) << probe.describe().toStdString();
    // The size of the PNG depends on the encoder, so the expected text is built from the actual
    // file, in the format of the current locale.
    EXPECT_TRUE(probe.find("beach.png, " + QLocale().formattedDataSize(QFileInfo(files.filePath("beach.png")).size())));
    // "%PDF-1.4" is eight characters long.
    EXPECT_TRUE(probe.find("report.pdf, 8 bytes")) << probe.describe().toStdString();
    probe.press(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(*done);

    // Without a mail program on the path, no E-mail.
    qputenv("PATH", "/nonexistent");
    // The mail program was found earlier in this same test, so its absence now shows that the PATH
    // is searched anew for each sheet.
    done = share({file("report.pdf")}, {});
    EXPECT_FALSE(probe.find("E-mail"));
    EXPECT_TRUE(probe.find("Open with another app", QAccessible::Button));
    probe.press(Qt::Key_Escape);
    settle();
}

TEST_F(DesktopShareSheetTest, AChoiceThatFailsSaysWhyAndACancelledDialogSaysNothing) {
    auto done = share({file("report.pdf")}, {});
    // Removed while the sheet is already open, so the file has to be checked when the choice is
    // made and not just when the sheet is shown.
    QFile::remove(files.filePath("report.pdf"));
    probe.click("Open with another app", QAccessible::Button);
    settle();
    // The step completes even though the choice failed; the reason goes to the notification bar
    // and not to the caller.
    EXPECT_TRUE(*done);
    EXPECT_TRUE(NotificationBar::showing(DesktopShareSheet::fileGone));
    EXPECT_TRUE(opened.isEmpty()) << "nothing else happens";

    // Clears the first message, so that an empty bar further down proves the cancelled dialog
    // added none.
    NotificationBar::hide(DesktopShareSheet::fileGone);
    // No answer means that the user cancelled the save dialog.
    saveAnswer.reset();
    done = share({file("list.txt")}, {});
    probe.click("Save a copy\u2026", QAccessible::Button);
    settle();
    EXPECT_TRUE(*done);
    EXPECT_EQ(NotificationBar::currentWidget(), nullptr);

    // An opener that returns false reports that no app took the file. The message then names the
    // file so the user knows which one it was.
    UrlOpener::hooks.opener = [](const QUrl&) { return false; };
    done = share({file("list.txt")}, {});
    probe.click("Open with another app", QAccessible::Button);
    settle();
    EXPECT_TRUE(NotificationBar::showing("No app on this computer opened list.txt."));
}

TEST_F(DesktopShareSheetTest, SharedBytesGoOutAsAPrivateCopyThatIsGoneAfterTheSheetClosed) {
    bool answered = false;
    // Starts the whole path from shareOutside, so the copy, the sheet and the later removal are
    // tested together. The flag is passed as a parameter and set only after the sheet has closed.
    startTask("share bytes", [](bool& answered) -> QCoro::Task<> {
        co_await shareOutside(QByteArray("words"), QString("text/plain"), QString("../words.txt"));
        answered = true;
    }(answered));
    settle();
    // The "../" in the given name is dropped, so the copy lies directly in the share folder.
    const QString copy = QDir(shareCopiesFolder()).filePath("words.txt");
    EXPECT_TRUE(probe.find("words.txt, 5 bytes")) << probe.describe().toStdString();
    probe.click("Open with another app", QAccessible::Button);
    settle();
    EXPECT_TRUE(answered);
    // The app receives the address of the copy, since shared bytes have no file of their own.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(copy)});
    EXPECT_EQ(readAll(copy), "words") << "the chosen app still reads it";
    // The removal is timed from the closing of the sheet, so moving on by the full lifetime is
    // enough to see the copy go.
    time.advance(media_saving::shareCopyLifetime);
    EXPECT_FALSE(QFile::exists(copy));
}
