/*
 * Shows the list of reports and keeps it in step with the service. The constructor builds the
 * widgets, draws them once and starts the first load. Loads, from the chips, the buttons, the
 * refresh key or a return from a report, go through load(), which changes loaded_, next_, busy_
 * and error_ and calls redraw() before and after the request. redraw() then derives what is
 * visible from those fields and the kind filter. A tile, clicked or opened by key, leads to
 * open(), which pushes the report's page and waits for it to end.
 */
#include "moderation/src/ui/moderation_page.h"

#include "api_client/src/api_exception.h"
#include "moderation/src/moderation_service.h"
#include "moderation/src/ui/moderation_controls.h"
#include "moderation/src/ui/moderation_report_page.h"
#include "moderation/src/ui/report_tiles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/list_view.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/listed_pictures.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

namespace velto {

namespace {

// Enter and Space open the current tile, as a click does.
class TileList : public ListView {
public:
    // The callback gets the row number, which the page looks up in its tile model.
    TileList(std::function<void(int row)> open, QWidget* parent) : ListView(parent), open_(std::move(open)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool opens = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
        // Without a current tile there is no row to open, so the key goes to ListView like any
        // other.
        if (opens && currentIndex().isValid()) {
            open_(currentIndex().row());
            return;
        }
        ListView::keyPressEvent(event);
    }

private:
    std::function<void(int row)> open_;
};

}  // namespace

ModerationPage::ModerationPage(ModerationService& moderation, QWidget* parent) : QWidget(parent), moderation_(moderation) {
    setObjectName("moderationPage");
    const Theme& theme = Theme::of(this);
    const StyleMetrics& m = theme.metrics;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Made before the other parts, because the builders below put their widgets into its body.
    frame_ = new PageFrame(kTitle, this);
    refresh_ = new BarAction(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { startLoad(); });
    frame_->setTitleBar(new VeltoAppBar({.title = kTitle, .actions = {refresh_}}, frame_));
    frame_->setFillsHeight(true);
    layout->addWidget(frame_);
    // What pulling the list down does on a phone.
    auto* again = new QShortcut(QKeySequence::Refresh, this);
    // The shortcut answers while the focus is on this page or a widget inside it, so it does not
    // fire for other pages in the same window.
    again->setContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, this, [this] { startLoad(); });

    QVBoxLayout* column = frame_->bodyLayout();
    column->setSpacing(m.spacing.s);
    addFilters(column);
    errorCard_ = errorCard();
    column->addWidget(errorCard_);
    spinner_ = new BusySpinner(m.spacing.xxl, 3, theme.scheme.primary, frame_->body());
    spinner_->setAccessibleName(QStringLiteral("Loading reports"));
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    empty_ = new QLabel(frame_->body());
    empty_->setAlignment(Qt::AlignCenter);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(empty_);
    column->addWidget(empty_);

    // The list and the filler below both have stretch 1, but redraw() shows exactly one of them,
    // so whichever is visible gets the spare height.
    column->addWidget(buildList(), 1);
    // Takes the room below while no tile shows, so the cards above keep their own height.
    filler_ = new QWidget(frame_->body());
    filler_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    column->addWidget(filler_, 1);

    column->addWidget(buildOlder(), 0, Qt::AlignHCenter);

    // redraw() touches the widgets made by every builder above, so it has to follow them. It also
    // hides the error card and the filler or list before the first request starts.
    redraw();
    startLoad();
}

// Which reports show: open, closed or all, and of which kind.
void ModerationPage::addFilters(QVBoxLayout* column) {
    // The second text of each pair is the key that ends up in status_ and is sent to the service;
    // the first is just the label.
    statusChips_ = new ChoiceChips({{QStringLiteral("Open"), QStringLiteral("open")},
                                    {QStringLiteral("Closed"), QStringLiteral("closed")},
                                    {QStringLiteral("All"), QStringLiteral("all")}},
                                   status_, frame_->body());
    connect(statusChips_, &ChoiceChips::chosenChanged, this, &ModerationPage::chooseStatus);
    column->addWidget(statusChips_);
    // These keys are compared with ModerationReport::kind in shown(), so posts go by the key
    // "status". The key "all" is no kind but switches the filter off.
    kindChips_ = new ChoiceChips({{QStringLiteral("Everything"), QStringLiteral("all")},
                                  {QStringLiteral("Posts"), QStringLiteral("status")},
                                  {QStringLiteral("Replies"), QStringLiteral("reply")},
                                  {QStringLiteral("Messages"), QStringLiteral("message")},
                                  {QStringLiteral("Members"), QStringLiteral("member")}},
                                 kind_, frame_->body());
    connect(kindChips_, &ChoiceChips::chosenChanged, this, &ModerationPage::chooseKind);
    column->addWidget(kindChips_);
}

QWidget* ModerationPage::buildList() {
    tiles_ = new ReportTilesModel(this);
    // open() takes the report by value, so the task keeps its own copy when a later redraw gives
    // the model a new snapshot.
    list_ = new TileList([this](int row) { startOwnedTask(this, QStringLiteral("moderation"), [this, row] {
        return open(tiles_->at(row));
    }); }, frame_->body());
    list_->setAccessibleName(kTitle);
    list_->setModel(tiles_);
    list_->setItemDelegate(new ReportTileDelegate(*tiles_, list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSpacing(0);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    // Without tracking, the view would receive mouse moves only while a button is held down.
    list_->setMouseTracking(true);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        startOwnedTask(this, QStringLiteral("moderation"), [this, row = index.row()] { return open(tiles_->at(row)); });
    });
    // A change in the pictures needs a repaint, not a new snapshot. The viewport is the receiver
    // because a scroll area paints its content there, and the connection ends when the viewport is
    // destroyed.
    connect(&ListedPictures::instance(), &ListedPictures::changed, list_->viewport(), qOverload<>(&QWidget::update));
    return list_;
}

// Loads the page of reports before the ones shown, with a dot while it does.
QWidget* ModerationPage::buildOlder() {
    const Theme& theme = Theme::of(this);
    const StyleMetrics& m = theme.metrics;
    older_ = new VeltoButton(VeltoButton::Kind::outlined, kOlder, {}, frame_->body());
    // The dot lies inside the button. While a load runs, redraw() blanks the label and shows the
    // dot in its place.
    olderDot_ = veltoBusyDot(m.spacing.l + m.spacing.xxs, theme.scheme.primary, older_);
    auto* olderRow = new QHBoxLayout(older_);
    olderRow->setContentsMargins(0, 0, 0, 0);
    olderRow->addWidget(olderDot_, 0, Qt::AlignCenter);
    connect(older_, &QPushButton::clicked, this, [this] { startLoad(true); });
    return older_;
}

// Built once and then shown or hidden by redraw(), which also fills in errorText_. "Try again"
// loads the first page, also when the load that failed was one for older reports.
QWidget* ModerationPage::errorCard() {
    const Theme& theme = Theme::of(this);
    auto* body = new QWidget;
    QVBoxLayout* column = flushColumn(body, theme.metrics.spacing.s);
    auto* row = new QHBoxLayout;
    row->setSpacing(theme.metrics.spacing.m);
    row->addWidget(new VeltoIcon(QStringLiteral("error_outline"), 24, theme.scheme.error, body), 0, Qt::AlignTop);
    errorText_ = new QLabel(body);
    errorText_->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.scheme.onSurface).applyTo(errorText_);
    row->addWidget(errorText_, 1);
    column->addLayout(row);
    auto* again = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Try again"), QStringLiteral("refresh"), body);
    connect(again, &QPushButton::clicked, this, [this] { startLoad(); });
    column->addWidget(again, 0, Qt::AlignRight);
    const QMargins pad = theme.metrics.padding.card;
    return new VeltoCard(body, pad, QMargins(), frame_->body());
}

// Runs load() as an owned task of this page, for callers such as click handlers that cannot await
// it.
void ModerationPage::startLoad(bool more) {
    startOwnedTask(this, QStringLiteral("moderation"), [this, more] { return load(more); });
}

// Passing more makes sense only while next_ has a value: without one the request is the same as
// for a first page, yet its reports would be appended. redraw() keeps the button for older reports
// hidden in that case.
QCoro::Task<> ModerationPage::load(bool more) {
    // A second call during a load returns at once, so two answers can never mix in loaded_ and
    // next_.
    if (busy_) co_return;
    busy_ = true;
    error_.reset();
    redraw();
    // attempt() turns a failure into a value, so the lines that clear busy_ and redraw run after a
    // failed request too.
    auto reading = attempt(guarded(this, moderation_.reports(status_, more ? next_ : std::nullopt)));
    const Attempt<ModerationReports> page = co_await reading;
    const std::optional<ApiException> refusal = page.failureAs<ApiException>();
    if (page) {
        // Cleared only once the new page is here, so a failed refresh leaves the old tiles in
        // place. With 20 reports loaded, an older page of 20 makes 40, while a refresh replaces
        // them with the newest page.
        if (!more) loaded_.clear();
        loaded_.append(page->reports);
        next_ = page->next;
    } else if (refusal) {
        error_ = refusal->message;
    }
    busy_ = false;
    redraw();
    // A refusal from the service is already on the error card. Other failures are passed on, but
    // last, when the page is no longer busy and has been redrawn.
    if (!page && !refusal) std::rethrow_exception(page.failure());
}

void ModerationPage::chooseStatus(const QString& status) {
    // Set before the load starts, because load() reads status_ when it makes its request. Marking
    // the chip as well keeps the row right when the call comes from code and not from a click.
    status_ = status;
    statusChips_->setChosen(status);
    startLoad();
}

// Needs no request: the reports of the other kinds stay in loaded_, and shown() picks again from
// them.
void ModerationPage::chooseKind(const QString& kind) {
    kind_ = kind;
    kindChips_->setChosen(kind);
    redraw();
}

// Returns copies in loaded order. If posts, replies and posts again are loaded, the key "status"
// gives both groups of posts and skips the replies between them.
std::vector<ModerationReport> ModerationPage::shown() const {
    std::vector<ModerationReport> reports;
    reports.reserve(size_t(loaded_.size()));
    for (const ModerationReport& report : loaded_)
        if (kind_ == QLatin1String("all") || report.kind == kind_) reports.push_back(report);
    return reports;
}

// isHidden() asks about the label's own state. isVisible() would also be false while the page
// itself is not on screen.
QString ModerationPage::emptyText() const { return empty_->isHidden() ? QString() : empty_->text(); }

// The one place that turns the page's state into what is visible. It can be called at any time
// after construction, and must be called after a change to loaded_, next_, busy_, error_ or kind_.
void ModerationPage::redraw() {
    std::vector<ModerationReport> reports = shown();
    const bool nothingShown = reports.empty();
    tiles_->setSnapshot(std::move(reports));
    refresh_->setEnabled(!busy_);
    errorCard_->setVisible(error_.has_value());
    if (error_) errorText_->setText(*error_);
    // The spinner goes by loaded_, the empty text by what passes the kind filter. With 20 posts
    // loaded and "Messages" chosen, nothing is shown: the text appears when idle, and the spinner
    // stays off even during a refresh.
    spinner_->setVisible(busy_ && loaded_.isEmpty());
    const bool empty = !busy_ && !error_ && nothingShown;
    empty_->setText(status_ == QLatin1String("open") ? QStringLiteral("No open reports.") : QStringLiteral("No reports."));
    empty_->setVisible(empty);
    list_->setVisible(!nothingShown);
    filler_->setVisible(nothingShown);
    older_->setVisible(next_.has_value());
    older_->setEnabled(!busy_);
    older_->setText(busy_ ? QString() : kOlder);
    older_->setAccessibleDescription(busy_ ? QStringLiteral("Loading older reports") : QString());
    olderDot_->setVisible(busy_);
}

QCoro::Task<> ModerationPage::open(ModerationReport report) {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return;
    // Shared between this coroutine and the report page, so the answer can still be read here
    // after that page is gone.
    auto changed = std::make_shared<bool>(false);
    ModerationService& moderation = moderation_;
    auto opening = guarded(this, navigator->push(PageRoute::of([&moderation, report, changed] {
        return new ModerationReportPage(moderation, report, changed);
    })));
    co_await opening;
    // Nothing was done to the report, so the list keeps its tiles and any older pages already
    // loaded.
    if (!*changed) co_return;
    auto reloading = load();
    co_await reloading;
}

}  // namespace velto
