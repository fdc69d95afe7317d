#include "find_device/src/ui/find_device_views.h"

#include "find_device/src/ui/find_colours.h"
#include "find_device/src/ui/find_device_words.h"
#include "find_device/src/ui/find_panel.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/still_shown.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kPinIconSide = 40;
constexpr double kPinSize = 150;
constexpr double kPinLabelRadius = 10;
constexpr int kBannerIcon = 20;

// What a device's pin shows: a dark label with the title (big map only) and the time, over a
// location pin, red while the time is at most an hour old.
class DevicePinView : public QWidget {
public:
    DevicePinView(std::optional<QString> title, QString time, bool fresh, QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(this);
        const Theme& theme = Theme::of(parent);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addStretch(1);
        label_ = new QWidget(this);
        auto* lines = new QVBoxLayout(label_);
        lines->setContentsMargins(theme.metrics.spacing.s, theme.metrics.spacing.xs, theme.metrics.spacing.s, theme.metrics.spacing.xs);
        lines->setSpacing(0);
        const TextStyle ink = theme.text.labelSmall.withSize(11).withColour(find_colours::pinInk);
        const auto line = [&](const QString& text, bool bold) {
            auto* words = new QLabel(label_);
            (bold ? ink.withWeight(700) : ink).applyTo(words);
            words->setText(QFontMetrics(words->font()).elidedText(text, Qt::ElideRight, int(kPinSize) - theme.metrics.spacing.l));
            lines->addWidget(words, 0, Qt::AlignHCenter);
        };
        if (title) line(*title, true);
        line(time, false);
        column->addWidget(label_, 0, Qt::AlignHCenter);
        auto* pin = new QLabel(this);
        pin->setPixmap(VeltoIcons::pixmap(QStringLiteral("location_on"), kPinIconSide, fresh ? find_colours::pinFresh : find_colours::pinOld));
        column->addWidget(pin, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(label_->geometry()), kPinLabelRadius, kPinLabelRadius);
        painter.fillPath(box, find_colours::pinLabel);
    }

private:
    QWidget* label_;
};

}  // namespace

DeviceRow::DeviceRow(bool ticked, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), ticked_(ticked), onTap_(std::move(onTap)) {}

void DeviceRow::mouseReleaseEvent(QMouseEvent* event) {
    if (onTap_ && rect().contains(event->position().toPoint())) onTap_();
}

void DeviceRow::paintEvent(QPaintEvent*) {
    if (!ticked_) return;
    QColor fill = Theme::of(this).scheme.primaryContainer.value_or(Theme::of(this).scheme.primary);
    fill.setAlphaF(0.5f);
    QPainter(this).fillRect(rect(), fill);
}

MapPin devicePin(const FoundDevice& device, bool withTitle, Timestamp now) {
    MapPin pin;
    pin.id = QStringLiteral("device-%1").arg(device.deviceId);
    pin.latitude = device.location->latitude;
    pin.longitude = device.location->longitude;
    pin.size = kPinSize;
    pin.fit = true;
    pin.name = device.title();
    const std::optional<Timestamp> at = find_words::pinTime(device);
    const QString time = at ? find_words::dateTime(*at, now) : QStringLiteral("Time unknown");
    const bool fresh = find_words::pinFresh(at, now);
    const std::optional<QString> title = withTitle ? std::optional<QString>(device.title()) : std::nullopt;
    pin.child = [title, time, fresh](QWidget* parent) -> QWidget* { return new DevicePinView(title, time, fresh, parent); };
    return pin;
}

QWidget* sessionBanner(LocateZavevid& locate, const LocateRequest& session, QWidget* page, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* inside = new QWidget(parent);
    flushColumn(inside, theme.metrics.spacing.xs);
    auto* head = new QHBoxLayout();
    head->setSpacing(theme.metrics.spacing.s);
    auto* mark = new QLabel(inside);
    mark->setPixmap(VeltoIcons::pixmap(QStringLiteral("timer"), kBannerIcon, find_colours::amberMark));
    head->addWidget(mark, 0, Qt::AlignTop);
    const Timestamp now = Clock::nowUtc();
    head->addWidget(wrappedWords(find_words::sessionTitle(session, now), theme.text.bodyMedium.withWeight(700).withColour(find_colours::panelInk), inside), 1);
    static_cast<QVBoxLayout*>(inside->layout())->addLayout(head);
    inside->layout()->addWidget(wrappedWords(find_words::sessionText(session), theme.text.bodyMedium.withColour(find_colours::panelMutedInk), inside));
    auto* end = new QPushButton(QStringLiteral("End now"), inside);
    inkButton(end, find_colours::amberMark);
    const qint64 sessionId = session.id;
    QObject::connect(end, &QPushButton::clicked, page, [page, &locate, sessionId] {
        startOwnedTask(page, QStringLiteral("end locate"), [page, &locate, sessionId]() -> QCoro::Task<> {
            StillShown shown(page);
            auto ending = attempt([&] { return guarded(page, locate.end(sessionId)); });
            if (!co_await ending) co_return;
            if (shown) Navigator::close(page);
        });
    });
    static_cast<QVBoxLayout*>(inside->layout())->addWidget(end, 0, Qt::AlignLeft);
    auto* box = new FindPanel(find_colours::amberBox, std::nullopt, theme.metrics.radius.large, parent);
    auto* frame = new QVBoxLayout(box);
    frame->setContentsMargins(0, 0, 0, 0);
    inside->setParent(box);
    frame->addWidget(inside);
    return box;
}

}  // namespace velto
