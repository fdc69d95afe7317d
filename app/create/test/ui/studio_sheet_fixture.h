#pragma once
// The studio's sheets under test: a root navigator, a project kept as a real draft in a
// temporary support folder, and the change callback the studio would pass (it counts and saves).
#include "create/src/create_drafts.h"
#include "create/src/ui/create_hooks.h"
#include "media/src/media_drafts.h"
#include "navigator_window.h"
#include "screen_probe.h"
#include "toolkit/src/ui/range_slider.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/overlays/velto_colour_sliders.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QEventLoop>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace velto::testing_support {

// Ways for a post that do what a test gives them. One not given picks no audience, hides
// nobody, has nobody agree, and fails to post or send, as when the app has none.
struct FakePostingWays final : CreatePostingWays {
    QCoro::Task<std::optional<CreateAudience>> pickFeedOrPeople(QWidget* context, QString action, bool feed) override {
        if (!whenPicking) return [] () -> QCoro::Task<std::optional<CreateAudience>> { co_return std::nullopt; }();
        return whenPicking(context, std::move(action), feed);
    }
    bool hidesFrom(qint64 userId) override { return whenHiding && whenHiding(userId); }
    QCoro::Task<bool> appearOnline(QWidget* context, qint64 userId, QString action) override {
        if (!whenAsking) return []() -> QCoro::Task<bool> { co_return false; }();
        return whenAsking(context, userId, std::move(action));
    }
    QCoro::Task<> postToFeed(QStringList files, QString words, QString title, std::shared_ptr<const void> options) override {
        if (!whenPosting) throw std::runtime_error("posting to the Feed is not available");
        return whenPosting(std::move(files), std::move(words), std::move(title), std::move(options));
    }
    QCoro::Task<CreatePostSent> sendPostAsMessages(QStringList files, QList<qint64> people, QString words,
                                                   QString title) override {
        if (!whenSending) throw std::runtime_error("sending as messages is not available");
        return whenSending(std::move(files), std::move(people), std::move(words), std::move(title));
    }

    std::function<QCoro::Task<std::optional<CreateAudience>>(QWidget*, QString, bool)> whenPicking;
    std::function<bool(qint64)> whenHiding;
    std::function<QCoro::Task<bool>(QWidget*, qint64, QString)> whenAsking;
    std::function<QCoro::Task<>(QStringList, QString, QString, std::shared_ptr<const void>)> whenPosting;
    std::function<QCoro::Task<CreatePostSent>(QStringList, QList<qint64>, QString, QString)> whenSending;
};

struct StudioSheet : ::testing::Test, NavigatorWindow {
    StudioSheet() : NavigatorWindow(QSize(420, 900)) {}
    ~StudioSheet() override {
        closePages();
        settle();
    }

    std::function<void()> changed() {
        return [this] {
            ++changes;
            startTask(QStringLiteral("test"), keep());
        };
    }
    QCoro::Task<> keep() { co_await drafts->save(project); }

    // Lets the stores finish writing.
    void settle() {
        QEventLoop loop;
        while (store->isWriting(CreateDrafts::projectKind, project.id) || store->isWriting(CreateDrafts::indexKind, QStringLiteral("all")))
            loop.processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    // The project as a new start of the app reads it from disk.
    std::optional<CreateProject> reread() {
        settle();
        MediaDrafts again(support.path());
        CreateDrafts fresh(again, support.path());
        return waitForTask(fresh.open(project.id));
    }

    void settleEvents() {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
    template <typename T>
    T* find(const QString& name, QAccessible::Role role = QAccessible::NoRole) {
        return qobject_cast<T*>(probe.widget(name, role));
    }
    // Focuses the widget and presses the keys on it, as a member would from the keyboard.
    void keys(QWidget* target, const std::vector<Qt::Key>& pressed) {
        target->setFocus(Qt::TabFocusReason);
        for (Qt::Key key : pressed) probe.press(key);
    }
    // The widgets of a kind on the sheets shown now (closed ones may wait to be deleted).
    template <typename T>
    QList<T*> shown() {
        QList<T*> found;
        for (T* widget : window.findChildren<T*>())
            if (widget->isVisible()) found << widget;
        return found;
    }
    // The question asked last, still open.
    VeltoTextDialog* question() { return shown<VeltoTextDialog>().value(shown<VeltoTextDialog>().size() - 1); }
    // Answers the open question with the text, as typed.
    bool answer(const QString& text) {
        VeltoTextDialog* asked = question();
        if (!asked) return false;
        if (asked->multilineField()) asked->multilineField()->setPlainText(text);
        else asked->controller()->edit({text, TextSelection::collapsed(int(text.size()))});
        asked->confirm();
        settleEvents();
        return true;
    }
    // What the notification bar said last. A case starts from nothingSaid, logged once what was
    // said before has timed out, so that a case that says nothing shows it.
    static inline const QString nothingSaid = QStringLiteral("(nothing said)");
    void forgetSaid() {
        time.advance(std::chrono::seconds(3));
        NotificationBar::log(nothingSaid);
    }
    static QString said() { return NotificationBar::lastLoggedText(); }
    // The names of the swatches shown chosen.
    static QStringList chosenSwatches(QWidget* inside) {
        QStringList names;
        for (auto* swatch : inside->findChildren<VeltoColourSwatch*>())
            if (swatch->look().chosen) names << swatch->look().label;
        return names;
    }

    VirtualTime time;
    QTemporaryDir support;
    std::unique_ptr<MediaDrafts> store = std::make_unique<MediaDrafts>(support.path());
    std::unique_ptr<CreateDrafts> drafts = std::make_unique<CreateDrafts>(*store, support.path());
    CreateProject project{QStringLiteral("d1"), QStringLiteral("Trip")};
    int changes = 0;
    ScreenProbe probe{&window};
};

template <typename T>
struct SheetAnswer {
    bool done = false;
    std::optional<T> value{};
};

template <typename T>
QCoro::Task<> answerInto(QCoro::Task<T> task, SheetAnswer<T>& out) {
    out.value = co_await std::move(task);
    out.done = true;
}

inline QCoro::Task<> doneInto(QCoro::Task<> task, bool& done) {
    co_await std::move(task);
    done = true;
}

}  // namespace velto::testing_support
