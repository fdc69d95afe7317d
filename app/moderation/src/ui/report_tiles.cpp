/*
 * Turns reports into rows and paints them. The model supplies each row's accessible texts, while
 * the delegate bypasses model roles and reads the whole report from the model by row number.
 * sizeHint() and paint() both break the excerpt with wrapped(), so a change to fonts, line limit
 * or spacing in one has to be matched in the other. Measured heights are kept by report id, which
 * makes repeated layouts of a long list cheap.
 */
#include "moderation/src/ui/report_tiles.h"

#include "moderation/src/moderation_words.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/listed_pictures.h"

#include <QPainter>
#include <QTextLayout>

namespace velto {

namespace {

// In logical pixels; the avatar takes twice this, 40, from the row's width in both measuring and
// painting.
constexpr int kAvatarRadius = 20;

// At most `lines` lines of `text` across `width`, the last one ending in an ellipsis when cut.
QStringList wrapped(const QString& text, const QFont& font, int width, int lines) {
    QStringList out;
    // QTextLayout breaks at a line separator, not at a newline. The swap is one character for one,
    // so positions in the layout also fit the untouched `text` that the lines are cut from.
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font);
    layout.beginLayout();
    int used = 0;
    while (int(out.size()) < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // The end of the text consumed so far. If it falls short of the whole text once the loop
        // stops, something was left out and the last line needs an ellipsis.
        used = line.textStart() + line.textLength();
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (!out.isEmpty() && used < text.size()) {
        const QFontMetrics metrics(font);
        // The ellipsis is appended before eliding because the last line often fits the width by
        // itself and would otherwise show no sign of the cut. If the two together are too wide,
        // elidedText shortens the line and puts in its own.
        out.back() = metrics.elidedText(out.back() + QChar(0x2026), Qt::ElideRight, width);
        if (!out.back().endsWith(QChar(0x2026))) out.back() += QChar(0x2026);
    }
    return out;
}

}  // namespace

ReportTilesModel::ReportTilesModel(QObject* parent)
    : SnapshotModel<ModerationReport, qint64>(
          {.key = [](const ModerationReport& report) { return report.id; },
           .text = [](const ModerationReport& report) { return tileName(report); },
           .same = {},
           .data = [](const ModerationReport& report, int role) -> QVariant {
               // The facts are worked out against the clock at each request, so the description is
               // not frozen at the time the snapshot arrived.
               if (role == Qt::AccessibleDescriptionRole) return tileDescription(report, QDateTime::currentDateTime());
               return {};
           }},
          parent) {}

QString ReportTilesModel::tileName(const ModerationReport& report) {
    return report.reported.name() + QStringLiteral("  ") + moderationWords::kindAndReason(report);
}

QString ReportTilesModel::tileDescription(const ModerationReport& report, const QDateTime& now) {
    const QString excerpt = moderationWords::excerpt(report);
    const QString facts = moderationWords::tileFacts(report, now);
    return excerpt.isEmpty() ? facts : excerpt + QLatin1Char('\n') + facts;
}

ReportTileDelegate::ReportTileDelegate(const ReportTilesModel& model, QWidget* view)
    : QStyledItemDelegate(view), model_(model), view_(view) {}

QSize ReportTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Theme& theme = Theme::of(view_);
    const StyleMetrics& m = theme.metrics;
    // The row indexes model_ directly, so the view must show this model itself; a sorting or
    // filtering proxy in between would pick the wrong report.
    const ModerationReport& report = model_.at(index.row());
    const auto known = heights_.constFind(report.id);
    // A height counts only for the width it was measured at. After the view is resized the tile is
    // measured again and its single entry overwritten.
    if (known != heights_.constEnd() && known->first == option.rect.width()) return {option.rect.width(), known->second};
    const QFontMetrics body(theme.text.bodyMedium.fontFor(view_));
    const QFontMetrics small(theme.text.labelSmall.fontFor(view_));
    const QFontMetrics title(theme.text.bodyLarge.withWeight(700).fontFor(view_));
    // What is left beside the avatar, the gaps and the 24 wide chevron. With a medium spacing of
    // 12, a row of 400 leaves 400 - 40 - 48 - 24 = 288.
    const int textWidth = option.rect.width() - 2 * kAvatarRadius - 4 * m.spacing.m - 24;
    // The floor of 40 keeps a very narrow or not yet laid out view from wrapping at a zero or
    // negative width.
    const int excerptLines =
        int(wrapped(moderationWords::excerpt(report), theme.text.bodyMedium.fontFor(view_), std::max(textWidth, 40), 2).size());
    const int height = m.spacing.m * 2 + title.height() + excerptLines * body.lineSpacing() + small.height() + m.spacing.xs * 2;
    heights_.insert(report.id, {option.rect.width(), std::max(height, m.height.row)});
    return {option.rect.width(), std::max(height, m.height.row)};
}

void ReportTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const Theme& theme = Theme::of(view_);
    const ColorScheme& s = theme.scheme;
    const StyleMetrics& m = theme.metrics;
    const ModerationReport& report = model_.at(index.row());
    // The view uses one painter for its rows, so the pen, brush, font and hints set here must be
    // undone by restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Insetting the top and bottom leaves a gap between neighbouring tiles without the view
    // needing any spacing.
    const QRect box = option.rect.adjusted(0, m.spacing.xxs, 0, -m.spacing.xxs);
    painter->setPen(Qt::NoPen);
    painter->setBrush(s.surfaceContainerLow.value_or(s.surface));
    painter->drawRoundedRect(box, m.radius.medium, m.radius.medium);
    // One faint layer serves all three states; a tile both selected and hovered is not tinted
    // twice.
    if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        QColor layer = s.onSurface;
        layer.setAlpha(20);
        painter->setBrush(layer);
        painter->drawRoundedRect(box, m.radius.medium, m.radius.medium);
    }

    const int pad = m.spacing.m;
    const QRectF disc(box.left() + pad, box.top() + pad, 2 * kAvatarRadius, 2 * kAvatarRadius);
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    ListedPictures::instance().paintMember(*painter, disc, report.reported.userId, report.reported.name(), s, ratio);

    const int chevron = 24;
    const int left = int(disc.right()) + pad;
    const int width = box.right() - pad - chevron - m.spacing.s - left;
    int top = box.top() + pad;

    const QFont nameFont = theme.text.bodyLarge.withWeight(700).fontFor(view_);
    const QFont labelFont = theme.text.labelSmall.fontFor(view_);
    const QFontMetrics nameMetrics(nameFont);
    // The name gets at most two thirds, so a long one cannot push out the kind and reason: of 300,
    // it may take 200.
    const QString name = nameMetrics.elidedText(report.reported.name(), Qt::ElideRight, width * 2 / 3);
    painter->setFont(nameFont);
    painter->setPen(s.onSurface);
    painter->drawText(QRect(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    // Measured from the elided name in the bold font, so the smaller words start right after what
    // was really drawn.
    const int after = left + nameMetrics.horizontalAdvance(name + QStringLiteral("  "));
    painter->setFont(labelFont);
    painter->setPen(theme.mutedText());
    // Clamped because the name and its two spaces can use up a very narrow row.
    const QString words = QFontMetrics(labelFont).elidedText(moderationWords::kindAndReason(report), Qt::ElideRight,
                                                            std::max(0, left + width - after));
    painter->drawText(QRect(after, top, left + width - after, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, words);
    top += nameMetrics.height() + m.spacing.xs;

    const QFont bodyFont = theme.text.bodyMedium.fontFor(view_);
    const QFontMetrics bodyMetrics(bodyFont);
    painter->setFont(bodyFont);
    painter->setPen(s.onSurface);
    for (const QString& line : wrapped(moderationWords::excerpt(report), bodyFont, std::max(width, 40), 2)) {
        painter->drawText(QRect(left, top, width, bodyMetrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, line);
        top += bodyMetrics.lineSpacing();
    }
    top += m.spacing.xs;
    const QFontMetrics labelMetrics(labelFont);
    painter->setFont(labelFont);
    painter->setPen(theme.mutedText());
    painter->drawText(QRect(left, top, width, labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      labelMetrics.elidedText(moderationWords::tileFacts(report, QDateTime::currentDateTime()),
                                              Qt::ElideRight, width));
    VeltoIcons::paint(*painter, QRectF(box.right() - pad - chevron, box.center().y() - chevron / 2, chevron, chevron),
                      QStringLiteral("chevron_right"), theme.mutedText());
    painter->restore();
}

}  // namespace velto
