/*
 * Holds the small decisions around the composer: offering the selfie modes and showing their
 * sheet, asking before a recording, putting text aside as a draft, and loading one camera setting.
 * The sheet and the dialog are coroutines that wait for the member's answer, so they take their
 * arguments by value and treat a closed window as no choice. Which entries appear depends on the
 * hooks installed in VeltoChatHooks. The mode and the secure flag live in ChatComposerState, which
 * these functions read and set.
 */
#include "chat_ui/src/page/composer/composer_extras.h"

#include "chat_simple/src/models/conversation.h"
#include "chat_simple/src/synced/chat_drafts.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/page/chat_page_colours.h"
#include "chat_ui/src/page/chat_page_services.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "platform/src/preferences.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/velto_icons.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace velto {

namespace {

// Shares the menu's answers with the strings from modeValue, so it must differ from all of them.
const QString recordNowValue = QStringLiteral("record-now");

// Returns a builder, not a widget, because the icon needs its parent, both to own it and to find
// the theme.
std::function<QWidget*(QWidget*)> radioMark(bool filled) {
    return [filled](QWidget* parent) -> QWidget* {
        const Theme& theme = Theme::of(parent);
        return new VeltoIcon(filled ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                             22, filled ? theme.scheme.primary : theme.scheme.outline, parent);
    };
}

// Gives each mode the string that the menu hands back when it is chosen; showSelfieModes compares
// against the same function, so the two sides cannot drift apart. A value outside the enumeration
// gives an empty string.
QString modeValue(SelfieMode mode) {
    switch (mode) {
    case SelfieMode::off: return QStringLiteral("off");
    case SelfieMode::media: return QStringLiteral("media");
    case SelfieMode::picture: return QStringLiteral("picture");
    case SelfieMode::video: return QStringLiteral("video");
    }
    return {};
}

}  // namespace

bool selfieModesOffered(const ChatHandle& handle) {
    if (!VeltoChatHooks::hooks.selfieCamera) return false;
    const Conversation* conversation = handle.conversation();
    // With no conversation to rule it out, the modes are offered. Once there is one, a group
    // (groupId 12, say), the member's own chat and a "here" chat are refused.
    if (!conversation) return true;
    return conversation->groupId() <= 0 && !conversation->isSelf() && !conversation->isHere();
}

// The composer must not be null, as its mode is read before the first wait. After the sheet closes
// only the QPointer is used, since the composer may have been deleted while the sheet was open.
QCoro::Task<> showSelfieModes(QWidget* context, ChatComposerState* composer, std::function<QCoro::Task<>()> recordNow) {
    QPointer<ChatComposerState> state(composer);
    const SelfieMode current = composer->selfieMode();
    const bool reactions = bool(VeltoChatHooks::hooks.showPictureReaction);

    ShowMenuSheet menu;
    menu.title = QStringLiteral("Request Reaction Video");
    VeltoMenuItem off;
    off.icon = QStringLiteral("camera_front");
    off.colour = FixedRoles::actions.plain;
    off.title = QStringLiteral("Off");
    off.value = modeValue(SelfieMode::off);
    // At most one entry is marked. With the current mode at picture or video neither "Off" nor the
    // reaction entry matches, and no mark is filled.
    off.trailing = radioMark(current == SelfieMode::off);
    menu.items.push_back(off);
    if (reactions) {
        VeltoMenuItem media;
        media.icon = QStringLiteral("add_reaction");
        media.colour = chat_page_colours::reactionVideo;
        media.title = QStringLiteral("Request Reaction Video");
        media.subtitle = QStringLiteral("They're filmed while they watch what you send");
        media.value = modeValue(SelfieMode::media);
        media.trailing = radioMark(current == SelfieMode::media);
        menu.items.push_back(media);
    }
    if (reactions && recordNow) {
        VeltoMenuItem record;
        record.icon = QStringLiteral("videocam");
        record.colour = VeltoActions::colour(VeltoAction::videoMessage);
        record.title = QStringLiteral("Record a video message");
        record.subtitle = QStringLiteral("They're filmed while they watch it");
        record.value = recordNowValue;
        record.trailing = [](QWidget* parent) -> QWidget* {
            return new VeltoIcon(QStringLiteral("fiber_manual_record"), 22, FixedRoles::media.recording, parent);
        };
        menu.items.push_back(record);
    }

    const std::optional<QString> chosen = co_await showVeltoMenuSheet<QString>(context, std::move(menu));
    // Nothing was chosen, or the composer is gone: the mode stays as it was.
    if (!chosen || !state) co_return;
    if (*chosen == recordNowValue) {
        // Set before recordNow is awaited, so the reaction request is already on while the video
        // message is recorded.
        state->setSelfieMode(SelfieMode::media);
        co_await recordNow();
        co_return;
    }
    // Covers the two modes the sheet lists. Choosing the current one again sets nothing.
    for (SelfieMode mode : {SelfieMode::off, SelfieMode::media})
        if (*chosen == modeValue(mode) && mode != current) state->setSelfieMode(mode);
}

QCoro::Task<bool> confirmRecording(QWidget* context, QString name, bool video) {
    VeltoDialogParts parts;
    parts.icon = DialogIcon{video ? QStringLiteral("videocam") : QStringLiteral("mic_none")};
    parts.title = (video ? QStringLiteral("Record a video message for ") : QStringLiteral("Record a voice note for ")) +
                  name + QStringLiteral("?");
    const QString words = video ? QStringLiteral("A 1-second timer, then it records you.")
                                : QStringLiteral("It starts recording you right away.");
    parts.content = [words](QWidget* parent) -> QWidget* { return VeltoDialogFrame::words(words, parent); };
    parts.actions = {DialogAction::closing(QStringLiteral("Cancel"), DialogButtonKind::text, false),
                     DialogAction::closing(QStringLiteral("Record"), DialogButtonKind::filled, true)};
    const std::optional<bool> answer = co_await veltoDialog<bool>(context, std::move(parts));
    // Closing the dialog without pressing a button gives no answer, which counts as a refusal, so
    // recording takes a definite yes.
    co_return answer.value_or(false);
}

void saveAsDraft(const ChatHandle& handle, ChatComposerState* composer, const QWidget* context) {
    const auto tell = [&](const QString& sentence) {
        if (context && context->isVisible())
            NotificationBar::show(context, sentence);
        else if (handle.say)
            handle.say(sentence);
    };
    // A missing text controller is treated like an empty box and ends at the check below. Past
    // that check the controller is known to exist, which is why it can be cleared without another
    // test.
    const QString text = handle.composerText ? handle.composerText->text() : QString();
    if (text.trimmed().isEmpty()) {
        tell(composerWords::nothingToSave);
        return;
    }
    // True only with a composer present, so the later call to setSecure needs no null check of its
    // own.
    const bool secure = composer && composer->secure();
    ChatPageServices::current().draftStore().saveAside(handle.key, text, secure);
    // Cleared after the draft has been handed to the store; the other way round, a throw while
    // saving would lose the words. The text is stored with its outer blanks, as trimming served
    // only the check.
    handle.composerText->clear();
    // The secure choice went into the draft with its text, so it is switched off here and does not
    // carry over to the next message.
    if (secure) composer->setSecure(false);
    tell(composerWords::draftSaved);
}

void loadCandidBackCamera(Preferences& prefs) {
    try {
        // A setting that was never stored counts as false. That differs from a failed read, which
        // throws before setValue runs and so leaves the value alone.
        VeltoChatExtensions::candidBackCamera().setValue(prefs.getBool(candidBackCameraKey).value_or(false));
    } catch (...) {
        // An unreadable setting keeps what the camera already had.
    }
}

}  // namespace velto
