#pragma once
// Small pieces the post page, its replies and its bubble share: plain-text labels, flat and
// tonal text buttons and round icon buttons, each named for screen readers by its label.
#include <QPushButton>
#include <QString>
#include <QToolButton>
#include <optional>

class QLabel;
class QColor;


namespace velto {

// Member-written text is never read as rich text.
QLabel* plainLabel(const QString& text, QWidget* parent);
// A plain-text label cut to at most `lines` lines of its width, the last one ending in "…".
QLabel* clampedLabel(const QString& text, int lines, QWidget* parent);
// "New" on the primary colour, with round ends: an unseen post.
QLabel* newBadge(QWidget* parent);
// A flat button in the primary colour (or `ink`) with its icon before the label.
QPushButton* postTextButton(const QString& label, const QString& icon, QWidget* parent,
                            std::optional<QColor> ink = std::nullopt);
// A button on the secondary container's colour, at least 40 points high.
QPushButton* postTonalButton(const QString& label, const QString& icon, QWidget* parent);
// An icon-only button; its tooltip and accessible name are `label`.
QToolButton* postIconButton(const QString& icon, const QString& label, QWidget* parent);

}  // namespace velto
