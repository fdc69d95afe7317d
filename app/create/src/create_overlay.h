#pragma once
// Words or a sticker drawn over the frames of a create project for a span of its time.
#include "create/src/create_kinds.h"
#include "toolkit_core/src/json_value.h"

#include <QColor>
#include <QString>
#include <optional>

namespace velto {

struct CreateOverlay {
    static constexpr double wordsSize = 0.045;
    static constexpr double stickerSize = 0.12;

    QString id{};
    QString text{};  // the words, or the emoji of a sticker
    bool sticker = false;  // drawn large, with no box, outline or shadow
    quint32 colour = 0xFFFFFFFF;  // the words' colour; the box's for `box`
    OverlayStyle style = OverlayStyle::shadow;
    double size = wordsSize;  // a fraction of the frame height
    double x = 0.5;  // the centre, as fractions of the frame's width and height
    double y = 0.3;
    double start = 0;  // seconds from the post's start
    std::optional<double> end{};  // none: until the post ends

    QColor wordsColour() const;

    Json toJson() const;
    // None unless the value is an object with a string "id" and "text".
    static std::optional<CreateOverlay> fromJson(const Json& value);

    bool operator==(const CreateOverlay&) const = default;
};

}  // namespace velto
