#pragma once
// Opening the post composer as a bottom sheet: with the app's posts service, chat messages and
// people picker, or with services of the caller's, and the palette editor's way into it.
#include "broadcast/src/ui/broadcast_composer.h"

#include <qcoro/qcorotask.h>

namespace velto {

// The app's chat messages and people picker with that posts service.
ComposerServices composerServices(Broadcasts& posts);

// Opens the sheet; completes when it is closed.
QCoro::Task<> showBroadcastComposer(const QWidget* context, BroadcastComposeSheet input = {});
QCoro::Task<> showBroadcastComposer(const QWidget* context, BroadcastComposeSheet input, Broadcasts& service);
QCoro::Task<> showBroadcastComposer(const QWidget* context, BroadcastComposeSheet input, ComposerServices services);

// Start-up: the palette editor's sharing opens the composer with the palette.
void attachPaletteSharing();

}  // namespace velto
