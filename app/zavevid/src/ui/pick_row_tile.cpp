#include "zavevid/src/ui/pick_row_tile.h"

#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/listed_pictures.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace velto {

namespace {

class RowAvatar : public QWidget {
public:
    RowAvatar(PickRow row, QWidget* parent) : QWidget(parent), row_(std::move(row)) {
        setFixedSize(40, 40);
        // Pictures come in and are decoded after the row first paints.
        connect(&ListedPictures::instance(), &ListedPictures::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ColorScheme& scheme = Theme::of(this).scheme;
        // A person's picture (their initials on their colour without one), a circle's own picture.
        if (row_.userId > 0 && !row_.icon) {
            ListedPictures::instance().paintMemberWithStatus(painter, rect(), row_.userId, row_.name, Theme::of(this),
                                                             devicePixelRatioF());
            return;
        }
        if (row_.isCircle() && row_.circleId > 0 && !row_.icon) {
            ListedPictures::instance().paintCircle(painter, rect(), row_.circleId, scheme, devicePixelRatioF());
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primaryContainer.value_or(scheme.primary));
        painter.drawEllipse(rect());
        const QString icon = row_.icon.value_or(row_.isCircle() ? QStringLiteral("bubble_chart") : QStringLiteral("person"));
        VeltoIcons::paint(painter, QRectF(rect()).adjusted(9, 9, -9, -9), icon,
                          scheme.onPrimaryContainer.value_or(scheme.onPrimary));
    }

private:
    PickRow row_;
};

// One line of words that gives way to its neighbours on a narrow window: cut with "…" rather
// than widening the row. Its text stays whole for what reads it out.
class OneLine : public QLabel {
public:
    OneLine(const QString& text, QWidget* parent) : QLabel(text, parent) {
        setTextFormat(Qt::PlainText);
    }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect box = contentsRect();
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
        style()->drawItemText(&painter, box, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                              isEnabled(), shown, foregroundRole());
    }
};

}  // namespace

PickRowTile::PickRowTile(PickRow row, std::optional<bool> ticked, bool withTick, std::function<void()> onTap,
                         QWidget* parent)
    : Pressable(parent, std::move(onTap)) {
    const Theme& theme = Theme::of(parent);
    setAccessibleName(row.name);
    auto* layout = new QHBoxLayout(this);
    // A chat's thread stands in further than the rows around it.
    const Spacing& gap = theme.metrics.spacing;
    const int start = row.thread ? gap.l + gap.xl : gap.l;
    layout->setContentsMargins(start, gap.xs + gap.xxs, gap.l, gap.xs + gap.xxs);
    layout->setSpacing(theme.metrics.spacing.l);
    layout->addWidget(new RowAvatar(row, this));
    auto* words = new QVBoxLayout();
    words->setSpacing(theme.metrics.spacing.xxs);
    auto* name = new OneLine(row.name, this);
    theme.text.titleSmall.withColour(row.colour.value_or(theme.scheme.onSurface)).applyTo(name);
    words->addWidget(name);
    if (const std::optional<QString> line = row.line()) {
        auto* second = new OneLine(*line, this);
        theme.text.bodySmall.withColour(theme.mutedText()).applyTo(second);
        words->addWidget(second);
    }
    layout->addLayout(words, 1);
    if (withTick) {
        tick_ = new QCheckBox(this);
        tick_->setAccessibleName(row.name);
        tick_->setTristate(row.isCircle());
        tick_->setCheckState(!ticked ? Qt::PartiallyChecked : *ticked ? Qt::Checked : Qt::Unchecked);
        // A change of the box does what a tap does; the owner redraws the tick from its state.
        connect(tick_, &QCheckBox::clicked, this, [this] { tap(); });
        layout->addWidget(tick_);
    }
}

}  // namespace velto
