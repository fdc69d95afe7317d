/*
 * Keeps one process-wide list of status pills and a set of ids being switched off, and turns them
 * into chips and a badge. Every change to either that views should follow goes through raise(),
 * which steps the shared counter that chip sources and badges are connected to. Views then look
 * the pills up again instead of holding on to them. turnOff() marks an id busy, awaits the pill's
 * own work and clears the mark whether that succeeded or failed.
 */
#include "ui/src/bars/velto_status_pills.h"

#include "toolkit/src/navigator.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/friendly_error.h"
#include "ui/src/nav_history.h"
#include "ui/src/velto_icons.h"
#include <QPainter>
#include <QSet>
#include <cmath>

namespace velto {

namespace {

constexpr double badgeSide = 14;
constexpr double badgeReach = 2;  // beyond the picture's corner

std::vector<VeltoStatusPill>& pills() {
    static std::vector<VeltoStatusPill> registered;
    return registered;
}

QSet<QString>& busy() {
    static QSet<QString> ids;
    return ids;
}

// The pointer leads into the vector, so an add() may invalidate it; don't hold it across a
// co_await.
const VeltoStatusPill* find(const QString& id) {
    for (const VeltoStatusPill& pill : pills())
        if (pill.id == id) return &pill;
    return nullptr;
}

// The number has no meaning of its own; it only has to differ from the last one.
void raise() { VeltoStatusPills::changes().setValue(VeltoStatusPills::changes().value() + 1); }

PinnedChip chipOf(const VeltoStatusPill& pill, QWidget* context) {
    const QString label = pill.label ? pill.label(context) : QString();
    PinnedChip chip{.icon = pill.icon,
                    .label = label,
                    .semanticsLabel = pill.openSetting ? label + ". Open its setting" : label,
                    .colour = pill.colour,
                    .ink = VeltoStatusPills::isDark(pill.colour) ? QColor(Qt::white) : QColor(Qt::black),
                    .sideLabel = pill.turnOffLabel,
                    .busy = VeltoStatusPills::isBusy(pill.id)};
    if (pill.openSetting) {
        auto open = pill.openSetting;
        chip.onTap = [open] {
            if (Navigator* root = NavHistory::navigator()) open(root);
        };
    }
    // The context may be destroyed between building the chip and the press; the QPointer is then
    // null instead of dangling.
    QPointer<QWidget> where = context;
    const QString id = pill.id;
    chip.sideAction = [where, id] { startTask("status pill", VeltoStatusPills::turnOff(where, id)); };
    return chip;
}

}  // namespace

void VeltoStatusPills::add(VeltoStatusPill pill) {
    for (VeltoStatusPill& held : pills()) {
        if (held.id != pill.id) continue;
        // Assigning in place keeps the pill's position, and so the order of the chips.
        held = std::move(pill);
        raise();
        return;
    }
    pills().push_back(std::move(pill));
    raise();
}

bool VeltoStatusPills::has(const QString& id) { return find(id) != nullptr; }

std::vector<VeltoStatusPill> VeltoStatusPills::on() {
    std::vector<VeltoStatusPill> lit;
    for (const VeltoStatusPill& pill : pills())
        if (pill.isOn && pill.isOn()) lit.push_back(pill);
    return lit;
}

// Never deleted, so it is still valid for anything that uses it during shutdown.
ValueNotifier<int>& VeltoStatusPills::changes() {
    static auto* counter = new ValueNotifier<int>(0);
    return *counter;
}

Listenable* VeltoStatusPills::listenable(QObject* owner) {
    auto* merged = new Listenable(owner);
    QObject::connect(&changes(), &Listenable::changed, merged, &Listenable::changed);
    for (const VeltoStatusPill& pill : pills())
        if (pill.listenable) QObject::connect(pill.listenable, &Listenable::changed, merged, &Listenable::changed);
    return merged;
}

std::vector<PinnedChipSource> VeltoStatusPills::sources(QObject* owner) {
    std::vector<PinnedChipSource> list;
    for (const VeltoStatusPill& pill : pills()) {
        auto* merged = new Listenable(owner);
        QObject::connect(&changes(), &Listenable::changed, merged, &Listenable::changed);
        if (pill.listenable) QObject::connect(pill.listenable, &Listenable::changed, merged, &Listenable::changed);
        const QString id = pill.id;
        // Captures the id and not the pill, so a replaced pill is shown in its new form and one no
        // longer registered gives no chip.
        list.push_back({merged, [id](QWidget* context) -> std::optional<PinnedChip> {
                            const VeltoStatusPill* held = find(id);
                            if (!held || !held->isOn || !held->isOn()) return std::nullopt;
                            return chipOf(*held, context);
                        }});
    }
    return list;
}

bool VeltoStatusPills::isBusy(const QString& id) { return busy().contains(id); }

// The id is taken by value because the coroutine uses it again after suspending, when a caller's
// string may be gone.
QCoro::Task<> VeltoStatusPills::turnOff(QWidget* context, QString id) {
    const VeltoStatusPill* held = find(id);
    if (!held || !held->turnOff || busy().contains(id)) co_return;
    // A copy, since the pill may be replaced during the await, and a coroutine lambda reads its
    // captures from the function object, which must live until the work ends.
    auto work = held->turnOff;
    busy().insert(id);
    raise();
    // The root's overlay outlives the chip, which goes as soon as the pill is off.
    QWidget* where = NavHistory::navigator() ? static_cast<QWidget*>(NavHistory::navigator()) : context;
    StillShown shown(where);
    // The exception is kept rather than handled in the catch, so success and failure share the
    // clean-up below. Calling work() inside the try also catches what it throws before its first
    // suspension.
    std::exception_ptr failure;
    try {
        QCoro::Task<> turning = work(where);
        co_await std::move(turning);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && shown) NotificationBar::show(where, "Couldn't turn it off. " + friendlyError(failure));
    busy().remove(id);
    raise();
}

// Relative luminance decides, and alpha is ignored. Pure red has 0.2126, and 0.2626 squared is
// about 0.069, so it is dark; pure green has 0.7152, which gives about 0.586, so it is light.
bool VeltoStatusPills::isDark(const QColor& colour) {
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const double luminance =
        0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    return (luminance + 0.05) * (luminance + 0.05) <= 0.15;
}

VeltoStatusPills::Scope::Scope() : saved_(std::move(pills())) {
    pills().clear();
    busy().clear();
}

// Pills added during the scope are dropped; busy marks are cleared, not restored.
VeltoStatusPills::Scope::~Scope() {
    pills() = std::move(saved_);
    busy().clear();
    raise();
}

VeltoStatusBadge::VeltoStatusBadge(QWidget* picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    picture_->setParent(this);
    picture_->move(0, 0);
    setFixedSize(sizeHint());
    // The merged listenable belongs to this widget, so the connections end with it.
    connect(VeltoStatusPills::listenable(this), &Listenable::changed, this, &VeltoStatusBadge::redraw);
    redraw();
}

QSize VeltoStatusBadge::sizeHint() const {
    // A 40 by 40 picture makes the widget 42 by 42, leaving room for the badge's reach.
    return picture_->sizeHint().expandedTo(picture_->size()) + QSize(int(badgeReach), int(badgeReach));
}

// The first lit pill with onBadge gives colour and icon, but the accessible name joins the labels
// of all such pills.
void VeltoStatusBadge::redraw() {
    badge_.reset();
    QStringList labels;
    for (const VeltoStatusPill& pill : VeltoStatusPills::on()) {
        if (!pill.onBadge) continue;
        if (!badge_) badge_ = pill;
        labels << (pill.label ? pill.label(this) : QString());
    }
    setAccessibleName(labels.join(". "));
    update();
}

void VeltoStatusBadge::paintEvent(QPaintEvent*) {
    if (!badge_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect pic = picture_->geometry();
    // QRect::right() is the last pixel inside, hence the + 1. For a 40-wide picture at 0 the
    // circle starts at 39 + 1 + 2 - 14 = 28 and ends at 42.
    const QRectF circle(pic.right() + 1 + badgeReach - badgeSide, pic.bottom() + 1 + badgeReach - badgeSide, badgeSide,
                        badgeSide);
    p.setBrush(badge_->colour);
    p.setPen(QPen(Theme::of(this).scheme.surface, 1.5));
    p.drawEllipse(circle);
    const QColor ink = VeltoStatusPills::isDark(badge_->colour) ? QColor(Qt::white) : QColor(Qt::black);
    VeltoIcons::paint(p, QRectF(circle.center() - QPointF(4.5, 4.5), QSizeF(9, 9)), badge_->icon, ink);
}

}  // namespace velto
