/*
 * Lays out a title and subtitle between optional leading and trailing widgets, and turns mouse,
 * keyboard and screen reader input into one action. All three routes end in tap(), which checks
 * that an action is set and the row is enabled. setOnTap() keeps cursor and focus policy in step
 * with the action, and the accessible role is worked out from the same state whenever it is asked
 * for.
 */
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/one_line_label.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace velto {

namespace {

// A row that takes taps reads as a button a screen reader can press; one that does not stays
// a plain holder of its texts.
class ListRowAccessible : public QAccessibleWidget {
public:
    explicit ListRowAccessible(ListRow* row) : QAccessibleWidget(row) {}

    QAccessible::Role role() const override { return row()->takesTaps() ? QAccessible::Button : QAccessible::Client; }
    QStringList actionNames() const override {
        return row()->takesTaps() && row()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    // The row is also the context object of the queued call, so Qt drops the call if the row is
    // destroyed before it runs.
    void doAction(const QString& action) override {
        if (action != pressAction()) return;
        // After the accessibility call has been answered: a tap may open a page or a dialog.
        QMetaObject::invokeMethod(
            row(), [row = row()] { row->tap(); }, Qt::QueuedConnection);
    }

private:
    ListRow* row() const { return static_cast<ListRow*>(widget()); }
};

// Null for an object that is not a ListRow lets Qt go on to its other accessibility factories.
QAccessibleInterface* listRowFactory(const QString&, QObject* object) {
    auto* row = qobject_cast<ListRow*>(object);
    return row ? new ListRowAccessible(row) : nullptr;
}

}  // namespace

ListRow::ListRow(ListRowParts parts, QWidget* parent) : QWidget(parent), onTap_(std::move(parts.onTap)) {
    // A local static is initialised once per process, so later rows do not install the factory
    // again.
    static const bool factoryInstalled = (QAccessible::installFactory(listRowFactory), true);
    (void)factoryInstalled;
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* row = new QHBoxLayout(this);
    const int inset = theme.components.listRowInset;
    const Spacing& gap = theme.metrics.spacing;
    row->setContentsMargins(inset, gap.s, inset, gap.s);
    row->setSpacing(gap.l);
    if (parts.leading) row->addWidget(parts.leading, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(gap.xxs);
    // One line, cut with "…" when the row is narrower than it.
    title_ = new OneLineLabel(parts.title, this);
    theme.text.bodyLarge.withColour(s.onSurface).applyTo(title_);
    texts->addWidget(title_);
    // A subtitle widget wins over subtitle text when both are given.
    if (parts.subtitleWidget) {
        texts->addWidget(parts.subtitleWidget);
        subtitle_ = parts.subtitleWidget;
    } else if (!parts.subtitle.isEmpty()) {
        auto* sub = new ElidedText(parts.subtitle, parts.subtitleLines, this);
        sub->setFont(theme.text.bodyMedium.fontFor(parent));
        sub->setColour(theme.mutedText());
        texts->addWidget(sub);
        subtitle_ = sub;
    }
    row->addLayout(texts, 1);
    if (parts.trailing) row->addWidget(parts.trailing, 0, Qt::AlignVCenter);
    // The action is already stored; this call is for the cursor and focus policy that go with it.
    // The parameter is a copy, so moving it back into the member loses nothing.
    setOnTap(onTap_);
    setAccessibleName(parts.title);
}

QString ListRow::title() const { return title_->text(); }

QString ListRow::subtitle() const {
    // A subtitle widget that is not an ElidedText has no single text to give, so the result is
    // empty, as it is with no subtitle.
    auto* sub = qobject_cast<ElidedText*>(subtitle_);
    return sub ? sub->text() : QString();
}

void ListRow::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A row that takes taps is reachable from the keyboard.
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
}

void ListRow::setHorizontalPadding(int padding) {
    QMargins m = layout()->contentsMargins();
    layout()->setContentsMargins(padding, m.top(), padding, m.bottom());
}

void ListRow::tap() {
    if (onTap_ && isEnabled()) onTap_();
}

void ListRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the row does nothing, so a press can be called off by dragging away before
    // letting go.
    if (rect().contains(event->position().toPoint())) tap();
}

void ListRow::keyPressEvent(QKeyEvent* event) {
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Auto-repeat is left out so that holding the key down runs the action once. Keys not used
    // here go to QWidget, which ignores them and so lets the parent have them.
    if (takesTaps() && isEnabled() && activates && !event->isAutoRepeat()) {
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace velto
