/*
 * Builds the two kinds of contact row from values handed over once, in the constructor; a row has
 * no way to update itself, so whoever shows it makes a new one when something changes. A mutual
 * contact's row gets its actions as functions and leaves out the control for each one that is
 * empty. An own contact's row starts the share flow itself, as a task owned by the row.
 */
#include "session_share/src/ui/mutual_contact_tiles.h"

#include "device/src/phone_normalizer.h"
#include "session_share/src/services/session/session_controller.h"
#include "session_share/src/ui/participant_colors.h"
#include "session_share/src/ui/session_widgets.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_name_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The tiles' work runs under the section's name.
const QString tileArea = QStringLiteral("contacts section");
constexpr int holderDot = 10;
constexpr int shareIconSide = 16;

// Labels and holders point into the peer list by position. A position outside it gives an empty
// name and seat 0, so a row can still be drawn when the two don't agree.
PeerSummary peerAt(const QList<PeerSummary>& peers, int position) {
    if (position >= 0 && position < peers.size()) return peers[position];
    return PeerSummary{.name = QString(), .seat = 0};
}

QStringList shownNumbers(const QStringList& numbers) {
    QStringList shown;
    for (const QString& number : numbers) shown.append(displayPhone(number));
    return shown;
}

}  // namespace

// With peers Ann and Bo and a contact held at positions 0 and 1, the names are You, Ann, Bo and
// the result is "You, Ann and Bo". This device comes first and is not among the positions.
QString MutualContactTile::holderWords(const MutualContact& contact, const QList<PeerSummary>& peers) {
    QStringList names{QStringLiteral("You")};
    for (int position : contact.peers) names.append(peerAt(peers, position).name);
    return peopleNames(names);
}

MutualContactTile::MutualContactTile(Parts parts, QWidget* parent) : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    const Spacing& gap = theme.metrics.spacing;
    const MutualContact& contact = parts.contact;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, gap.xs, 0, gap.xs);
    row->setSpacing(gap.s);
    // No value means no box at all, while false means an empty box. The dereference below relies
    // on this check.
    if (parts.ticked) {
        tick_ = new QCheckBox(this);
        // The state is set before onTick is connected, so drawing a ticked row does not report a
        // tick the member never made.
        tick_->setChecked(*parts.ticked);
        tick_->setAccessibleName(QStringLiteral("Reveal ") + contact.entry.name);
        if (parts.onTick) connect(tick_, &QCheckBox::toggled, this, [onTick = parts.onTick](bool on) { onTick(on); });
        row->addWidget(tick_, 0, Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new VeltoNameText(contact.entry.name, ParticipantColors::seat(parts.mySeat, parent),
                                       theme.text.bodyLarge.withWeight(700), this));
    // Each label is what one peer calls this contact, drawn in that peer's seat colour so the
    // names can be told apart.
    for (const PeerLabel& label : contact.labels) {
        const PeerSummary peer = peerAt(parts.peers, label.peer);
        texts->addWidget(new VeltoNameText(label.label, ParticipantColors::seat(peer.seat, parent), theme.text.bodySmall,
                                           this));
    }
    const QString numbers = shownNumbers(contact.numbers).join(QStringLiteral(" · "));
    if (!numbers.isEmpty())
        texts->addWidget(new VeltoNameText(numbers, theme.mutedText(), theme.text.bodyMedium, this));
    row->addLayout(texts, 1);
    if (parts.dots && !contact.peers.isEmpty()) {
        auto* dots = new QHBoxLayout;
        dots->setSpacing(gap.xxs);
        dots->addWidget(new SeatDot(ParticipantColors::seat(parts.mySeat, parent), QStringLiteral("You"), holderDot, this));
        for (int position : contact.peers) {
            const PeerSummary peer = peerAt(parts.peers, position);
            dots->addWidget(new SeatDot(ParticipantColors::seat(peer.seat, parent), peer.name, holderDot, this));
        }
        row->addLayout(dots);
    }
    if (parts.ask) {
        QToolButton* ask = rowIconButton(QStringLiteral("help_outline"), QStringLiteral("Ask someone about them"),
                                         Theme::of(this).mutedText(), this);
        // The action is copied into the connection, because parts is gone when the constructor
        // returns.
        connect(ask, &QToolButton::clicked, this, [run = parts.ask] { run(); });
        row->addWidget(ask);
    }
    if (parts.share) {
        QToolButton* share =
            rowIconButton(QStringLiteral("share"), QStringLiteral("Share with someone who does not have them"),
                          Theme::of(this).mutedText(), this);
        connect(share, &QToolButton::clicked, this, [run = parts.share] { run(); });
        row->addWidget(share);
    }
    setAccessibleName(contact.entry.name);
    QStringList description;
    if (!numbers.isEmpty()) description.append(numbers);
    // The dots tell the holders by colour and place; the same fact goes into the description as
    // words, also when the dots are left out.
    description.append(holderWords(contact, parts.peers));
    setAccessibleDescription(description.join(QStringLiteral(" · ")));
}

YourContactTile::YourContactTile(ContactEntry entry, SessionController* controller, QSet<QString> holders,
                                 QWidget* parent)
    : QWidget(parent) {
    const Theme& theme = Theme::of(parent);
    QHBoxLayout* row = flushRow(this, theme.metrics.spacing.s);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(new VeltoNameText(entry.name, theme.scheme.onSurface, theme.text.bodyMedium, this));
    // A contact without numbers gets an empty string here, which leaves out the number line and
    // leaves the description empty.
    const QString number = entry.numbers.isEmpty() ? QString() : displayPhone(entry.numbers.first());
    if (!number.isEmpty()) texts->addWidget(new VeltoNameText(number, theme.mutedText(), theme.text.bodySmall, this));
    row->addLayout(texts, 1);
    QPushButton* share =
        flatTextButton(QStringLiteral("Share with"), QStringLiteral("share"), theme.scheme.primary, shareIconSide, this);
    share->setAccessibleName(QStringLiteral("Share ") + entry.name + QStringLiteral(" with"));
    // A plain pointer would dangle if the session ended while the row is still on screen; this one
    // turns null, and the click then does nothing.
    QPointer<SessionController> session(controller);
    connect(share, &QPushButton::clicked, this, [this, session, entry, holders] {
        if (!session) return;
        // The holders were worked out when the row was drawn, so the flow gets them as they stood
        // then, not as they are at the click.
        startOwnedTask(this, tileArea, [this, session, entry, holders] {
            return shareContactFlow(this, session.data(), entry, holders);
        });
    });
    row->addWidget(share);
    setAccessibleName(entry.name);
    setAccessibleDescription(number);
}

}  // namespace velto
