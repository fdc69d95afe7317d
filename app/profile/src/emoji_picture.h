#pragma once
// Pictures made from an emoji on a colour gradient, for members who would rather not use a
// photo: the backgrounds and emoji offered, the first whole character of typed text, and the
// 512-pixel PNG itself. The same emoji on the same background always gives the same bytes.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

namespace velto {

struct PictureBackground {
    QColor start;  // top left
    QColor end;    // bottom right
};

namespace emojiPicture {

inline constexpr int kSide = 512;
// The emoji's share of the side.
inline constexpr double kEmojiShare = 0.56;

// Numbered from 1 as the sheet labels them.
const std::vector<PictureBackground>& backgrounds();
const QStringList& offered();
// The first user-perceived character of the trimmed text (an emoji with its skin tone or
// joined family stays whole); empty for blank text.
QString firstCharacter(const QString& text);

}  // namespace emojiPicture

QByteArray emojiPictureBytes(const QString& emoji, const PictureBackground& background);

}  // namespace velto
