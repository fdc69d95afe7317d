#pragma once
// The studio's sheet for one overlay: a sticker's emoji or the words with their colour and
// style, its size and the span of the post it shows for. It edits the overlay in place and calls
// the change callback after every change; only its delete button answers false, so the studio
// removes the overlay, while every other way of closing answers true.
#include "create/src/create_project.h"

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <qcoro/qcorotask.h>

namespace velto {

// The stickers offered, in the order the sheet shows them.
const std::array<QString, 36>& createStickers();

QCoro::Task<bool> editOverlay(const QWidget* context, CreateProject& project, CreateOverlay& overlay,
                              std::function<void()> onChanged);

// Within this of the post's end, the end handle means "to the end of the post".
inline constexpr double overlayEndGive = 0.05;

}  // namespace velto
