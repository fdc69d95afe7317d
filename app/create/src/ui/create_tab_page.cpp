/*
 * Fills the Create tab with a start card and, under it, a fold card listing the drafts of the
 * local store and of the account together, newest first. A change signal from either side rebuilds
 * the whole drafts card, so tiles are never updated in place and actions need not refresh the list
 * themselves. Taps go through `run`, which starts a coroutine owned by the page, and waits on
 * dialogs, the store and the cloud are wrapped in `guarded`, so work does not carry on with a page
 * that has closed. The cloud engine reaches the page the other way, through a host object
 * registered in the constructor and taken back in the destructor.
 */
#include "create/src/ui/create_tab_page.h"

#include "create/src/create_cloud.h"
#include "create/src/create_drafts.h"
#include "create/src/create_helpers.h"
#include "create/src/ui/create_cloud_dialogs.h"
#include "create/src/ui/create_cloud_line.h"
#include "create/src/ui/create_hooks.h"
#include "create/src/ui/create_studio_page.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/widget_timer.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QEasingCurve>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <variant>

namespace velto {

namespace {

// Shared by the plain boxes here and the pictures asked from the thumbnail hook, so rows line up
// whichever cover a draft has.
constexpr int thumbSize = 56;
constexpr int thumbCorners = 8;
constexpr int draftsScrollMs = 300;
// At 16 ms a tick, the 300 ms scroll takes about 19 steps. Progress is read from the clock, so
// late ticks make the motion coarser, not longer.
constexpr int frameMs = 16;

QString sparkle() { return QStringLiteral("auto_awesome"); }
QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// Wrapping lets a long sentence grow in height instead of setting a wide minimum width for the
// page.
QLabel* smallText(const QString& text, QColor colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    Theme::of(parent).text.bodySmall.withColour(colour).applyTo(label);
    return label;
}

// A rounded box of one colour with a centred child: the cover of a draft without a picture.
class PlainThumb : public QWidget {
public:
    PlainThumb(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill) { setFixedSize(thumbSize, thumbSize); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen would stroke an outline along the widget's edge, where half of it is cut off.
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill_);
        painter.drawRoundedRect(rect(), thumbCorners, thumbCorners);
    }

private:
    QColor fill_;
};

// The highest container colour is optional in a scheme; the plain surface stands in when it is not
// set.
QColor highestSurface(const Theme& theme) { return theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface); }

// Gives `box` its layout, so it is called once per box: Qt does not install a second layout on a
// widget that has one. `inside` ends up as a child of `box`, which is returned so that callers can
// hand it straight on.
QWidget* boxWith(QWidget* inside, PlainThumb* box) {
    auto* layout = new QVBoxLayout(box);
    const int inset = Theme::of(box).metrics.spacing.xs;
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->addWidget(inside, 0, Qt::AlignCenter);
    return box;
}

// A tile's texts: the name in bold on one line (with "Posted" after it once posted), the first
// subtitle line and the account line under them. The row's own title stays empty: a long name
// is cut here rather than widening the page.
QWidget* tileTexts(const QString& name, bool posted, const QString& first, const CreateCloudState& state, QWidget* parent) {
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins({});
    const Theme& theme = Theme::of(parent);
    layout->setSpacing(theme.metrics.spacing.xxs);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(theme.metrics.spacing.xs);
    // Texts are set after their fonts, so their sizes are measured in the fonts they show.
    auto* title = new ElidedText(QString(), 1, column);
    QFont bold = theme.text.bodyLarge.fontFor(column);
    bold.setBold(true);
    title->setFont(bold);
    title->setColour(theme.scheme.onSurface);
    title->setText(name);
    // The stretch gives the name whatever width the pill leaves, so a long name is elided and
    // "Posted" keeps its full size at the end of the row.
    titleRow->addWidget(title, 1);
    if (posted) titleRow->addWidget(new VeltoLabelPill(QStringLiteral("Posted"), theme.scheme.primary, std::nullopt, std::nullopt, column));
    layout->addLayout(titleRow);
    auto* line = new ElidedText(QString(), 2, column);
    line->setFont(theme.text.bodyMedium.fontFor(column));
    line->setColour(theme.mutedText());
    line->setText(first);
    layout->addWidget(line);
    auto* account = new CreateCloudLine(state, column);
    // A hidden widget takes no room in a box layout, so a draft with no account state to show has
    // no blank third line.
    account->setVisible(account->showsState());
    layout->addWidget(account);
    return column;
}

}  // namespace

// Stands between the cloud engine and the page. It holds a bare page pointer, which stays good
// because the page owns the host and unregisters it before being destroyed.
class VeltoCreatePage::Host : public CreateCloudHost {
public:
    explicit Host(VeltoCreatePage* page) : page_(page) {}
    // The id is taken by value because the coroutine can be suspended long after the caller's
    // string is gone. A closing page surfaces here as OwnerGone, which must not travel on into the
    // engine.
    QCoro::Task<> onConflict(QString id) override {
        try {
            auto settling = page_->conflict(std::move(id));
            co_await settling;
        } catch (const OwnerGone&) {
            // The page closed while it asked: the engine asks again later.
        }
    }
    // The engine's `drafts` flag becomes the `full` argument of `tell`: true opens the dialog
    // about full drafts, false shows a passing bar.
    void onTell(const QString& words, bool drafts) override { page_->tell(words, drafts); }

private:
    VeltoCreatePage* page_;
};

VeltoCreatePage::VeltoCreatePage(QList<QWidget*> actions, CreateDrafts& drafts, CreateCloud& cloud, VeltoFolds& folds,
                                 QWidget* parent)
    : PageFrame({}, parent), drafts_(drafts), cloud_(cloud), folds_(folds) {
    const Spacing& spacing = Theme::of(this).metrics.spacing;
    std::vector<QWidget*> barActions(actions.begin(), actions.end());
    setTitleBar(new VeltoAppBar({.title = QStringLiteral("Create"), .actions = barActions}, this));
    column_ = bodyLayout();
    column_->setContentsMargins(spacing.m, spacing.m, spacing.m, spacing.m);
    column_->setSpacing(spacing.s);
    column_->addWidget(startCard());
    // The first call appends the drafts card, so it has to come after the start card and before
    // the stretch. Later calls swap the card in that same place.
    rebuildDrafts();
    column_->addStretch(1);
    connect(&drafts_, &Listenable::changed, this, &VeltoCreatePage::rebuildDrafts);
    connect(&cloud_, &Listenable::changed, this, &VeltoCreatePage::rebuildDrafts);
    // Started once the signals are connected, so a change announced by the load reaches
    // `rebuildDrafts`. Until then the card built above may say "Reading…".
    run(QStringLiteral("create tab load"), [this] { return drafts_.load(); });
    host_ = std::make_unique<Host>(this);
    // `cloud_` is a reference and cannot tell whether its object still exists; the destructor
    // tests this pointer instead.
    cloudAlive_ = &cloud_;
    // The host is registered before the engine starts, so a conflict or message raised from the
    // start on has a page to go to.
    cloud_.addHost(host_.get());
    cloud_.start();
}

VeltoCreatePage::~VeltoCreatePage() {
    // Runs before the members are destroyed, while `host_` is still alive, so the engine is not
    // left holding a pointer to a deleted host.
    if (cloudAlive_) cloud_.removeHost(host_.get());
}

// Ties the page to the shared store, cloud and fold state. The constructor takes them as
// references, so other instances can be passed there. The last argument is not used.
QWidget* VeltoCreatePage::place(QWidget* parent, const QList<QWidget*>& actions, QWidget*) {
    return new VeltoCreatePage(actions, CreateDrafts::instance(), CreateCloud::instance(), VeltoFolds::instance(), parent);
}

// The work comes as a function returning a task, so nothing runs before the owner is attached.
// `area` is a name for the task, not text for the user.
void VeltoCreatePage::run(const QString& area, std::function<QCoro::Task<>()> work) { startOwnedTask(this, area, std::move(work)); }

// Words for a page that is out of sight are dropped, not kept until it is shown again.
void VeltoCreatePage::say(const QString& text) {
    if (isVisible()) NotificationBar::show(this, text);
}

QWidget* VeltoCreatePage::startCard() {
    const Theme& theme = Theme::of(this);
    const Spacing& spacing = theme.metrics.spacing;
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins({});
    layout->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(spacing.s);
    head->addWidget(new VeltoIcon(sparkle(), 24, theme.scheme.primary, content));
    auto* title = new QLabel(QStringLiteral("Make a post"), content);
    theme.text.titleMedium.withColour(theme.scheme.onSurface).applyTo(title);
    head->addWidget(title, 1);
    head->addWidget(new VeltoLabelPill(QStringLiteral("Experimental"), theme.scheme.tertiary.value_or(theme.scheme.secondary),
                                       std::nullopt, std::nullopt, content));
    layout->addLayout(head);
    layout->addSpacing(spacing.xs);
    layout->addWidget(smallText(
        QStringLiteral("Clips, text screens, music, a voice-over, captions, stickers and links. Saved as you go."),
        theme.scheme.onSurface, content));
    layout->addSpacing(spacing.m);

    auto* ways = new QWidget(content);
    auto* flow = new FlowLayout(ways, spacing.s, spacing.s);
    flow->setContentsMargins({});
    // The outer lambda may capture by reference because it is used only within this function. The
    // click handlers outlive it, so they take their own copy of `action`, which `start` hands to
    // the studio.
    const auto addWay = [&](const QString& label, const QString& icon, const QString& action) {
        auto* button = new VeltoButton(VeltoButton::Kind::outlined, label, icon, ways);
        connect(button, &QPushButton::clicked, this, [this, action] { run(QStringLiteral("create tab start"), [this, action] { return start(action); }); });
        flow->addWidget(button);
    };
    // Picking media and the camera depend on hooks set elsewhere. With neither set, "Text screen"
    // is the one button left, as it needs no hook.
    if (CreateHooks::hooks.pickMedia) addWay(QStringLiteral("Photos and videos"), QStringLiteral("photo_library"), QStringLiteral("pick"));
    if (CreateHooks::hooks.camera) addWay(QStringLiteral("Camera"), QStringLiteral("photo_camera"), QStringLiteral("camera"));
    addWay(QStringLiteral("Text screen"), QStringLiteral("text_fields"), QStringLiteral("text"));
    layout->addWidget(ways);
    layout->addSpacing(spacing.m);
    layout->addWidget(smallText(
        QStringLiteral("Here a post is made as pictures: music, voice-overs, video cuts and filters need the phone app."),
        theme.scheme.error, content));

    auto* card = new VeltoCard(content, QMargins(spacing.l, spacing.l, spacing.l, spacing.l), QMargins(), this);
    card->setAccessibleName(QStringLiteral("Make a post"));
    return card;
}

// Answers at once and leaves the dialog to a task of its own, so a caller that gets false must
// simply stop. `start` and `duplicate` ask it before they touch the store, so no draft is made
// that there is no place for.
bool VeltoCreatePage::room() {
    if (!cloud_.full()) return true;
    run(QStringLiteral("create tab full"), [this]() -> QCoro::Task<> {
        // The limit is passed as a function, so the dialog reads the figure when it needs it
        // instead of keeping the one known now.
        auto asking = guarded(this, showCreateFull(this, {.openDrafts = [this] { showDrafts(); },
                                                          .limit = [this] { return int(cloud_.book().limit); }}));
        co_await asking;
    });
    return false;
}

void VeltoCreatePage::showDrafts() {
    if (!draftsCard_ || !draftsCard_->isVisible()) return;
    QScrollArea* scroll = nullptr;
    // The scroll area belongs to whatever holds the page, so the nearest one is looked for among
    // the card's ancestors. Without one there is nothing to scroll and the call does nothing.
    for (QWidget* up = draftsCard_->parentWidget(); up && !scroll; up = up->parentWidget())
        scroll = qobject_cast<QScrollArea*>(up);
    if (!scroll) return;
    // Where the area would stand with the card in view, reached by easing over 300 ms.
    QScrollBar* bar = scroll->verticalScrollBar();
    // `ensureWidgetVisible` is used to measure: it jumps to the target, the target is read, and
    // the old value is put back. This happens within one call, before the event loop can paint the
    // jump.
    const int from = bar->value();
    scroll->ensureWidgetVisible(draftsCard_, 0, 0);
    const int to = bar->value();
    bar->setValue(from);
    if (!Animations::enabled() || to == from) {
        bar->setValue(to);
        return;
    }
    // Made on first use and kept for later calls. As a child of the page it goes with it, so the
    // `this` captured by the tick does not outlive the page.
    if (!draftsScroll_) draftsScroll_ = new WidgetTimer(this);
    const qint64 started = Clock::nowUtc().millis();
    // The bar belongs to a scroll area outside this page and can vanish during the motion; the
    // tick then stops the timer.
    const QPointer<QScrollBar> moving(bar);
    draftsScroll_->startPeriodic(frameMs, [this, moving, from, to, started] {
        // Worked example, from 0 to 400: at 75 ms the share is 0.25, InOutCubic turns it into
        // 0.0625, and the bar stands at 25. At 150 ms it is at 200. The cap at 1.0 makes a late
        // last tick land exactly on `to`.
        const double share = std::min(1.0, double(Clock::nowUtc().millis() - started) / draftsScrollMs);
        if (moving) moving->setValue(from + qRound((to - from) * QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(share)));
        if (share >= 1.0 || !moving) draftsScroll_->cancel();
    });
}

QCoro::Task<> VeltoCreatePage::start(QString action) {
    // Checked before `create`, so a refusal leaves no draft behind.
    if (!room()) co_return;
    auto creating = guarded(this, drafts_.create());
    CreateProject project = co_await creating;
    auto finding = guarded(this, drafts_.folderOf(project.id));
    const QString folder = co_await finding;
    // Copied now because the project is moved into the studio below, and the id is needed again
    // after the studio closes.
    const QString id = project.id;
    auto studying = guarded(this, openCreateStudio(this, std::move(project), folder, drafts_, action, &cloud_));
    co_await studying;
    // A draft left with nothing in it goes, so starting and leaving again leaves no trace.
    auto reading = guarded(this, drafts_.open(id));
    // Read back from the store, since the project made above was handed over and what was done in
    // the studio is known only there. No value means there is nothing left to tidy.
    const std::optional<CreateProject> left = co_await reading;
    // Voices and music are tested besides `isEmpty`, so a draft holding just a voice-over or just
    // music is kept.
    if (left && left->isEmpty() && left->voices.empty() && !left->music) {
        auto deleting = guarded(this, drafts_.deleteDraft(id));
        co_await deleting;
    }
}

void VeltoCreatePage::rebuildDrafts() {
    const Theme& theme = Theme::of(this);
    // Puts both kinds of draft under one date so they can be sorted together; the variant
    // remembers which tile to build.
    struct Entry {
        QDateTime at;
        std::variant<CreateDraftInfo, CreateRemoteDraft> draft;
    };
    std::vector<Entry> entries;
    for (const CreateDraftInfo& info : drafts_.drafts()) entries.push_back({info.changed, info});
    for (const CreateRemoteDraft& remote : cloud_.remote()) entries.push_back({remote.updatedAt, remote});
    // Newest first. The sort is stable and local drafts were added first, so with equal dates a
    // local draft stays above an account one and rows do not swap places between rebuilds.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.at > b.at; });
    const int count = int(entries.size());

    auto* body = new QWidget(this);
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins({});
    list->setSpacing(0);
    for (const Entry& entry : entries) {
        if (const auto* info = std::get_if<CreateDraftInfo>(&entry.draft)) list->addWidget(draftTile(*info, body));
        else list->addWidget(remoteTile(std::get<CreateRemoteDraft>(entry.draft), body));
    }
    if (count == 0) {
        // An empty list before the store has loaded means "not known yet", so it does not claim
        // that there are no drafts.
        auto* empty = new QLabel(drafts_.loaded() ? QStringLiteral("Nothing yet. What you make is kept here.") : QStringLiteral("Reading…"), body);
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l, theme.metrics.spacing.l);
        theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(empty);
        list->addWidget(empty);
    }
    // The account's figures are shown only once `heard()` is true; before that the line is left
    // out altogether.
    if (cloud_.heard()) {
        list->addSpacing(theme.metrics.spacing.s);
        auto* space = smallText(spaceLine(count), theme.mutedText(), body);
        space->setAccessibleName(space->text());
        list->addWidget(space);
    }

    const QString subtitle = count == 0   ? QStringLiteral("None yet")
                             : count == 1 ? QStringLiteral("1 draft")
                                          : QString::number(count) + QStringLiteral(" drafts");
    // The new card gets the same fold store and key as the one it replaces, so its open or closed
    // state can carry over a rebuild.
    auto* card = new VeltoFoldCard(folds_, foldKey,
                                   {.icon = QStringLiteral("drafts"), .title = QStringLiteral("Drafts"), .subtitle = subtitle, .body = body},
                                   std::nullopt, true, this);
    if (draftsCard_) {
        // Replacing keeps the card between the start card and the stretch; adding it again would
        // put it below the stretch, at the bottom of the page.
        column_->replaceWidget(draftsCard_, card);
        // Deletion waits for the event loop because a rebuild may be set off from a tile inside
        // this very card. Hiding it at once keeps the old card from showing over the new one until
        // then.
        draftsCard_->deleteLater();
        draftsCard_->hide();
    } else {
        column_->addWidget(card);
    }
    draftsCard_ = card;
}

// `count` is the total of local and account drafts from `rebuildDrafts`, not a figure from the
// book. With a count of 3, a limit of 20 and nothing used, the line starts "Your account: 3 of 20
// drafts, 0 MB of". Zero use is spelled out here instead of going through `fileSize`.
QString VeltoCreatePage::spaceLine(int count) const {
    const QString used = cloud_.book().used > 0 ? velto_when::fileSize(cloud_.book().used) : QStringLiteral("0 MB");
    return QStringLiteral("Your account: ") + QString::number(count) + QStringLiteral(" of ") + QString::number(cloud_.book().limit) +
           QStringLiteral(" drafts, ") + used + QStringLiteral(" of ") + velto_when::fileSize(cloud_.book().limitBytes) +
           QStringLiteral(" used. Drafts are kept there ") + QString::number(cloud_.book().keepDays) +
           QStringLiteral(" days after their last change.");
}

QWidget* VeltoCreatePage::plainThumb(const CreateDraftInfo& entry, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    // A colour of 0 stands for "none given" and falls back to the theme's surface. Other values
    // are read as ARGB, alpha included.
    const QColor fill = entry.thumbColour != 0 ? QColor::fromRgba(entry.thumbColour) : highestSurface(theme);
    auto* box = new PlainThumb(fill, parent);
    if (!entry.thumbText.isEmpty()) {
        auto* words = new ElidedText(QString(), 3, box);
        QFont font = words->font();
        font.setPixelSize(9);
        words->setFont(font);
        words->setText(entry.thumbText);
        // The words in a text screen's own ink, as the cover of the post shows them.
        words->setColour(QColor::fromRgba(CreateClip().textColour));
        // 56 - 8 = 48 px, which leaves 4 px on either side of the centred words, clear of the
        // rounded corners.
        words->setFixedWidth(thumbSize - 8);
        return boxWith(words, box);
    }
    // Without words, the icon tells a video from anything else.
    return boxWith(new VeltoIcon(entry.thumbIsVideo ? QStringLiteral("videocam") : sparkle(), 24, theme.mutedText(), box), box);
}

// Ends in the plain box on four paths: no picture named, no thumbnail hook, the file is missing,
// or the hook returns null. The tile therefore gets a cover in any case.
QWidget* VeltoCreatePage::cover(const CreateDraftInfo& entry, QWidget* parent) {
    if (!entry.thumb || entry.thumb->isEmpty() || !CreateHooks::hooks.thumbnail) return plainThumb(entry, parent);
    // Rebuilds are frequent, so whether the file exists is looked up once per draft and path and
    // then remembered, a no as well as a yes. A new path makes a new key and so a new look at the
    // disk. The newline keeps id and path apart.
    const QString key = entry.id + QLatin1Char('\n') + *entry.thumb;
    auto there = coverThere_.constFind(key);
    if (there == coverThere_.constEnd()) there = coverThere_.insert(key, QFileInfo::exists(*entry.thumb));
    if (!*there) return plainThumb(entry, parent);
    QWidget* picture = CreateHooks::hooks.thumbnail(*entry.thumb, entry.thumbIsVideo, thumbSize, parent);
    return picture ? picture : plainThumb(entry, parent);
}

QWidget* VeltoCreatePage::draftTile(const CreateDraftInfo& entry, QWidget* parent) {
    QString first;
    // A draft without clips has no length or count worth showing and reads just "changed …". One
    // clip gives "1 clip", three give "3 clips", each with the total time before it.
    if (entry.clips > 0) {
        first = createTime(entry.seconds) + QStringLiteral(" · ") + QString::number(entry.clips) +
                (entry.clips == 1 ? QStringLiteral(" clip") : QStringLiteral(" clips")) + QStringLiteral(" · ");
    }
    first += QStringLiteral("changed ") + velto_when::shortAgo(Timestamp::fromDateTime(entry.changed));
    const CreateCloudState state = cloud_.stateOf(entry);

    // The lambdas copy `entry` because the reference points into a list local to `rebuildDrafts`,
    // which is gone by the time a button is pressed.
    auto* more = new BarAction(QStringLiteral("more_vert"), QStringLiteral("More"),
                               [this, entry] { run(QStringLiteral("create tab menu"), [this, entry] { return menu(entry); }); }, parent);

    auto* tile = new ListRow({.leading = cover(entry, parent),
                              .subtitleWidget = tileTexts(entry.name, entry.published.has_value(), first, state, parent),
                              .trailing = more,
                              .onTap = [this, id = entry.id] { run(QStringLiteral("create tab open"), [this, id] { return open(id); }); }},
                             parent);
    // The name is drawn by `tileTexts`, so the row's own label would only take up room. The
    // accessible name is then set by hand.
    tile->titleLabel()->hide();
    tile->setAccessibleName(entry.name);
    // The "Posted" pill is read out with the lines under the name.
    QString description = entry.published ? QStringLiteral("Posted\n") + first : first;
    if (!state.words.isEmpty()) description += QLatin1Char('\n') + state.words;
    tile->setAccessibleDescription(description);
    // A right click opens the same menu as the More button.
    tile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tile, &QWidget::customContextMenuRequested, this,
            [this, entry] { run(QStringLiteral("create tab menu"), [this, entry] { return menu(entry); }); });
    return tile;
}

QWidget* VeltoCreatePage::remoteTile(const CreateRemoteDraft& remote, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    QString first = QStringLiteral("changed ") + velto_when::shortAgo(Timestamp::fromDateTime(remote.updatedAt));
    // A size of 0 or less is left out, so the line shows no "0" size.
    if (remote.size > 0) first += QStringLiteral(" · ") + velto_when::fileSize(remote.size);
    const CreateCloudState state = cloud_.stateOfRemote(remote);
    auto* box = new PlainThumb(highestSurface(theme), parent);
    boxWith(new VeltoIcon(QStringLiteral("cloud"), 24, theme.mutedText(), box), box);
    auto* more = new BarAction(QStringLiteral("more_vert"), QStringLiteral("More"),
                               [this, remote] { run(QStringLiteral("create tab menu"), [this, remote] { return remoteMenu(remote); }); }, parent);
    // The tap handler asks for the draft's state again, since `state` above dates from when the
    // tile was built and a download may have begun since. The pill argument is false: account
    // tiles do not show "Posted".
    auto* tile = new ListRow({.leading = box,
                              .subtitleWidget = tileTexts(remote.name, false, first, state, parent),
                              .trailing = more,
                              .onTap =
                                  [this, remote] {
                                      // A draft on its way in answers no taps.
                                      if (cloud_.stateOfRemote(remote).kind == CreateCloudKind::downloading) return;
                                      run(QStringLiteral("create tab download"), [this, remote] { return openRemote(remote); });
                                  }},
                             parent);
    tile->titleLabel()->hide();
    tile->setAccessibleName(remote.name);
    QString description = first;
    if (!state.words.isEmpty()) description += QLatin1Char('\n') + state.words;
    tile->setAccessibleDescription(description);
    tile->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tile, &QWidget::customContextMenuRequested, this,
            [this, remote] { run(QStringLiteral("create tab menu"), [this, remote] { return remoteMenu(remote); }); });
    return tile;
}

// Takes the entry by value, as the list it came from may be rebuilt while the sheet is open. The
// `value` strings are what the comparisons below look for, so a new item needs a branch there too.
QCoro::Task<> VeltoCreatePage::menu(CreateDraftInfo entry) {
    auto choosing = guarded(this, showVeltoMenuSheet<QString>(
                                      this, {.items = {{.icon = QStringLiteral("edit"), .title = QStringLiteral("Open"), .value = QStringLiteral("open")},
                                                       {.icon = QStringLiteral("edit_note"), .title = QStringLiteral("Rename"), .value = QStringLiteral("rename")},
                                                       {.icon = QStringLiteral("content_copy"), .title = QStringLiteral("Duplicate"), .value = QStringLiteral("copy")},
                                                       {.icon = QStringLiteral("delete"), .title = QStringLiteral("Delete"), .value = QStringLiteral("delete"), .destructive = true}},
                                             .title = entry.name}));
    const std::optional<QString> chosen = co_await choosing;
    // The sheet was closed without a choice.
    if (!chosen) co_return;
    // The chosen action is awaited, not started apart, so it stays part of the same page-owned
    // task.
    if (*chosen == QLatin1String("open")) co_await open(entry.id);
    else if (*chosen == QLatin1String("rename")) co_await rename(entry);
    else if (*chosen == QLatin1String("copy")) co_await duplicate(entry.id);
    else if (*chosen == QLatin1String("delete")) co_await remove(entry);
}

QCoro::Task<> VeltoCreatePage::remoteMenu(CreateRemoteDraft remote) {
    auto choosing = guarded(this, showVeltoMenuSheet<QString>(
                                      this, {.items = {{.icon = QStringLiteral("cloud_download"), .title = QStringLiteral("Download and open"), .value = QStringLiteral("open")},
                                                       {.icon = QStringLiteral("delete"), .title = QStringLiteral("Delete"), .value = QStringLiteral("delete"), .destructive = true}},
                                             .title = remote.name}));
    const std::optional<QString> chosen = co_await choosing;
    if (!chosen) co_return;
    if (*chosen == QLatin1String("open")) co_await openRemote(remote);
    else if (*chosen == QLatin1String("delete")) co_await removeRemote(remote);
}

QCoro::Task<> VeltoCreatePage::removeRemote(CreateRemoteDraft remote) {
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Delete ") + quoted(remote.name) + QLatin1Char('?'),
                                             {.words = QStringLiteral("It is deleted from your account, with its clips, sounds and words."),
                                              .confirmLabel = QStringLiteral("Delete"),
                                              .destructive = true}));
    if (!co_await asking) co_return;
    // Nothing is awaited or redrawn here; the tile goes when the cloud signals a change and the
    // card is rebuilt.
    cloud_.deleteRemote(remote.id);
}

// Downloads first, then opens the draft as the store holds it. A refused download ends here with
// its reason shown, so `project` is set for the lines below.
QCoro::Task<> VeltoCreatePage::openRemote(CreateRemoteDraft remote) {
    std::optional<CreateProject> project;
    try {
        auto downloading = guarded(this, cloud_.download(remote));
        project = co_await downloading;
    } catch (const CreateDraftRefused& refused) {
        say(refused.words);
        co_return;
    }
    auto reading = guarded(this, drafts_.open(project->id));
    std::optional<CreateProject> readBack = co_await reading;
    auto finding = guarded(this, drafts_.folderOf(project->id));
    const QString folder = co_await finding;
    // The stored copy is preferred, as the studio works against the store; the downloaded one is
    // used when the store cannot give it back. No action is passed, so the studio is not told to
    // begin with picking, camera or text.
    auto studying = guarded(this, openCreateStudio(this, readBack ? std::move(*readBack) : std::move(*project), folder, drafts_, std::nullopt, &cloud_));
    co_await studying;
}

// Reached both from the engine, through the host, and from `open`. The draft may be unknown to the
// store by now, in which case the question speaks of "This draft".
QCoro::Task<> VeltoCreatePage::conflict(QString id) {
    const std::optional<CreateDraftInfo> entry = drafts_.infoOf(id);
    auto asking = guarded(this, askCreateConflict(this, entry ? entry->name : QStringLiteral("This draft")));
    const std::optional<CreateConflictChoice> choice = co_await asking;
    // Closing the question settles nothing: the conflict stays, and `open` finds it still there.
    if (!choice) co_return;
    try {
        auto resolving = guarded(this, cloud_.resolve(id, *choice));
        co_await resolving;
    } catch (const CreateDraftRefused& refused) {
        // A full account is told from other refusals by its wording, compared with `fullWords()`.
        // Both must keep coming from the same text, or the full case would show as a plain bar
        // without the way to the drafts.
        if (refused.words != cloud_.fullWords()) {
            say(refused.words);
            co_return;
        }
        // A task of its own, so `conflict` returns without waiting for this dialog to be closed.
        run(QStringLiteral("create tab full"), [this]() -> QCoro::Task<> {
            auto telling = guarded(this, showCreateFull(this, {.openDrafts = [this] { showDrafts(); },
                                                               .limit = [this] { return int(cloud_.book().limit); }}));
            co_await telling;
        });
    }
}

// Short words go through `say` and are lost if the page is hidden. The full case has no such check
// and opens its dialog either way.
void VeltoCreatePage::tell(const QString& words, bool full) {
    if (!full) {
        say(words);
        return;
    }
    // This lambda is itself a coroutine, so `words` and `this` are read from the closure after it
    // resumes. The function given to `run` therefore has to live as long as the task.
    run(QStringLiteral("create tab full"), [this, words]() -> QCoro::Task<> {
        auto telling = guarded(this, showCreateFull(this, {.openDrafts = [this] { showDrafts(); },
                                                           .limit = [this] { return int(cloud_.book().limit); },
                                                           .words = words}));
        co_await telling;
    });
}

QCoro::Task<> VeltoCreatePage::open(QString id) {
    if (cloud_.inConflict(id)) {
        auto settling = guarded(this, conflict(id));
        co_await settling;
        // Asked again because the question may have been dismissed or the choice refused. The
        // studio is not opened on a draft with two versions still in dispute.
        if (cloud_.inConflict(id)) co_return;
    }
    auto reading = guarded(this, drafts_.open(id));
    std::optional<CreateProject> project = co_await reading;
    // No project means the draft could not be read, or went away between the tap and now.
    if (!project) {
        say(unreadable);
        co_return;
    }
    auto finding = guarded(this, drafts_.folderOf(id));
    const QString folder = co_await finding;
    auto studying = guarded(this, openCreateStudio(this, std::move(*project), folder, drafts_, std::nullopt, &cloud_));
    co_await studying;
}

QCoro::Task<> VeltoCreatePage::rename(CreateDraftInfo entry) {
    auto asking = guarded(this, askText(this, QStringLiteral("Draft name"), {.initial = entry.name, .maxLength = nameLimit}));
    const std::optional<QString> answer = co_await asking;
    // A cancelled dialog and a name of nothing but spaces both leave the old name. Otherwise the
    // trimmed text is stored: " Trip " becomes "Trip".
    if (!answer || answer->trimmed().isEmpty()) co_return;
    auto renaming = guarded(this, drafts_.rename(entry.id, answer->trimmed()));
    const std::optional<QString> problem = co_await renaming;
    // The store returns a text only when the rename failed; success is silent and shows through
    // the rebuilt list.
    if (problem) say(*problem);
}

QCoro::Task<> VeltoCreatePage::duplicate(QString id) {
    // A copy counts as a new draft, so it needs room just as `start` does.
    if (!room()) co_return;
    auto copying = guarded(this, drafts_.duplicate(id));
    const std::optional<CreateProject> copy = co_await copying;
    say(copy ? QStringLiteral("Made ") + quoted(copy->name) + QLatin1Char('.') : unreadable);
}

QCoro::Task<> VeltoCreatePage::remove(CreateDraftInfo entry) {
    // The account is mentioned only while the cloud is on, so the warning matches what the
    // deletion reaches.
    const QString words = cloud_.on() ? QStringLiteral("Its clips, sounds and words go with it, here and in your account.")
                                      : QStringLiteral("Its clips, sounds and words go with it.");
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Delete ") + quoted(entry.name) + QLatin1Char('?'),
                                             {.words = words, .confirmLabel = QStringLiteral("Delete"), .destructive = true}));
    if (!co_await asking) co_return;
    auto deleting = guarded(this, drafts_.deleteDraft(entry.id));
    co_await deleting;
}

}  // namespace velto
