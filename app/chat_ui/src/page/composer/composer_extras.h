#pragma once
// Small pieces around the composer: whether the selfie and reaction modes are offered and
// their sheet, the question before recording for someone, putting the composer's text aside
// as a saved draft, and the start-up read of the candid-back-camera setting.
#include "chat_ui/src/extensions/chat_handle.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class ChatComposerState;
class Preferences;

// Whether the composer offers the selfie and reaction modes in the handle's chat.
bool selfieModesOffered(const ChatHandle& handle);

// The reaction-video sheet; `recordNow` records a video message now, or is empty.
QCoro::Task<> showSelfieModes(QWidget* context, ChatComposerState* composer, std::function<QCoro::Task<>()> recordNow);

// True only when the member chose "Record".
QCoro::Task<bool> confirmRecording(QWidget* context, QString name, bool video);

// Keeps the composer's text as a saved draft of the chat and clears the box; a blank text is
// refused with a sentence. The member is told on the banner over `context` while it is shown,
// else through the handle.
void saveAsDraft(const ChatHandle& handle, ChatComposerState* composer, const QWidget* context = nullptr);

namespace composerWords {
inline const QString nothingToSave = QStringLiteral("Write something first: there is nothing to save.");
inline const QString draftSaved =
    QStringLiteral("Draft saved. Open it again from \"drafts saved\", over the box.");
}  // namespace composerWords

inline const QString candidBackCameraKey = QStringLiteral("velto_chat.candid_back_camera");
// Reads the candid-back-camera flag into the seam's notifier; a failed read leaves it.
void loadCandidBackCamera(Preferences& prefs);

}  // namespace velto
