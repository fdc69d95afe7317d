#include "chat_ui/src/chats/chats_row_delegate.h"

#include "chat_ui/src/chats/chats_list_model.h"
#include "chat_ui/src/chats/chats_row_words.h"
#include "members/src/member_initials.h"
#include "members/src/ui/avatar_painting.h"
#include "toolkit/src/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace velto {

namespace {

constexpr QRgb kDraftRed = 0xFFD32F2F;
constexpr int kPad = 12;
constexpr int kAvatar = 40;

bool indented(ChatsRowKind kind) { return kind == ChatsRowKind::thread || kind == ChatsRowKind::threadsLink; }

void paintBadge(QPainter& painter, const QRect& box, int count, const ColorScheme& scheme) {
    const QString text = count > 99 ? QStringLiteral("99+") : QString::number(count);
    QFont font = painter.font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    painter.setFont(font);
    const int width = std::max(20, QFontMetrics(font).horizontalAdvance(text) + 10);
    const QRect pill(box.right() - width, box.top(), width, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(scheme.primary);
    painter.drawRoundedRect(pill, 10, 10);
    painter.setPen(scheme.onPrimary);
    painter.drawText(pill, Qt::AlignCenter, text);
}

}  // namespace

ChatsRowDelegate::ChatsRowDelegate(const ChatsListModel& model, QWidget* view)
    : QStyledItemDelegate(view), model_(model), view_(view) {}

QSize ChatsRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ChatsRowKind kind = model_.rowAt(index.row()).kind;
    const int height = kind == ChatsRowKind::startHeading ? headingHeight
                       : indented(kind)                  ? subRowHeight
                                                         : rowHeight;
    return {option.rect.width(), height};
}

void ChatsRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ColorScheme& scheme = Theme::of(view_).scheme;
    const ChatsRow& row = model_.rowAt(index.row());
    const ChatsRowWords words = chatsRowWords(model_, row, view_);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QRect box = option.rect;
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
        painter->fillRect(box, QColor(scheme.onSurface.red(), scheme.onSurface.green(), scheme.onSurface.blue(), 20));
    if (row.kind == ChatsRowKind::startHeading) {
        QFont font = option.font;
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(scheme.onSurfaceVariant.value_or(scheme.onSurface));
        painter->drawText(box.adjusted(kPad + 4, 0, -kPad, 0), Qt::AlignBottom | Qt::AlignLeft, words.title);
        painter->restore();
        return;
    }
    int left = box.left() + kPad;
    if (indented(row.kind)) {
        left += kAvatar / 2;
        painter->setPen(QPen(scheme.outline, 1.5));
        painter->drawLine(left, box.top(), left, box.bottom());
        left += kPad;
    }
    const int avatar = indented(row.kind) ? 28 : kAvatar;
    const QRect disc(left, box.center().y() - avatar / 2, avatar, avatar);
    if (row.kind != ChatsRowKind::threadsLink) {
        const QColor colour = words.colour.value_or(
            words.userId > 0 ? avatar::discColour(words.userId, scheme.dark) : scheme.primary);
        const QString initials = row.kind == ChatsRowKind::thread ? QStringLiteral("#") : memberInitials(words.initialsOf);
        avatar::paintInitialsDisc(*painter, disc, initials, colour);
    }
    left = disc.right() + kPad;

    // The time and the badge stand at the right; the words take what is left.
    const int right = box.right() - kPad;
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.85);
    const int whenWidth = words.when.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(words.when) + 4;
    const int trailing = std::max(whenWidth, words.unseen > 0 ? 32 : 0);
    const QRect text(left, box.top() + 8, std::max(0, right - trailing - kPad - left), box.height() - 16);
    if (!words.when.isEmpty()) {
        painter->setFont(small);
        painter->setPen(scheme.onSurfaceVariant.value_or(scheme.onSurface));
        painter->drawText(QRect(right - whenWidth, text.top(), whenWidth, 18), Qt::AlignRight | Qt::AlignVCenter, words.when);
    }
    if (words.unseen > 0) paintBadge(*painter, QRect(right - 40, text.bottom() - 20, 40, 20), words.unseen, scheme);

    QFont title = option.font;
    title.setBold(true);
    painter->setFont(title);
    painter->setPen(words.colour.value_or(row.kind == ChatsRowKind::threadsLink ? scheme.primary : scheme.onSurface));
    const QFontMetrics titleMetrics(title);
    const int titleTop = words.subtitle.isEmpty() ? box.center().y() - titleMetrics.height() / 2 : text.top();
    painter->drawText(QRect(text.left(), titleTop, text.width(), titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(words.title, Qt::ElideRight, text.width()));
    if (!words.subtitle.isEmpty()) {
        QFont body = option.font;
        body.setBold(words.bold);
        painter->setFont(body);
        painter->setPen(words.draft ? QColor(kDraftRed) : scheme.onSurfaceVariant.value_or(scheme.onSurface));
        const QFontMetrics bodyMetrics(body);
        painter->drawText(QRect(text.left(), titleTop + titleMetrics.height() + 2, text.width(), bodyMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          bodyMetrics.elidedText(words.subtitle, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

}  // namespace velto
