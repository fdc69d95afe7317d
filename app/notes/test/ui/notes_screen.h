/*
 * Tests derive from this fixture, open pages over the home page and read what a page returns
 * through start(), which runs the page's coroutine and leaves its result in a shared Answer. They
 * wait with settle() until the answer is done or a widget turns up, and reach the visible page
 * with shown(). On the way out the pages are popped and deferred work is drained while the files,
 * settings and clock they may use still exist.
 */
#pragma once
// A window with a navigator and a home page on the virtual clock, for the notes' pages, and
// note files of their own in a temporary folder (nobody signed in: nothing reaches a service).
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "notes/src/services/note_files.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/notification_bar.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace velto::testing_support {

// Runs the task and keeps its value once it ends.
template <typename T>
struct Answer {
    // Tells a task that ended with no value from one still running; `value` is empty in both.
    bool done = false;
    std::optional<T> value;
};

// The coroutine holds its own share of the answer, so a test may drop its copy early. `done` is
// set last: whoever sees it true can read `value`, and a task that throws leaves it false.
template <typename T>
QCoro::Task<> answerInto(QCoro::Task<std::optional<T>> task, std::shared_ptr<Answer<T>> answer) {
    answer->value = co_await task;
    answer->done = true;
}

struct NotesScreen : ::testing::Test {
    QTemporaryDir dir;
    VirtualTime time;
    Preferences prefs{QDir(dir.path()).filePath("preferences.json")};
    // Must stay below `dir` and `prefs`: members are built in declaration order, and this
    // initialiser uses both.
    NoteFiles files{[this] {
        NoteFilesSetup setup;
        setup.prefs = &prefs;
        setup.folder = QDir(dir.path()).filePath("notes_files");
        setup.api = std::make_shared<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", NoteFiles::serviceTimeout);
        setup.account = [] { return std::optional<DeviceAccount>(); };
        return setup;
    }()};
    QWidget window;
    // Owned by the window, which is destroyed before `files` and `prefs`.
    Navigator* nav = new Navigator(&window);
    QWidget* home = nullptr;
    ScreenProbe probe{&window};

    NotesScreen() {
        Theme::provide(&window, AppTheme::light());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(nav);
        Navigator::setRoot(nav);
        window.resize(420, 900);
        window.show();
        nav->open(PageRoute::of([this] { return home = new QWidget; }, {"home", {}}));
    }
    ~NotesScreen() override {
        nav->popUntilFirst();
        Deferred::drain();
    }

    template <typename T>
    std::shared_ptr<Answer<T>> start(QCoro::Task<std::optional<T>> task) {
        auto answer = std::make_shared<Answer<T>>();
        startTask("test", answerInto(std::move(task), answer));
        return answer;
    }
    template <typename W>
    W* shown() const {
        // With several visible matches the last one found wins; null when there is none.
        W* found = nullptr;
        for (W* widget : window.findChildren<W*>())
            if (widget->isVisible()) found = widget;
        return found;
    }
    bool settle(const std::function<bool()>& done, std::chrono::milliseconds within = std::chrono::seconds(5)) {
        return probe.waitFor(done, within);
    }
    QString add(const QByteArray& bytes, const QString& mime = "image/png") { return waitForTask(files.add(bytes, mime)); }
    std::optional<QByteArray> bytesOf(const QString& reference) { return waitForTask(files.bytes(reference)); }
};

}  // namespace velto::testing_support
