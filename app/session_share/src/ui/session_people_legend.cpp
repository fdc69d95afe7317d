/*
 * Shows a wrapping row of name buttons for the session, in seat order, and lets a tap hide or show
 * one person's contacts. setController listens to the session and to its set of hidden seats, and
 * a notice from either runs redraw. redraw builds the wanted entries, matches them by key with the
 * buttons already in the layout, reuses those that fit and drops the rest. A tap changes no
 * colours itself: it toggles the seat in the session's contacts, and redraw reads the look of each
 * entry back from there.
 */
#include "session_share/src/ui/session_people_legend.h"

#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/ui/participant_colors.h"
#include "toolkit/src/text_style.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace velto {

namespace {

// The property in which redraw stores an entry's key, so that the next redraw can find the same
// person again.
const char* const keyProperty = "legendKey";

constexpr double dotSize = 8;
constexpr double dotBorder = 1.5;
constexpr double hoverRadius = 8;
constexpr double hiddenOpacity = 0.45;
constexpr int entryGap = 16;
constexpr int lineGap = 6;

QFont labelFont(const QWidget* context) { return Theme::of(context).text.titleSmall.withWeight(700).fontFor(context); }

}  // namespace

// The member is put in first and the sort is stable, so they stay ahead of a peer with an equal
// seat. With the member at seat 2 and peers at 3 and 1, the order is 1, 2, 3. Until a contacts
// result exists, the list holds the member alone.
QList<LegendEntry> legendEntries(const SessionController& controller) {
    QList<LegendEntry> entries{{true, controller.ownName(), controller.mySeat()}};
    if (controller.contacts().result())
        for (const PeerSummary& peer : controller.contacts().result()->peers) entries.append({false, peer.name, peer.seat});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LegendEntry& a, const LegendEntry& b) { return a.seat < b.seat; });
    return entries;
}

LegendPerson::LegendPerson(QString label, QColor colour, bool hidden, bool tappable, QWidget* parent)
    : QAbstractButton(parent), colour_(colour), hidden_(hidden) {
    setText(label);
    setAccessibleName(label);
    setFont(labelFont(parent));
    setCheckable(tappable);
    if (tappable) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    } else {
        // An entry that takes no taps is also passed over by the Tab key.
        setFocusPolicy(Qt::NoFocus);
    }
    // Has to follow setCheckable: a button that is not checkable ignores setChecked.
    setContactsHidden(hidden);
}

void LegendPerson::setContactsHidden(bool hidden) {
    hidden_ = hidden;
    // Checked means shown. A click flips the check mark by itself, so setting it here brings it
    // back in line with the hidden seats.
    setChecked(!hidden);
    setAccessibleDescription(hidden ? QStringLiteral("Hidden") : QStringLiteral("Shown"));
    if (isCheckable()) setToolTip(hidden ? QStringLiteral("Show their contacts") : QStringLiteral("Hide their contacts"));
    update();
}

// The three gaps stand left of the dot, between dot and label, and right of the label, as
// paintEvent places them. With a gap of 4 and a label 50 wide this gives 8 + 12 + 50 = 70, and the
// label starts at 16. Change both methods together, or the label is cut off.
QSize LegendPerson::sizeHint() const {
    const Spacing& gap = Theme::of(this).metrics.spacing;
    const QFontMetrics metrics(font());
    return {int(dotSize) + gap.xs * 3 + metrics.horizontalAdvance(text()), metrics.height() + gap.xs};
}

void LegendPerson::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme& theme = Theme::of(this);
    const Spacing& gap = theme.metrics.spacing;
    if (isCheckable() && (underMouse() || hasFocus())) {
        QColor hover = colour_;
        hover.setAlphaF(0.12);
        QPainterPath back;
        back.addRoundedRect(QRectF(rect()), hoverRadius, hoverRadius);
        painter.fillPath(back, hover);
    }
    QColor ink = colour_;
    if (hidden_) ink.setAlphaF(hiddenOpacity);
    const QRectF dot(gap.xs, (height() - dotSize) / 2, dotSize, dotSize);
    painter.setPen(QPen(ink, dotBorder));
    painter.setBrush(hidden_ ? QBrush(Qt::NoBrush) : QBrush(colour_));
    // A pen draws centred on the outline, so the circle is drawn in by half the border, 0.75, to
    // keep its outer edge within the 8 of the dot.
    painter.drawEllipse(dot.adjusted(dotBorder / 2, dotBorder / 2, -dotBorder / 2, -dotBorder / 2));
    QFont shown = font();
    // Struck out on a copy, so the widget's own font, which sizeHint measures, stays as it was.
    shown.setStrikeOut(hidden_);
    painter.setFont(shown);
    painter.setPen(ink);
    const QRect label = rect().adjusted(int(dot.right()) + gap.xs, 0, -gap.xs, 0);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
}

SessionPeopleLegend::SessionPeopleLegend(SessionController* controller, QWidget* parent) : QWidget(parent) {
    // The layout must exist before setController, whose redraw reads and fills it.
    new FlowLayout(this, entryGap, lineGap);
    setController(controller);
}

// The old connections are dropped first, so a replaced session no longer redraws this legend. A
// null controller leaves it empty.
void SessionPeopleLegend::setController(SessionController* controller) {
    for (const auto& connection : listening_) disconnect(connection);
    listening_.clear();
    controller_ = controller;
    if (controller) {
        listening_.append(connect(controller, &Listenable::changed, this, &SessionPeopleLegend::redraw));
        listening_.append(connect(&controller->contacts().hiddenSeats(), &Listenable::changed, this, &SessionPeopleLegend::redraw));
    }
    redraw();
}

QList<LegendPerson*> SessionPeopleLegend::people() const {
    QList<LegendPerson*> shown;
    for (int at = 0; at < layout()->count(); ++at)
        if (auto* person = qobject_cast<LegendPerson*>(layout()->itemAt(at)->widget())) shown.append(person);
    return shown;
}

// Each person keeps their entry while their seat and name stay, so a tap, or a change to
// someone else, leaves the focus where it was.
void SessionPeopleLegend::redraw() {
    QLayout* flow = layout();
    QHash<QString, LegendPerson*> shown;
    // Read before the layout is emptied, because people() walks the layout. Deleting a layout item
    // leaves its widget alive, so the buttons can be added again below.
    for (LegendPerson* person : people()) shown.insert(person->property(keyProperty).toString(), person);
    while (QLayoutItem* item = flow->takeAt(0)) delete item;
    const QSet<int> hidden = controller_ ? controller_->contacts().hiddenSeats().value() : QSet<int>();
    const QList<LegendEntry> entries = controller_ ? legendEntries(*controller_) : QList<LegendEntry>();
    for (const LegendEntry& entry : entries) {
        const QString label = entry.isMe ? QStringLiteral("You (") + entry.name + u')' : entry.name;
        const bool isHidden = !entry.isMe && hidden.contains(entry.seat);
        // Gives keys such as "2 Ann" for a peer and "1 me You (Bo)" for the member. A new name or
        // seat makes a new key and so a new button, which is why label and colour are set only at
        // construction.
        const QString key = QString::number(entry.seat) + (entry.isMe ? QStringLiteral(" me ") : QStringLiteral(" ")) + label;
        // Taken out of the map as it is reused, so what remains after the loop is the entries no
        // longer wanted.
        LegendPerson* person = shown.take(key);
        if (person) {
            person->setContactsHidden(isHidden);
        } else {
            person = new LegendPerson(label, ParticipantColors::seat(entry.seat, this), isHidden, !entry.isMe, this);
            person->setProperty(keyProperty, key);
            if (!entry.isMe) {
                // The button can outlive the session, so the click holds a guarded pointer and
                // does nothing once the session is gone.
                QPointer<SessionController> session = controller_;
                const int seat = entry.seat;
                connect(person, &QAbstractButton::clicked, this, [session, seat] {
                    if (session) session->contacts().toggleHiddenSeat(seat);
                });
            }
            // A child added to a parent that is already visible stays hidden until it is shown.
            person->show();
        }
        flow->addWidget(person);
    }
    // A person who left may be the one whose tap is being handled.
    for (LegendPerson* gone : std::as_const(shown)) {
        // Already out of the layout, but still a child of the legend until the event loop deletes
        // it, so it is hidden at once.
        gone->hide();
        gone->deleteLater();
    }
}

}  // namespace velto
