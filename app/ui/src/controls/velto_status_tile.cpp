/*
 * Puts a list row together from the theme and a status, which picks both the colour and the glyph.
 * The subtitle exists twice: as rich text in a label for display, and as plain text in subtitle_
 * for callers.
 */
#include "ui/src/controls/velto_status_tile.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/list_row.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

// The error colour is the fallback after the switch, so a value outside the enum also reads as
// wrong.
QColor VeltoStatusTile::colourOf(const Theme& theme, VeltoStatus status) {
    switch (status) {
    case VeltoStatus::fine: return FixedRoles::status.good;
    case VeltoStatus::partly: return FixedRoles::status.fair;
    case VeltoStatus::wrong: break;
    }
    return theme.scheme.error;
}

// Falls back in the same way as colourOf(), so the glyph and the colour agree for every status.
QString VeltoStatusTile::glyphOf(VeltoStatus status) {
    switch (status) {
    case VeltoStatus::fine: return "check_circle_outline";
    case VeltoStatus::partly: return "remove_circle_outline";
    case VeltoStatus::wrong: break;
    }
    return "error_outline";
}

// openMark_ is taken from onTap before the callback is moved into the row; the later steps must
// test openMark_, not onTap.
VeltoStatusTile::VeltoStatusTile(QString icon, QString title, VeltoStatus status, QString statusWord, QString detail,
                                 std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), subtitle_(statusWord + " · " + detail), openMark_(bool(onTap)) {
    const Theme& theme = Theme::of(parent);
    const QColor colour = colourOf(theme, status);
    const ColorScheme& s = theme.scheme;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* trailing = openMark_ ? new VeltoIcon("open_in_new", 20, s.onSurfaceVariant.value_or(s.onSurface)) : nullptr;
    // The subtitle line: glyph and word in the status colour, the detail in the normal style.
    auto* line = new QWidget;
    // The glyph is aligned to the top so that it stays beside the first line when the words wrap.
    QHBoxLayout* parts = flushRow(line);
    parts->addWidget(new VeltoIcon(glyphOf(status), 18, colour), 0, Qt::AlignTop);
    parts->addSpacing(theme.metrics.spacing.xs);
    // One label, so that a long detail wraps under the word rather than beside it.
    auto* words = new QLabel(QStringLiteral("<span style=\"color:%1; font-weight:600\">%2</span> · %3")
                                 .arg(colour.name(), statusWord.toHtmlEscaped(), detail.toHtmlEscaped()));
    words->setTextFormat(Qt::RichText);
    words->setWordWrap(true);
    words->setAttribute(Qt::WA_TransparentForMouseEvents);  // a tap goes to the row
    theme.text.bodyMedium.withColour(s.onSurfaceVariant.value_or(s.onSurface)).applyTo(words);
    parts->addWidget(words, 1);
    row_ = new ListRow({.leading = new VeltoIcon(icon, 24, s.onSurfaceVariant.value_or(s.onSurface)),
                        .title = title,
                        .subtitleWidget = line,
                        .trailing = trailing,
                        .onTap = std::move(onTap)},
                       this);
    // Without an action the row is not marked as a button, so it is not offered as one to
    // accessibility.
    if (openMark_) KitAccessible::markButton(row_, true, KitAccessible::Inside::shown);
    row_->setHorizontalPadding(4);
    layout->addWidget(row_);
}

// For the word "Fine" and the detail "3 of 3" this is "Fine · 3 of 3", unescaped and without the
// glyph.
QString VeltoStatusTile::subtitleText() const { return subtitle_; }

}  // namespace velto
