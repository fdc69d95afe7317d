/*
 * Paints an emoji, centred on a diagonal gradient, into a square image and returns it as PNG
 * bytes. It also holds the fixed choices of backgrounds and emoji, and cuts typed text down to its
 * first whole character. The painting does not make that cut itself, so typed text has to go
 * through firstCharacter first.
 */
#include "profile/src/emoji_picture.h"

#include "words/src/velto_emoji.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace velto {

namespace emojiPicture {

const std::vector<PictureBackground>& backgrounds() {
    static const std::vector<PictureBackground> pairs{
        {QColor(0xFF5E35B1), QColor(0xFFD81B60)}, {QColor(0xFF1E88E5), QColor(0xFF00ACC1)},
        {QColor(0xFF00897B), QColor(0xFF7CB342)}, {QColor(0xFFFB8C00), QColor(0xFFFFC400)},
        {QColor(0xFFC2185B), QColor(0xFFF4511E)}, {QColor(0xFF6A1B9A), QColor(0xFF5C6BC0)},
        {QColor(0xFF6D4C41), QColor(0xFFFFD180)}, {QColor(0xFF263238), QColor(0xFF607D8B)},
    };
    return pairs;
}

const QStringList& offered() {
    // The quick reactions first, then faces, hands and signs.
    static const QStringList emoji = QStringLiteral(
        "\u2764\uFE0F 😂 😮 😢 👍 🙏 🔥 🎉 😀 😃 😄 😁 😆 😅 🤣 😊 😇 🙂 😉 😍 🥰 😘 😋 😜 🤪 🤗 🤔 🤨 😐 😑 🙄 😏 😬 "
        "😌 😴 🤤 😷 🤒 🤯 🥳 😎 🤓 😕 😟 😲 🥺 😭 😱 😤 😡 🤬 💀 💩 🤡 👻 👀 👏 🙌 👌 \u270C\uFE0F 🤞 🤝 💪 "
        "👎 💯 ✅ ❌ ⭐ ✨ 💔 💕 🌹").split(QLatin1Char(' '));
    return emoji;
}

QString firstCharacter(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    // The boundary counts UTF-16 units, not characters: a thumbs-up with a skin tone is 4 units
    // and stays in one piece.
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? trimmed.left(end) : trimmed;
}

}  // namespace emojiPicture

QByteArray emojiPictureBytes(const QString& emoji, const PictureBackground& background) {
    const int side = emojiPicture::kSide;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QLinearGradient gradient(0, 0, side, side);
        gradient.setColorAt(0, background.start);
        gradient.setColorAt(1, background.end);
        painter.fillRect(image.rect(), gradient);

        QFont font(QStringLiteral("Noto Color Emoji"));
        // 512 * 0.56 = 286.72, rounded to 287 pixels.
        font.setPixelSize(qRound(side * emojiPicture::kEmojiShare));
        const QString text = VeltoEmoji::colour(emoji);
        QTextLayout layout(text, font);
        layout.setTextOption(QTextOption(Qt::AlignLeft));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const double width = line.isValid() ? line.naturalTextWidth() : 0;
        const double height = line.isValid() ? line.height() : 0;
        // Centred by the measured line: a width of 340 starts at (512 - 340) / 2 = 86. A line
        // wider than the picture gets a negative start and runs over both sides equally.
        layout.draw(&painter, QPointF((side - width) / 2, (side - height) / 2));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace velto
