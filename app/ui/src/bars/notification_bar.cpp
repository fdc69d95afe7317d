/*
 * Shows one banner at a time as an overlay entry and keeps what is up in a single process-wide
 * state. show() resolves the colours, removes the previous entry and inserts a new one, whose
 * builder lays out the text, countdown and buttons. The countdown and the buttons all end in
 * close() for their own entry, while hide() and showing() find the banner by its text. A small
 * record of the last logged text sits in the same state and outlasts the banner.
 */
#include "ui/src/bars/notification_bar.h"
#include "toolkit/src/overlay.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/bars/banner_countdown.h"
#include "ui/src/controls/pop_button.h"
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// entry and text describe the banner that is up and are cleared together by close() and hide().
// The two lastLogged fields are left alone then, so the repeat rule in log() also works across
// banners.
struct BannerState {
    std::shared_ptr<OverlayEntry> entry;
    std::optional<QString> text;
    QString lastLoggedText;
    Timestamp lastLoggedTime;
};
BannerState& state() {
    static BannerState s;
    return s;
}

struct BannerColours {
    QColor background, text, action;
};

// The strip itself: its surface colour under the rows. A screen reader meets it as an alert
// named by the banner's text, announced when it appears.
class BannerView : public QWidget {
public:
    BannerView(QColor background, QString text) : background_(background), text_(std::move(text)) {}
    const QString& text() const { return text_; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), background_); }
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // Qt has already told of the widget being shown; the alert event is what Windows'
        // screen readers speak at once.
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }

private:
    QColor background_;
    QString text_;
};

class BannerAccessible : public QAccessibleWidget {
public:
    explicit BannerAccessible(BannerView* view) : QAccessibleWidget(view, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return static_cast<const BannerView*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// BannerView has no Q_OBJECT, so the class name passed in is that of its base and cannot pick it
// out; the cast does. Null leaves other objects to Qt's remaining factories.
QAccessibleInterface* bannerFactory(const QString&, QObject* object) {
    auto* view = dynamic_cast<BannerView*>(object);
    return view ? new BannerAccessible(view) : nullptr;
}

QPushButton* textButton(const QString& label, QColor colour, std::function<void()> onPressed) {
    auto* button = new QPushButton(label);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Only the top and left paddings are used, as the vertical and horizontal values of the style
    // sheet.
    const QMargins padding = Theme::app().metrics.padding.textButton;
    button->setStyleSheet(QString("QPushButton { color: %1; border: none; padding: %2px %3px; font-weight: 600; }")
                              .arg(colour.name(QColor::HexArgb)).arg(padding.top()).arg(padding.left()));
    QObject::connect(button, &QPushButton::clicked, button, std::move(onPressed));
    return button;
}

QWidget* buildBanner(QWidget* host, const QString& text, const BannerOptions& o, const BannerColours& c,
                     std::function<void()> close) {
    // A function static runs its initialiser once, so the factory is installed with the first
    // banner and not again for later ones.
    static const bool announced = [] {
        QAccessible::installFactory(bannerFactory);
        return true;
    }();
    (void)announced;
    auto* view = new BannerView(c.background, text);
    auto* column = new QVBoxLayout(view);
    const StyleMetrics& metrics = Theme::of(host).metrics;
    column->setContentsMargins(metrics.padding.banner);
    column->setSpacing(metrics.spacing.xs);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel;
    label->setObjectName("bannerText");
    label->setWordWrap(true);
    // content is read as markup, so its maker must escape any literal text in it. The plain text
    // is shown as it stands, and it also remains the accessible name and the measure of the
    // countdown when content is given.
    if (o.content) {
        label->setTextFormat(Qt::RichText);
        label->setText(*o.content);
    } else {
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    }
    Theme::of(host).text.bodyMedium.withColour(c.text).applyTo(label);
    row->addWidget(label, 1);
    // The countdown gets the bare close, so running out does not call onDismissed; only the
    // Dismiss button does.
    if (!o.sticky && o.dismissible) {
        row->addWidget(new BannerCountdown(NotificationBar::timeFor(text), c.text, close));
    }
    if (o.dismissible) {
        auto onDismissed = o.onDismissed;
        row->addWidget(textButton("Dismiss", c.text, [close, onDismissed] {
            // The banner is closed before the callback here and in the action buttons, so a
            // callback that shows another banner starts from a cleared state.
            close();
            if (onDismissed) onDismissed();
        }));
    }
    if (o.action) {
        auto action = *o.action;
        row->addWidget(new PopButton(action.label, [close, action] {
            close();
            if (action.onPressed) action.onPressed();
        }, {.small = true}, host));
    }
    column->addLayout(row);
    if (!o.actions.empty()) {
        auto* more = new FlowLayout(nullptr, 8, 4);
        more->setAlignEnd(true);
        for (const BannerAction& action : o.actions) {
            more->addWidget(textButton(action.label, c.action, [close, action] {
                close();
                if (action.onPressed) action.onPressed();
            }));
        }
        column->addLayout(more);
    }
    return view;
}

}  // namespace

// Without an overlay nothing is shown or logged. A text that is already up returns early if the
// new call brings no buttons or content, so the banner on screen keeps its own options and its
// countdown is not restarted.
void NotificationBar::show(const QWidget* context, const QString& text, BannerOptions o) {
    Overlay* overlay = Overlay::of(context);
    if (!overlay) return;
    BannerState& s = state();
    bool plainRepeat = !o.action && o.actions.empty() && !o.content;
    if (plainRepeat && s.text == text && s.entry && s.entry->isMounted()) return;

    const ColorScheme& scheme = Theme::of(context ? context : overlay->host()).scheme;
    BannerColours colours{scheme.inverseSurface.value_or(scheme.onSurface),
                          scheme.onInverseSurface.value_or(scheme.surface),
                          scheme.inversePrimary.value_or(scheme.onPrimary)};
    log(text);
    if (s.entry) s.entry->remove();
    s.entry.reset();

    // The close callback must know the entry, but the entry is built from a builder that holds the
    // callback. The holder is filled in once the entry exists. It is weak because a shared pointer
    // would make the entry own itself through its builder and never be freed.
    auto holder = std::make_shared<std::weak_ptr<OverlayEntry>>();
    auto closeThis = [holder] {
        if (auto entry = holder->lock()) close(entry);
    };
    auto entry = std::make_shared<OverlayEntry>(
        [=](QWidget* host) { return buildBanner(host, text, o, colours, closeThis); },
        [](const QRect& area, QWidget* widget) {
            int top = ScreenSettings::of(widget).insets.top();
            // A wrapping text needs more height on a narrow window, so the height is asked for the
            // real width where the widget supports that.
            int height = widget->hasHeightForWidth() ? widget->heightForWidth(area.width()) : widget->sizeHint().height();
            return QRect(area.left(), area.top() + top, area.width(), height);
        });
    // A banner that stays until it is taken away would cover the app bar and Back of every page
    // under it, so the pages make room for it.
    if (o.sticky || !o.dismissible) entry->holdTopBand();
    *holder = entry;
    // The state is set before the insert, so it already names this entry when the overlay takes
    // it.
    s.entry = entry;
    s.text = text;
    overlay->insert(entry);
}

void NotificationBar::close(const std::shared_ptr<OverlayEntry>& entry) {
    if (entry->isMounted()) entry->remove();
    BannerState& s = state();
    // Only the current entry clears the state. A late close from a banner that has since been
    // replaced must not wipe the text and entry of its successor.
    if (s.entry == entry) {
        s.entry.reset();
        s.text.reset();
    }
}

bool NotificationBar::showing(const QString& text) {
    return state().text == text && state().entry && state().entry->isMounted();
}

void NotificationBar::hide(const QString& text) {
    BannerState& s = state();
    // A caller can take down only its own message: if another text has replaced it, that banner
    // stays up.
    if (s.text != text) return;
    if (s.entry && s.entry->isMounted()) s.entry->remove();
    s.entry.reset();
    s.text.reset();
}

void NotificationBar::hint(const QWidget* context) {
    const QString rest =
        ": Add a list, a spreadsheet or a scanned document to sign at any time from the \u26A1 button at the top.";
    // The content is rich text for the bold word, so the rest is escaped. The plain version serves
    // the screen reader and the timing.
    show(context, "Hint" + rest, {.content = "<b>Hint</b>" + rest.toHtmlEscaped()});
}

// 100 ms for each character, held between 1 and 4 seconds: "Saved" gives 500 and is raised to
// 1000, 25 characters give 2500, and 40 or more give 4000.
int NotificationBar::timeFor(const QString& text) { return qBound(1000, int(text.size()) * 100, 4000); }

void NotificationBar::log(const QString& text) {
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    BannerState& s = state();
    // Read once per call: the record only needs the 2-second rule.
    Timestamp now = Clock::nowUtc();
    // Only the last recorded text is compared, so A, B, A in quick succession gives three records.
    // A skipped repeat does not move the time: after a record at 0 s, one at 1.5 s is dropped and
    // one at 2.1 s is recorded.
    if (trimmed == s.lastLoggedText && now.micros() - s.lastLoggedTime.micros() < 2000000) return;
    s.lastLoggedText = trimmed;
    s.lastLoggedTime = now;
}

QString NotificationBar::lastLoggedText() { return state().lastLoggedText; }

QWidget* NotificationBar::currentWidget() {
    return state().entry && state().entry->isMounted() ? state().entry->widget() : nullptr;
}

}  // namespace velto
