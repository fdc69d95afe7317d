/*
 * Opens a small menu from a round button and carries out the choice. A tap, or Space or Enter on
 * the focused circle, starts openMenu, a coroutine that builds the entries, waits for an answer
 * and then acts: it emits a signal for the full-screen editor, awaits the paste, or hands the text
 * to saveAsDraft. The undo row and the paste callback hold the composer state through QPointer,
 * since each runs later and the state may be gone by then.
 */
#include "chat_ui/src/page/composer/chat_composer_edit.h"

#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "chat_ui/src/page/composer/undo_redo_entry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/text/paste_into.h"

#include <QKeyEvent>
#include <QPointer>

namespace velto {

namespace {

// The menu answers with an int, so these values are cast on the way in and cast back after the
// wait. Undo and redo have no value here because their row is not choosable.
enum class EditChoice { fullScreen, paste, saveDraft };

}  // namespace

// The base is built before onTap_, so it gets its copy of onTap before the member moves the
// callback away.
ComposerCircle::ComposerCircle(VeltoAction action, double diameter, std::function<void()> onTap,
                               std::optional<QString> tooltip, QWidget* parent)
    : VeltoActionCircle(action, diameter, onTap, std::move(tooltip), parent), onTap_(std::move(onTap)) {
    setFocusPolicy(Qt::TabFocus);
}

void ComposerCircle::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && onTap_) {
        onTap_();
        return;
    }
    VeltoActionCircle::keyPressEvent(event);
}

ChatComposerEdit::ChatComposerEdit(ChatHandle handle, ChatComposerState* composer, bool here,
                                   QWidget* parent)
    : ComposerCircle(VeltoAction::edit, size,
                     [this] { startOwnedTask(this, QStringLiteral("composer edit tools"), [this] { return openMenu(); }); },
                     QStringLiteral("Edit tools"), parent),
      handle_(std::move(handle)),
      composer_(composer),
      here_(here) {
    setObjectName(QStringLiteral("composerEditTools"));
}

// Three entries give 3 * 56 + 28 = 196 and four give 4 * 56 + 28 = 252. The factor must match the
// number of entries openMenu pushes, or the menu stands at the wrong height.
int ChatComposerEdit::menuLift(bool here) { return (here ? 3 : 4) * menuRowHeight + menuRowHeight / 2; }

QCoro::Task<> ChatComposerEdit::openMenu() {
    QPointer<ChatComposerState> composer(composer_);
    std::vector<VeltoPopupEntry> entries;
    entries.push_back({.build = [composer](QWidget* parent) -> QWidget* {
                           return composer ? new UndoRedoEntry(&composer->history(), parent) : new QWidget(parent);
                       },
                       .choosable = false});
    entries.push_back(veltoActionMenuItem(VeltoAction::fullScreenEditor, int(EditChoice::fullScreen)));
    entries.push_back(veltoActionMenuItem(VeltoAction::paste, int(EditChoice::paste)));
    if (!here_) {
        // Read once, as the menu opens; text of spaces alone counts as nothing written.
        const bool written = handle_.composerText && !handle_.composerText->text().trimmed().isEmpty();
        entries.push_back(veltoActionMenuItem(VeltoAction::saveDraft, int(EditChoice::saveDraft), written));
    }
    // The menu stands over the button, its top lifted by its own height.
    const QPoint corner = mapToGlobal(QPoint(0, -menuLift(here_)));
    auto asking = guarded(this, veltoMenu<int>(this, QRect(corner, QSize(width(), 0)), std::move(entries), {.radius = 16}));
    const std::optional<int> chosen = co_await asking;
    // No value means the menu ended without a choice, so nothing is done.
    if (!chosen) co_return;
    switch (EditChoice(*chosen)) {
    case EditChoice::fullScreen:
        emit fullScreenRequested();
        break;
    case EditChoice::paste:
        if (handle_.composerText) {
            auto pasting = guarded(this, pasteIntoComposer(this, handle_.composerText.get(), composer_));
            co_await pasting;
        }
        break;
    case EditChoice::saveDraft:
        saveAsDraft(handle_, composer_, this);
        break;
    }
}

QCoro::Task<> pasteIntoComposer(QWidget* context, TextController* text, ChatComposerState* composer) {
    QPointer<ChatComposerState> held(composer);
    std::function<void(const ClipboardPicture&)> attach = [held](const ClipboardPicture& picture) {
        if (held) held->attachPasted(picture);
    };
    co_await TextPaste::pasteInto(context, text, std::move(attach));
}

}  // namespace velto
