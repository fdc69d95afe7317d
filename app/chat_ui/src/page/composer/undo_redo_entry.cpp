/*
 * Builds the undo and redo row from two clickable halves placed over one text history. A click
 * goes to the history, and the history's change signal comes back through follow(), which sets
 * whether either half can be pressed. The halves keep no undo state of their own. The history must
 * exist when the row is built, because the constructor reads it at once.
 */
#include "chat_ui/src/page/composer/undo_redo_entry.h"

#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/text/velto_text_history.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace velto {

// One half of the row: an icon circle that takes no taps itself, and the label.
class UndoRedoHalf : public QAbstractButton {
public:
    UndoRedoHalf(const QString& icon, const QString& label, QWidget* parent) : QAbstractButton(parent) {
        const Theme& theme = Theme::of(parent);
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(theme.metrics.spacing.s, 0, theme.metrics.spacing.s, 0);
        row->setSpacing(theme.metrics.spacing.m);
        auto* circle = new VeltoIconCircle(icon, FixedRoles::actions.plain, 40, {}, this);
        // The circle lies on top of the button, so without this a click on the icon would go to
        // the circle and not to the half.
        circle->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(circle);
        auto* name = new QLabel(label, this);
        theme.text.titleMedium.withWeight(600).withColour(theme.scheme.onSurface).applyTo(name);
        row->addWidget(name, 1);
        fade_ = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(fade_);
    }

    // Enabling and fading go together: an unavailable half takes no clicks and is drawn, label and
    // icon included, at 45% opacity.
    void setAvailable(bool available) {
        setEnabled(available);
        fade_->setOpacity(available ? 1.0 : 0.45);
    }

protected:
    // The icon and label are child widgets that paint themselves, so this adds just the faint wash
    // behind them on focus or hover.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus() && !underMouse()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor wash = Theme::of(this).scheme.onSurface;
        wash.setAlphaF(0.08);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
    }

private:
    QGraphicsOpacityEffect* fade_;
};

UndoRedoEntry::UndoRedoEntry(VeltoTextHistory* history, QWidget* parent)
    : QWidget(parent),
      history_(history),
      undo_(new UndoRedoHalf(QStringLiteral("undo"), QStringLiteral("Undo"), this)),
      redo_(new UndoRedoHalf(QStringLiteral("redo"), QStringLiteral("Redo"), this)) {
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    const int side = Theme::of(this).metrics.spacing.s;
    row->setContentsMargins(side, 0, side, 0);
    row->setSpacing(0);
    row->addWidget(undo_, 1);
    row->addWidget(redo_, 1);
    // The click handlers hold a guarded pointer, so a click after the history is destroyed does
    // nothing.
    QPointer<VeltoTextHistory> watched(history);
    connect(undo_, &QAbstractButton::clicked, this, [watched] {
        if (watched) watched->undo();
    });
    connect(redo_, &QAbstractButton::clicked, this, [watched] {
        if (watched) watched->redo();
    });
    connect(history, &Listenable::changed, this, &UndoRedoEntry::follow);
    // The signal tells of later changes only, so the first state is read here.
    follow();
}

QWidget* UndoRedoEntry::undoButton() const { return undo_; }
QWidget* UndoRedoEntry::redoButton() const { return redo_; }

void UndoRedoEntry::follow() {
    undo_->setAvailable(history_->canUndo());
    redo_->setAvailable(history_->canRedo());
}

}  // namespace velto
