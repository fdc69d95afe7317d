#include "device_contacts/src/ui/contact_row_tile.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "ui/src/velto_colours.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int afterAvatar = 12;
constexpr int beforeTrailing = 4;
constexpr int rowPadding = 8;

// The row is one list item: its texts are not read a second time, and pressing it taps it.
class RowTileAccessible : public QAccessibleWidget {
public:
    explicit RowTileAccessible(ContactRowTile* row) : QAccessibleWidget(row, QAccessible::ListItem) {
        addControllingSignal(QStringLiteral("destroyed()"));
    }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        const auto* row = static_cast<const ContactRowTile*>(widget());
        return row->subtitle().isEmpty() ? row->name() : row->name() + QStringLiteral(", ") + row->subtitle();
    }
    int childCount() const override { return int(shownChildren().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto children = shownChildren();
        return index >= 0 && index < int(children.size()) ? children[size_t(index)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto children = shownChildren();
        const auto it = std::find(children.begin(), children.end(), child);
        return it == children.end() ? -1 : int(it - children.begin());
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name != pressAction()) return;
        const QPoint middle = widget()->rect().center();
        QMouseEvent release(QEvent::MouseButtonRelease, middle, widget()->mapToGlobal(middle), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(widget(), &release);
    }

private:
    // The trailing controls stay; the texts and the avatar are the row's own name.
    std::vector<QAccessibleInterface*> shownChildren() const {
        std::vector<QAccessibleInterface*> children;
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child && child->object() && child->object()->property("rowOwnPart").toBool()) continue;
            if (child) children.push_back(child);
        }
        return children;
    }
};

QAccessibleInterface* rowTileFactory(const QString&, QObject* object) {
    if (auto* row = qobject_cast<ContactRowTile*>(object)) return new RowTileAccessible(row);
    return nullptr;
}

}  // namespace

ContactRowTile::ContactRowTile(Parts parts, QWidget* parent)
    : TapBand(std::move(parts.onTap), parent), name_(std::move(parts.name)),
      subtitle_(parts.subtitle.value_or(QString())), onLongPress_(std::move(parts.onLongPress)) {
    static const bool factoryInstalled = (QAccessible::installFactory(rowTileFactory), true);
    (void)factoryInstalled;
    const Theme& theme = Theme::of(parent);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, rowPadding, 0, rowPadding);
    line->setSpacing(0);
    if (parts.avatar) {
        parts.avatar->setParent(this);
        parts.avatar->setProperty("rowOwnPart", true);
        line->addWidget(parts.avatar);
        line->addSpacing(afterAvatar);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addStretch();
    const TextStyle nameStyle = veltoNameStyle(theme.text.bodyLarge, parts.nameColour);
    nameInk_ = nameStyle.colour.value_or(theme.scheme.onSurface);
    nameText_ = new ElidedText(name_, 1, this);
    nameText_->setFont(nameStyle.fontFor(this));
    nameText_->setColour(nameInk_);
    nameText_->setProperty("rowOwnPart", true);
    texts->addWidget(nameText_);
    if (!subtitle_.isEmpty()) {
        auto* subtitle = new ElidedText(subtitle_, 1, this);
        subtitle->setFont(theme.text.bodySmall.fontFor(this));
        subtitle->setColour(theme.mutedText());
        subtitle->setProperty("rowOwnPart", true);
        texts->addWidget(subtitle);
    }
    texts->addStretch();
    line->addLayout(texts, 1);
    if (parts.trailing) {
        parts.trailing->setParent(this);
        line->addSpacing(beforeTrailing);
        line->addWidget(parts.trailing);
    }
    setAccessibleName(subtitle_.isEmpty() ? name_ : name_ + QStringLiteral(", ") + subtitle_);
}

QColor ContactRowTile::nameColour() const { return nameInk_; }

void ContactRowTile::contextMenuEvent(QContextMenuEvent* event) {
    if (!onLongPress_) return TapBand::contextMenuEvent(event);
    event->accept();
    onLongPress_();
}

}  // namespace velto
