/*
 * Puts a text on the clipboard and starts a single shared timer that empties it only if the same
 * text is still there.
 */
#include "account/src/services/clipboard_guard.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/timers.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velto {

namespace {

Timer& clearingTimer() {
    static Timer timer;
    return timer;
}

QClipboard* systemClipboard() {
    // The clipboard needs a QGuiApplication; without one, copying and clearing do nothing but log.
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard) debugLine(QStringLiteral("clipboard guard: there is no clipboard"));
    return clipboard;
}

void clearIfStill(const QString& copied) {
    QClipboard* clipboard = systemClipboard();
    if (clipboard && clipboard->text() == copied) clipboard->setText(QString());
}

}  // namespace

QCoro::Task<> ClipboardGuard::copy(QString text) {
    if (QClipboard* clipboard = systemClipboard()) clipboard->setText(text);
    // The lambda keeps its own copy of the text, since the coroutine has long finished when the
    // timer runs.
    clearingTimer() = Timer::singleShot(kClearAfter, [text] { clearIfStill(text); });
    co_return;
}

}  // namespace velto
