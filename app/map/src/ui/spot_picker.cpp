/*
 * A page for choosing one spot on the map, and the coroutine that opens it and returns the choice.
 * pin_ is the state at the centre: the start spot, a map tap and a picked search result set it,
 * and refreshPin carries it to the confirm button, the help line and the map. A search fills
 * results_, which showResults turns into rows, and a click on a row goes through goTo. Confirming
 * closes the page with chosen(), which pickMapSpot hands to its caller.
 */
#include "map/src/ui/spot_picker.h"

#include "map/src/ui/map_buttons.h"
#include "map/src/ui/velto_map_view.h"
#include "places/src/device_location.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/controls/velto_search_field.h"
#include "ui/src/velto_icons.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr int kResultsMaxHeight = 260;
constexpr int kResultsRadius = 12;
constexpr int kPickerIconSide = 24;
constexpr int kPickerSpinnerSide = 20;
constexpr double kPinSide = 48;

// One found place in the results: a place icon, the name, and the detail in up to two lines.
class ResultRow : public QAbstractButton {
public:
    // The row is a button whose content is made of child labels in a layout, so the button itself
    // paints no text or icon.
    ResultRow(const QString& icon, const QString& name, const QString& detail, QWidget* parent) : QAbstractButton(parent) {
        const Theme& theme = Theme::of(parent);
        setAccessibleName(name);
        setFocusPolicy(Qt::TabFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.l, theme.metrics.spacing.s);
        row->setSpacing(theme.metrics.spacing.l);
        auto* mark = new QLabel(this);
        mark->setPixmap(VeltoIcons::pixmap(icon, kPickerIconSide, theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)));
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* words = new QVBoxLayout();
        words->setSpacing(theme.metrics.spacing.xxs);
        auto* title = new QLabel(name, this);
        title->setWordWrap(true);
        theme.text.bodyLarge.withColour(theme.scheme.onSurface).applyTo(title);
        words->addWidget(title);
        if (!detail.isEmpty()) {
            auto* more = new QLabel(this);
            theme.text.bodyMedium.withColour(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)).applyTo(more);
            more->setWordWrap(true);
            more->setText(detail);
            // Two lines at most; a longer detail ends in an ellipsis.
            const QFontMetrics metrics(more->font());
            more->setMaximumHeight(metrics.lineSpacing() * 2);
            more->setToolTip(detail);
            // The cut is made at a fixed length of 80 average characters and not at the row's
            // width: with 7 pixels a character that is 560 pixels. The tooltip keeps the whole
            // detail.
            more->setText(metrics.elidedText(detail, Qt::ElideRight, metrics.averageCharWidth() * 80));
            words->addWidget(more);
        }
        row->addLayout(words, 1);
        // The labels let the mouse through so that the button under them gets the clicks. The loop
        // has to come after the last label is made, or that label would be missed.
        for (QLabel* label : findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override {
        // Without focus or mouse nothing is painted, and the panel's colour shows through.
        if (!hasFocus() && !underMouse()) return;
        QPainter painter(this);
        QColor hover = Theme::of(this).scheme.onSurface;
        hover.setAlphaF(0.08f);
        painter.fillRect(rect(), hover);
    }
};

}  // namespace

// The title with "Use this spot", which takes the pin once there is one.
VeltoAppBar* SpotPickerPage::titleBar() {
    const Theme& theme = Theme::of(this);
    auto* use = new QToolButton(this);
    use->setText(QStringLiteral("Use this spot"));
    use->setAccessibleName(use->text());
    use->setToolButtonStyle(Qt::ToolButtonTextOnly);
    use->setAutoRaise(true);
    use->setCursor(Qt::PointingHandCursor);
    theme.text.labelLarge.withColour(theme.scheme.primary).applyTo(use);
    connect(use, &QToolButton::clicked, this, [this] {
        // The value has to be a MapSpot, the type pickMapSpot names in its push. The pin is
        // checked here too, although refreshPin disables the button while there is none.
        if (pin_) Navigator::close(this, QVariant::fromValue(chosen()));
    });
    // refreshPin uses use_ without a null check, so the title bar has to be built before its first
    // call.
    use_ = use;
    AppBarParts bar;
    bar.hints = false;
    bar.title = QStringLiteral("Where is this post?");
    bar.actions = {use};
    return new VeltoAppBar(bar, this);
}

// The raised panel under the search field where found places are listed; hidden until a search.
void SpotPickerPage::buildResultsPanel() {
    const Theme& theme = Theme::of(this);
    resultsPanel_ = new QFrame(body());
    resultsPanel_->setObjectName(QStringLiteral("spotResults"));
    // A plain child widget does not fill its background from the palette by itself; without this
    // the surface colour set below would not be painted.
    resultsPanel_->setAutoFillBackground(true);
    QPalette surface = resultsPanel_->palette();
    surface.setColor(QPalette::Window, theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface));
    resultsPanel_->setPalette(surface);
    auto* shadow = new QGraphicsDropShadowEffect(resultsPanel_);
    shadow->setBlurRadius(theme.metrics.spacing.m);
    shadow->setOffset(0, theme.metrics.spacing.xxs);
    shadow->setColor(theme.scheme.shadow.value_or(theme.scheme.onSurface));
    resultsPanel_->setGraphicsEffect(shadow);
    auto* panelLayout = new QVBoxLayout(resultsPanel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(resultsPanel_);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the width of the scroll area, so long names wrap and no sideways scrolling
    // is needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    resultsList_ = new QVBoxLayout(list);
    resultsList_->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    resultsList_->setSpacing(0);
    scroll->setWidget(list);
    panelLayout->addWidget(scroll);
    // The panel grows with its rows up to this height; beyond it the list scrolls.
    resultsPanel_->setMaximumHeight(kResultsMaxHeight);
    resultsPanel_->setFrameShape(QFrame::NoFrame);
    resultsPanel_->setProperty("radius", kResultsRadius);
    resultsPanel_->hide();
}

// The order matters: pin_ is set first because the map settings read it, and refreshPin runs last
// because it needs the button, the help line and the map. A start spot fills both the pin and the
// name.
SpotPickerPage::SpotPickerPage(std::optional<MapSpot> start, QWidget* parent)
    : PageFrame(QStringLiteral("Where is this post?"), parent),
      searchText_(new TextController({}, this)),
      controller_(new MapController(this)) {
    const Theme& theme = Theme::of(this);
    if (start) pin_ = MapPoint(start->latitude, start->longitude);

    setTitleBar(titleBar());
    setFillsHeight(true);

    QVBoxLayout* column = bodyLayout();
    column->setSpacing(theme.metrics.spacing.s);
    column->addWidget(buildSearchRow());

    buildResultsPanel();
    column->addWidget(resultsPanel_);

    auto* nameLabel = new QLabel(QStringLiteral("Name of this place (optional)"), body());
    theme.text.bodySmall.withColour(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)).applyTo(nameLabel);
    column->addWidget(nameLabel);
    name_ = new QLineEdit(body());
    name_->setAccessibleName(nameLabel->text());
    // The limit is set before the start name goes in, so a longer name is cut to 120 characters.
    name_->setMaxLength(nameLimit);
    QPalette field = name_->palette();
    field.setColor(QPalette::Base, theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface));
    field.setColor(QPalette::Text, theme.scheme.onSurface);
    name_->setPalette(field);
    name_->setFont(theme.text.bodyLarge.fontFor(this));
    if (start) name_->setText(start->name);
    column->addWidget(name_);

    help_ = new QLabel(body());
    theme.text.bodySmall.withColour(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)).applyTo(help_);
    column->addWidget(help_);

    MapViewSettings settings;
    settings.center = pin_;
    // With a pin the map opens close to it at zoom 15, without one at zoom 2 on the world. The pin
    // itself is not in these settings; refreshPin adds it at the end of the constructor.
    settings.zoom = pin_ ? pinZoom : worldZoom;
    settings.onTap = [this](MapPoint point) { dropPin(point); };
    settings.showMe = true;
    settings.refit = false;
    settings.lookUp = true;
    settings.controller = controller_;
    settings.refreshTooltip = QStringLiteral("Refresh");
    map_ = new VeltoMapView(settings, body());
    map_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->addWidget(map_, 1);
    refreshPin();
}

// Enter in the field and the arrow button both lead to search. The arrow and the spinner share the
// end of the row, and search shows one of them at a time.
QWidget* SpotPickerPage::buildSearchRow() {
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(body());
    QHBoxLayout* layout = flushRow(row, theme.metrics.spacing.xs);
    auto* field = new VeltoSearchField(searchText_, QStringLiteral("Search an address, city or place"), row);
    // searchField finds the field by this name, so the two strings have to stay the same.
    field->setObjectName(QStringLiteral("spotSearch"));
    connect(field->input(), &QLineEdit::returnPressed, this, &SpotPickerPage::search);
    layout->addWidget(field, 1);
    arrow_ = new QToolButton(row);
    arrow_->setIcon(QIcon(VeltoIcons::pixmap(QStringLiteral("arrow_forward"), kPickerIconSide, theme.scheme.primary)));
    arrow_->setIconSize(QSize(kPickerIconSide, kPickerIconSide));
    arrow_->setAutoRaise(true);
    arrow_->setToolTip(QStringLiteral("Search"));
    arrow_->setAccessibleName(QStringLiteral("Search"));
    arrow_->setCursor(Qt::PointingHandCursor);
    connect(arrow_, &QToolButton::clicked, this, &SpotPickerPage::search);
    layout->addWidget(arrow_);
    spinner_ = veltoBusyDot(kPickerSpinnerSide, theme.scheme.primary, row);
    spinner_->setFixedSize(kPickerSpinnerSide, kPickerSpinnerSide);
    spinner_->hide();
    layout->addWidget(spinner_);
    return row;
}

QLineEdit* SpotPickerPage::searchField() const { return findChild<VeltoSearchField*>(QStringLiteral("spotSearch"))->input(); }

// Without a pin the coordinates stay 0 and 0, which is also a real point, so callers have to check
// pin() first. The confirm button does so before it closes the page.
MapSpot SpotPickerPage::chosen() const {
    MapSpot spot;
    if (pin_) {
        spot.latitude = pin_->x();
        spot.longitude = pin_->y();
    }
    spot.name = name_->text().trimmed();
    return spot;
}

void SpotPickerPage::search() {
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    const QString text = searchText_->text().trimmed();
    // One search runs at a time: another Enter while searching_ is set does nothing, and neither
    // does a text of spaces alone.
    if (text.isEmpty() || searching_) return;
    searching_ = true;
    arrow_->hide();
    spinner_->show();
    // The search is given a place to look near: the pin if there is one, else the middle of the
    // map as it is now, else nothing when the controller has no camera.
    std::optional<MapPoint> near = pin_;
    if (!near) {
        if (const std::optional<MapCamera> camera = controller_->camera()) near = camera->center;
    }
    // The text and the nearby point are copied into the task, so typing or moving the pin during
    // the search does not change what was asked.
    startOwnedTask(this, QStringLiteral("spot search"), [this, text, near]() -> QCoro::Task<> {
        auto finding = guarded(this, PlaceSearch::search(text, near));
        std::vector<FoundPlace> found = co_await finding;
        searching_ = false;
        spinner_->hide();
        arrow_->show();
        results_ = std::move(found);
        showResults();
    });
}

// Rebuilds the list from results_, which has three states: no value hides the panel, an empty list
// shows the notice that nothing was found, and a filled one gives a row for each place.
void SpotPickerPage::showResults() {
    while (QLayoutItem* item = resultsList_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!results_) {
        resultsPanel_->hide();
        return;
    }
    QWidget* list = resultsList_->parentWidget();
    if (results_->empty()) {
        auto* none = new ResultRow(QStringLiteral("search_off"), QStringLiteral("Nothing found. Try other words, or add the city."), {}, list);
        // The notice uses the same row type but is no choice: it has no click handler, takes no
        // focus and keeps the normal cursor.
        none->setFocusPolicy(Qt::NoFocus);
        none->setCursor(Qt::ArrowCursor);
        resultsList_->addWidget(none);
    }
    for (const FoundPlace& place : *results_) {
        auto* row = new ResultRow(QStringLiteral("place"), place.name, place.detail, list);
        // The handler holds its own copy of the place. goTo clears results_ and reads the place
        // afterwards, so a reference into the list would be left dangling.
        connect(row, &QAbstractButton::clicked, this, [this, place] { goTo(place); });
        resultsList_->addWidget(row);
    }
    resultsPanel_->show();
}

// Takes a found place as the pin. Clearing results_ before showResults is what closes the panel.
void SpotPickerPage::goTo(const FoundPlace& place) {
    pin_ = place.point;
    results_.reset();
    showResults();
    // Only a blank name field is filled, so a name the member has typed stays. The found name is
    // cut to the field's limit.
    if (name_->text().trimmed().isEmpty()) name_->setText(place.name.left(nameLimit));
    refreshPin();
    // Comes after refreshPin, whose settings carry zoom 15; this asks the map for the closer zoom
    // 16 on the found place.
    controller_->moveTo(place.point, placeZoom);
}

// A tap moves the pin and leaves the name and any listed results as they are.
void SpotPickerPage::dropPin(MapPoint point) {
    pin_ = point;
    refreshPin();
}

void SpotPickerPage::refreshPin() {
    use_->setEnabled(pin_.has_value());
    help_->setText(pin_ ? QStringLiteral("Pin dropped: tap elsewhere to move it.") : QStringLiteral("Tap the map where it is."));
    if (!map_) return;
    // The map gets a complete new set of settings, so the handler, the controller and the flags
    // are repeated here. A setting changed in the constructor has to be changed here as well, or
    // it is replaced at the first refresh.
    MapViewSettings settings;
    if (pin_) {
        MapPin pin;
        pin.id = QStringLiteral("spot");
        pin.latitude = pin_->x();
        pin.longitude = pin_->y();
        pin.fit = true;
        // The icon stands on the point: the marker reaches as far below the point as above it.
        pin.width = kPinSide;
        // With a side of 48 the marker is 48 wide and 96 high; its middle, 48 down, lies on the
        // point and the icon fills the upper half.
        pin.height = 2 * kPinSide;
        pin.child = [](QWidget* parent) { return spotPinChild(parent); };
        pin.name = QStringLiteral("Pin");
        settings.pins = {pin};
    }
    settings.center = pin_;
    settings.zoom = pin_ ? pinZoom : worldZoom;
    settings.onTap = [this](MapPoint point) { dropPin(point); };
    settings.showMe = true;
    settings.refit = false;
    settings.lookUp = true;
    settings.controller = controller_;
    settings.refreshTooltip = QStringLiteral("Refresh");
    map_->rebuild(std::move(settings));
}

// Returns no spot in three cases: the member leaves without confirming, the context widget is gone
// after the wait, or it has no navigator.
QCoro::Task<std::optional<MapSpot>> pickMapSpot(const QWidget* context, std::optional<MapSpot> spot) {
    // The context may be destroyed while the coroutine waits for a fix, so it is held weakly and
    // checked before use.
    QPointer<const QWidget> shown(context);
    if (!spot) {
        // The fix may come late or never; the page opens without a pin after the wait.
        auto arrived = std::make_shared<Completion<LocationFix>>();
        // The completion is passed as a parameter and not captured: parameters are copied into the
        // coroutine's frame, while captures live in the lambda object, which is gone after this
        // statement. It is shared because the locating task can still be running when the wait
        // below has ended.
        startTask(QStringLiteral("spot picker fix"), [](std::shared_ptr<Completion<LocationFix>> arrived) -> QCoro::Task<> {
            try {
                auto locating = DeviceLocation::current();
                arrived->complete(co_await locating);
            } catch (...) {
                // The error is handed to the waiting side, which treats it like a fix that came
                // too late.
                arrived->fail(std::current_exception());
            }
        }(arrived));
        try {
            auto waiting = arrived->wait(std::chrono::milliseconds(fixWait));
            const LocationFix fix = co_await waiting;
            // A fix gives a start pin without a name, so the name field opens empty.
            spot = MapSpot{fix.latitude, fix.longitude, QString()};
        } catch (...) {
            // No permission, the service off or too slow: no start spot.
        }
    }
    if (!shown) co_return std::nullopt;
    Navigator* navigator = Navigator::of(shown);
    if (!navigator) co_return std::nullopt;
    auto route = PageRoute::of([spot] { return new SpotPickerPage(spot); });
    route->setFullScreenDialog(true);
    // Ends when the page closes, with the MapSpot given to Navigator::close.
    auto picking = navigator->push<MapSpot>(std::move(route));
    co_return co_await picking;
}

}  // namespace velto
