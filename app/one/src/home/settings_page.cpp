/*
 * Builds the settings page as one scrolling column of cards under the headings Account, Chats,
 * Media & data and About. The constructor loads the fold states and the attached-video size first,
 * then builds the list, and once the first frame is up starts the slower loads. A card follows its
 * setting through PlaceKeeper::rebuild, which replaces the content on a change and puts focus and
 * scroll position back. The switches and radios built here hand their change to apply, which runs
 * it as a task owned by the page and reports the outcome in the notification bar. The folds,
 * preferences, media store and profile are held by reference and must outlive the page.
 */
#include "one/src/home/settings_page.h"

#include "broadcast/src/ui/feed_options_card.h"
#include "chat_advanced/src/calls/call_leveler.h"
#include "chat_advanced/src/calls/call_option.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/synced/chat_style.h"
#include "chat_ui/src/chats/colour_cards.h"
#include "device_approval/src/approval_keys.h"
#include "ffmpeg/src/attached_video_size.h"
#include "one/src/velto_one.h"
#include "platform/src/preferences.h"
#include "profile/src/ui/profile_picture.h"
#include "profile/src/ui/velto_profile_page.h"
#include "profile/src/velto_profile.h"
#include "security/src/ui/device_approval_card.h"
#include "selfie/src/video_quality.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/rebuild.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/owned_task.h"
#include "transcriber/src/transcription_settings.h"
#include "transcriber/src/ui/transcriber_card.h"
#include "transcriber/src/whisper_transcriber.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_legal.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velto {

namespace {

// Keys under which VeltoFolds keeps each card open or closed. videoQualityKey and
// attachedVideosKey are also used in closedAtFirst, and mediaKey is spelled out there as a
// literal, so an edit to that string has to be made in both places or the card loses its closed
// start.
const QString attachedVideosKey = QStringLiteral("zavevid.settings.attached_videos");
const QString videoQualityKey = QStringLiteral("zavevid.settings.video_quality");
const QString mediaKey = QStringLiteral("zavevid.settings.media");
const QString callSoundKey = QStringLiteral("zavevid.settings.call_volume");

// Completes the lines that apply shows after a switch was changed, as in "Even out volume: on."
QString onOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

// A switch with its title and the line under it; the switch is named by the title.
QWidget* switchRow(const QString& title, const QString& line, bool on, QWidget* parent, std::function<void(bool)> onToggle) {
    // The row is a plain widget with two children columns: the texts take the spare width and the
    // switch stays at the end, centred on the height of both lines.
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    auto* texts = new QVBoxLayout;
    auto* heading = new QLabel(title, row);
    theme.text.bodyLarge.withColour(s.onSurface).applyTo(heading);
    auto* under = new QLabel(line, row);
    under->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(under);
    texts->addWidget(heading);
    texts->addWidget(under);
    layout->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(on, row);
    toggle->setAccessibleName(title);
    toggle->setAccessibleDescription(line);
    // An empty onToggle leaves the switch unconnected. mediaCard uses that: its handler needs the
    // pointer to the switch to set it back, which exists only after this function has returned.
    if (onToggle) QObject::connect(toggle, &ToggleSwitch::toggled, row, std::move(onToggle));
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// A Rebuild that keeps the member's place: hiding the focused control would move the focus on
// and scroll the page to it, so the control's counterpart in the new content takes the focus back
// and the page keeps its scroll position.
class PlaceKeeper {
public:
    // Three slots have to run in this order on one change: remember, the swap of the content
    // inside Rebuild, restore. Qt calls direct slots in the order they were connected, so moving a
    // connect past the constructor call would read or restore the place at the wrong moment. The
    // lambdas share the keeper, which lives as long as either connection does.
    static Rebuild* rebuild(Listenable* source, Rebuild::Builder build, QWidget* parent) {
        auto keeper = std::make_shared<PlaceKeeper>();
        // Connected before the Rebuild's own, so the place is read while the old content is up.
        QObject::connect(source, &Listenable::changed, parent, [keeper] { keeper->remember(); });
        auto* made = new Rebuild(source, std::move(build), nullptr, parent);
        // Set after construction, so a remember or restore that ran earlier would find a null
        // pointer and return.
        keeper->rebuild_ = made;
        QObject::connect(source, &Listenable::changed, made, [keeper] { keeper->restore(); });
        return made;
    }

private:
    // The shown child widgets in the order of children(), which also holds layouts and button
    // groups; the cast drops those. isHidden() tells whether the widget itself is hidden, not
    // whether an ancestor is off screen, so the same indexes come out while the page is not
    // visible.
    static QList<QWidget*> shownChildren(QWidget* parent) {
        QList<QWidget*> children;
        for (QObject* child : parent->children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && !widget->isHidden()) children << widget;
        }
        return children;
    }
    // Starts from nothing each time, so a place from an earlier change cannot leak into this one.
    // The scroll position is taken even when the focus is elsewhere; then path_ stays empty and
    // restore puts back the scroll position alone.
    void remember() {
        path_.clear();
        scroll_ = nullptr;
        if (!rebuild_) return;
        // Stops at the nearest enclosing scroll area; with none, scroll_ stays null and restore
        // leaves scrolling alone.
        for (QWidget* up = rebuild_->parentWidget(); up && !scroll_; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up)) {
                scroll_ = area;
                top_ = area->verticalScrollBar()->value();
            }
        }
        QWidget* content = rebuild_->content();
        QWidget* focused = QApplication::focusWidget();
        // An arrow key in a radio group checks the next radio before it moves the focus there.
        if (auto* button = qobject_cast<QAbstractButton*>(focused); button && button->group() && button->group()->checkedButton())
            focused = button->group()->checkedButton();
        // The walk below climbs until it meets content, so it may start only from a widget inside
        // it; from elsewhere it would climb past the top window to a null parent.
        if (!content || !focused || !content->isAncestorOf(focused)) return;
        // Climbing from the control and prepending gives the path from the top down. A path of {2,
        // 0} means the first shown child of the content's third shown child. A control that is
        // itself hidden gives -1, which restore treats as not found.
        for (QWidget* at = focused; at != content; at = at->parentWidget())
            path_.prepend(int(shownChildren(at->parentWidget()).indexOf(at)));
    }
    // Walks the remembered path through the new content. This relies on the builder producing the
    // same structure for the old and the new value; where it differs, the walk may end at nothing
    // or at another widget.
    void restore() {
        if (!rebuild_) return;
        QWidget* at = path_.isEmpty() ? nullptr : rebuild_->content();
        // One index out of range makes at null, and from then on the child list is empty, so at
        // stays null to the end. With path {2, 0} and just two shown children, the first step
        // fails and no control gets the focus.
        for (int index : path_) {
            const QList<QWidget*> children = at ? shownChildren(at) : QList<QWidget*>();
            at = index >= 0 && index < children.size() ? children[index] : nullptr;
        }
        // If the path now leads to a label or another widget that takes no focus, the focus is
        // left as it is.
        const QPointer<QWidget> control = at && at->focusPolicy() != Qt::NoFocus ? at : nullptr;
        const QPointer<QScrollArea> scroll = scroll_;
        const int top = top_;
        // Runs twice, the second time from the event loop, when the content may have been replaced
        // again. It therefore holds copies and QPointers instead of reading the keeper's fields,
        // which the next remember overwrites.
        const auto put = [content = QPointer<QWidget>(rebuild_->content()), control, scroll, top] {
            QWidget* focused = QApplication::focusWidget();
            // Focus that is already somewhere inside the new content is left there, so the second
            // run does not pull it away from where the member has moved it.
            if (control && content && !(focused && content->isAncestorOf(focused))) control->setFocus(Qt::OtherFocusReason);
            // Comes after setFocus, so that any scrolling caused by the focus change is overruled.
            if (scroll) scroll->verticalScrollBar()->setValue(top);
        };
        // The direct call restores the place at once, without waiting for the event loop; the
        // queued one below repairs what happens after this signal.
        put();
        // A key that chose a radio hands the focus to the old one after the click, and the old
        // content goes later: the place is put back once that has happened too.
        QMetaObject::invokeMethod(rebuild_, put, Qt::QueuedConnection);
        path_.clear();
    }

    // A QPointer because the connection for remember belongs to the parent and can outlive the
    // Rebuild; both methods return early once it is null.
    QPointer<Rebuild> rebuild_;
    QList<int> path_;  // child indexes from the content down to the focused control
    QPointer<QScrollArea> scroll_;
    // Has a meaning only while scroll_ is set.
    int top_ = 0;
};

QLabel* heading(const QString& text, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* label = new QLabel(text, parent);
    theme.text.titleSmall.withColour(theme.scheme.primary).applyTo(label);
    label->setContentsMargins(0, theme.metrics.spacing.m, 0, theme.metrics.spacing.xs);
    return label;
}

// One radio row: the value's label, its description under it.
QWidget* radioRow(const QString& label, const QString& description, bool chosen, QButtonGroup* group, QWidget* parent,
                  std::function<void()> onChoose) {
    // All rows of one choice must be given the same group, and parent must be the card body that
    // owns it, so that rows and group go together.
    const Theme& theme = Theme::of(parent);
    const ColorScheme& s = theme.scheme;
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs);
    auto* radio = new QRadioButton(row);
    radio->setChecked(chosen);
    radio->setAccessibleName(label);
    // Radio buttons exclude each other by themselves only among siblings. Here each sits in its
    // own row widget, so without the shared group several could be checked at once.
    // PlaceKeeper::remember also uses the group to find the checked radio.
    group->addButton(radio);
    line->addWidget(radio, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(label, row);
    theme.text.bodyLarge.withColour(s.onSurface).applyTo(title);
    auto* subtitle = new QLabel(description, row);
    subtitle->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(subtitle);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    // Choosing the value that is already chosen changes nothing.
    QObject::connect(radio, &QRadioButton::clicked, row, [chosen, onChoose = std::move(onChoose)] {
        // chosen is the state at the time the row was built. It stays right because a changed
        // value rebuilds the card, and with it the rows.
        if (!chosen) onChoose();
    });
    return row;
}

}  // namespace

// The folds that closeNewFolds stores as closed when nothing is remembered for them. A key left
// out, such as callSoundKey, is not touched there and keeps whatever default its card asks with.
const QStringList& SettingsPage::closedAtFirst() {
    static const QStringList keys{
        QStringLiteral("zavevid.settings.security"),      QStringLiteral("zavevid.settings.locked_messages"),
        QStringLiteral("zavevid.settings.eye_scan"),      QStringLiteral("zavevid.settings.permissions"),
        QStringLiteral("zavevid.settings.interface"),     QStringLiteral("zavevid.settings.media"),
        videoQualityKey,                                  attachedVideosKey,
        QStringLiteral("zavevid.settings.recent_media"),  QStringLiteral("zavevid.settings.transcriber"),
        QStringLiteral("zavevid.settings.text_size"),     QStringLiteral("zavevid.settings.battery"),
    };
    return keys;
}

// The unit is picked from the exact byte count and the number is rounded afterwards. 1023 gives
// "1023 bytes", 1536 gives "2 KB", 1572864 gives "1.5 MB" and 1073741824 gives "1.00 GB". Just
// below a limit the rounding can reach 1024: 1048575 gives "1024 KB".
QString SettingsPage::sizeText(qint64 bytes) {
    constexpr double unit = 1024.0;
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" bytes");
    if (bytes < 1048576) return QString::number(bytes / unit, 'f', 0) + QStringLiteral(" KB");
    if (bytes < 1073741824) return QString::number(bytes / (unit * unit), 'f', 1) + QStringLiteral(" MB");
    return QString::number(bytes / (unit * unit * unit), 'f', 2) + QStringLiteral(" GB");
}

SettingsPage::MediaChanges SettingsPage::MediaChanges::of(ChatMediaStore& media) {
    // Both functions keep a reference to the store, so they must not be called after it is gone.
    // The longer constructor takes MediaChanges as an argument, so a caller can supply other
    // actions while the card still reads its numbers from the store.
    return {.setKeep = [&media](bool on) { return media.setKeep(on); }, .clear = [&media] { return media.clear(); }};
}

SettingsPage::SettingsPage(VeltoFolds& folds, Preferences& prefs, ChatMediaStore& media, VeltoProfile& profile, QWidget* parent)
    : SettingsPage(folds, prefs, media, profile, MediaChanges::of(media), parent) {}

SettingsPage::SettingsPage(VeltoFolds& folds, Preferences& prefs, ChatMediaStore& media, VeltoProfile& profile,
                           MediaChanges changes, QWidget* parent)
    : PageFrame(QStringLiteral("Settings"), parent),
      folds_(folds),
      prefs_(prefs),
      media_(media),
      profile_(profile),
      changes_(std::move(changes)) {
    setObjectName("settingsPage");
    // A running count: the number means nothing, but it differs after every change, which gives
    // the profile card's rebuild something to follow. The rest of the list stays as it is.
    connect(&profile_, &VeltoProfile::changed, this, [this] { profileChanges_.setValue(profileChanges_.value() + 1); });
    setReadableWidth(true);
    // The order matters. closeNewFolds asks what is remembered, so before load it would take every
    // fold for new and store it as closed over the member's own choice. Both come before the list,
    // whose cards are given folds_.
    folds_.load();
    closeNewFolds();
    // Loaded before the list is built, so the first build already marks the stored choice.
    AttachedVideoSize::load(prefs_);
    // The whole list hangs on the attached-video size, because attachedVideosCard has no rebuild
    // of its own. A change there runs buildList again and creates every card anew, so nothing that
    // must last may be kept in a card.
    bodyLayout()->addWidget(
        PlaceKeeper::rebuild(&AttachedVideoSize::current(), [this](QWidget*) { return buildList(body()); }, body()));
    bodyLayout()->addStretch();
    // The settings are read once the page is on screen; the media card follows the store.
    AppLifecycle::instance().afterFirstFrame(guardedCallback(this, [this] {
        // Three separate tasks, started without waiting for one another, so a slow or failed load
        // does not hold up the other two.
        startTask(QStringLiteral("settings"), ChatStyle::instance().load());
        startTask(QStringLiteral("settings"), media_.load());
        startTask(QStringLiteral("settings"), VideoCaptions::instance().load());
    }));
}

void SettingsPage::closeNewFolds() {
    // Asks each key twice with opposite defaults. A remembered "open" answers true and true, a
    // remembered "closed" false and false; both are equal and left alone. With nothing remembered
    // the answers are true and false, and the fold is stored as closed. From then on the key
    // counts as remembered, so a fold the member opens later is not closed again on the next
    // visit.
    for (const QString& key : closedAtFirst()) {
        // Nothing remembered when the answer follows the default asked with.
        const bool remembered = folds_.isOpen(key, true) == folds_.isOpen(key, false);
        if (!remembered) folds_.set(key, false);
    }
}

// Runs again on every change of the attached-video size, so each step here must bear being
// repeated, the load calls included.
QWidget* SettingsPage::buildList(QWidget* parent) {
    auto* list = new QWidget(parent);
    QVBoxLayout* column = flushColumn(list, Theme::of(parent).metrics.spacing.s);
    column->addWidget(heading(QStringLiteral("Account"), list));
    column->addWidget(PlaceKeeper::rebuild(&profileChanges_, [this, list](QWidget*) { return profileCard(list); }, list));
    column->addWidget(heading(QStringLiteral("Chats"), list));
    column->addWidget(new YourColourCard(folds_, std::nullopt, list));
    // Both values are loaded before callSoundCard reads them for its first build.
    CallLeveler::load();
    CallStereo::load();
    // One card shows two settings, so it follows a merged listenable. That object is given list as
    // its parent, which ties it to this build of the list.
    column->addWidget(PlaceKeeper::rebuild(Listenable::merge({&CallLeveler::on(), &CallStereo::on()}, list),
                                           [this](QWidget* parent) { return callSoundCard(parent); }, list));
    column->addWidget(new FeedDefaultsCard(folds_, FeedDefaultsCard::kFoldKey, list));
    column->addWidget(heading(QStringLiteral("Media & data"), list));
    column->addWidget(PlaceKeeper::rebuild(&media_, [this](QWidget* parent) { return mediaCard(parent); }, list));
    column->addWidget(PlaceKeeper::rebuild(&VideoQuality::current(),
                                           [this](QWidget* parent) { return videoQualityCard(parent); }, list));
    // Added without a PlaceKeeper: the one around the whole list in the constructor already
    // follows this setting.
    column->addWidget(attachedVideosCard(list));
    column->addWidget(new DeviceApprovalCard(ApprovalKeys::instance(), folds_, list));
    column->addWidget(transcriberCard(list));
    // With no staff cards in the hook the loop adds nothing. Each function is called anew for
    // every build and has to return a fresh widget.
    for (const auto& staffCard : hooks.staffCards) column->addWidget(staffCard(list));
    column->addWidget(heading(QStringLiteral("About"), list));
    const int pad = Theme::of(parent).metrics.spacing.m;
    column->addWidget(new VeltoCard(new VeltoLegalLinks, QMargins(pad, pad, pad, pad), QMargins(), list));
    return list;
}

// The member's picture and name; one button, named by its words, that opens the own profile.
QWidget* SettingsPage::profileCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const QString line = QStringLiteral("Profile, privacy and login");
    const QString name = profile_.displayName();
    auto* button = new QPushButton(parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // The button has no text of its own, so a screen reader would find no name. With a display
    // name it reads that name, then ", Profile, privacy and login"; without one, just the line.
    button->setAccessibleName(name.isEmpty() ? line : name + QStringLiteral(", ") + line);
    auto* row = new QHBoxLayout(button);
    const int pad = theme.metrics.spacing.m;
    row->setContentsMargins(pad, pad, pad, pad);
    row->setSpacing(pad);
    row->addWidget(new ProfilePicture(22, profile_, button), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(theme.metrics.spacing.xxs);
    if (!name.isEmpty()) texts->addWidget(new VeltoNameText(name, std::nullopt, std::nullopt, button));
    auto* under = new QLabel(line, button);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(under);
    texts->addWidget(under);
    row->addLayout(texts, 1);
    row->addWidget(new VeltoIcon(QStringLiteral("chevron_right"), 24, theme.mutedText(), button), 0,
                   Qt::AlignVCenter);
    // QPushButton works out its size from its own text and icon and ignores a layout set on it, so
    // without this the picture and texts would be squeezed. It has to come after everything was
    // added to the row.
    button->setMinimumHeight(row->sizeHint().height());
    // Lets clicks on the picture, the texts and the arrow fall through to the button. findChildren
    // also reaches nested widgets, but only those that exist by now, so anything added to the
    // button belongs above this loop.
    for (auto* inside : button->findChildren<QWidget*>()) inside->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(button, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("settings"), [this] { return openProfile(); }); });
    return new VeltoCard(button, QMargins(), QMargins(), parent);
}

QCoro::Task<> SettingsPage::openProfile() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator) co_return;
    // The route's function captures the profile itself and not the page, so it does not depend on
    // this page when it is called.
    VeltoProfile& profile = profile_;
    auto opening = guarded(this, navigator->push(PageRoute::of([&profile] { return new VeltoProfilePage(false, profile); })));
    co_await opening;
}

QWidget* SettingsPage::mediaCard(QWidget* parent) {
    // Count and size are fixed for this build of the card; a change in the store builds a new card
    // with new numbers.
    const int count = media_.count();
    const QString size = sizeText(media_.totalBytes());
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    QWidget* keep = switchRow(QStringLiteral("Keep media on this device"), QStringLiteral("Opens chats faster. Not your gallery."),
                              media_.keepMedia(), body, nullptr);
    // Works because switchRow puts exactly one ToggleSwitch into the row.
    auto* keepSwitch = keep->findChild<ToggleSwitch*>();
    // The change ends later, when the card may have been rebuilt and this switch deleted; the
    // QPointer then turns the undo into nothing.
    connect(keepSwitch, &ToggleSwitch::toggled, body, [this, shown = QPointer<ToggleSwitch>(keepSwitch)](bool on) {
        apply([this, on] { return changes_.setKeep(on); },
              QStringLiteral("Keep media on this device: ") + onOff(on) + QLatin1Char('.'), [shown, on] {
                  // The store kept its switch; so does the row.
                  if (shown) shown->setOn(!on);
              });
    });
    keep->setToolTip(QStringLiteral("Photos, videos and recordings you send and receive are kept in ") + VeltoOne::hooks.appName +
                     QStringLiteral("'s own storage, so each is fetched once. Guarantee read messages and selfies are "
                                    "never kept; a message deleted or disappeared takes its media with it. Off: nothing "
                                    "more is kept, and what is kept stays until you clear it."));
    column->addWidget(keep);
    // Decided when the card is built: with an empty hook there is no button at all, so the click
    // handler can call the hook without testing it.
    if (hooks.viewAllMedia) {
        auto* viewAll = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("View all"), QStringLiteral("photo_library"), body);
        connect(viewAll, &QPushButton::clicked, this, [this] { startTask(QStringLiteral("settings"), hooks.viewAllMedia(this)); });
        column->addWidget(viewAll);
    }
    auto* clear = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Clear"), QStringLiteral("delete"), body);
    // The button works only while no clearing is running and there is something to clear. count is
    // a copy, which is enough because a change in the store rebuilds the card.
    const auto enable = [clear, this, count] { clear->setEnabled(!clearing_.value() && count > 0); };
    // clearing_ belongs to the page and outlives the button, so the button is the connection's
    // context and a rebuilt card leaves no call to a deleted one.
    connect(&clearing_, &Listenable::changed, clear, enable);
    // Connecting does not run the function, so the first state is set here; this also keeps the
    // button disabled if the card is rebuilt in the middle of clearing.
    enable();
    connect(clear, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("settings"), [this] { return clearMedia(); }); });
    column->addWidget(clear);
    // Reads as "Kept · 1 item, 512 bytes" or "Not kept · 0 items, 0 bytes". Items can remain while
    // keeping is off, because switching it off does not clear them.
    const QString summary = (media_.keepMedia() ? QStringLiteral("Kept") : QStringLiteral("Not kept")) +
                            QStringLiteral(" · ") + QString::number(count) +
                            (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) + QStringLiteral(", ") + size;
    return new VeltoFoldCard(folds_, mediaKey,
                             {.icon = QStringLiteral("photo_library"), .title = QStringLiteral("Media on this device"),
                              .subtitle = summary, .body = body},
                             std::nullopt, false, parent);
}

QCoro::Task<> SettingsPage::clearMedia() {
    // Named first: a braced temporary inside a co_await is destroyed twice by g++ 12.
    VeltoConfirmParts parts{.words = QStringLiteral("Frees ") + sizeText(media_.totalBytes()) +
                                     QStringLiteral(". Your chats keep them; they download again when opened."),
                            .confirmLabel = QStringLiteral("Clear"),
                            .destructive = true};
    auto asking = guarded(this, veltoConfirm(this, QStringLiteral("Clear media on this device?"), std::move(parts)));
    const bool sure = co_await asking;
    if (!sure) co_return;
    // Set only after the member has agreed, so a cancelled question leaves the button as it was.
    clearing_.setValue(true);
    // attempt turns an exception into a value. Thrown straight through the co_await, it would skip
    // the line that resets clearing_, and the Clear button would stay disabled.
    auto clearing = attempt([&] { return guarded(this, changes_.clear()); });
    const std::exception_ptr failure = (co_await clearing).failure();
    clearing_.setValue(false);
    // A null failure means the clearing went through.
    NotificationBar::show(this, failure ? friendlyError(failure) : QStringLiteral("Media cleared from this device."));
}

QWidget* SettingsPage::callSoundCard(QWidget* parent) {
    const bool even = CallLeveler::on().value();
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(switchRow(QStringLiteral("Even out volume"), QStringLiteral("Turns quiet voices up and loud ones down"), even, body,
                                [this](bool on) {
                                    apply(
                                        [on]() -> QCoro::Task<> {
                                            // apply expects a task, so the plain call is wrapped
                                            // in a coroutine that ends at once. A coroutine lambda
                                            // reads its captures from the lambda object, not from
                                            // its own frame, so that object must live until the
                                            // body has finished; apply holds it in a
                                            // std::function.
                                            CallLeveler::set(on);
                                            co_return;
                                        },
                                        QStringLiteral("Even out volume: ") + onOff(on) + QLatin1Char('.'));
                                }));
    column->addWidget(switchRow(QStringLiteral("Stereo in Music mode"), QStringLiteral("When the microphone supports it"),
                                CallStereo::on().value(), body, [this](bool on) {
                                    apply(
                                        [on]() -> QCoro::Task<> {
                                            CallStereo::set(on);
                                            co_return;
                                        },
                                        QStringLiteral("Stereo in Music mode: ") + onOff(on) + QLatin1Char('.'));
                                }));
    return new VeltoFoldCard(folds_, callSoundKey,
                             {.icon = QStringLiteral("equalizer"), .title = QStringLiteral("Call sound"),
                              .subtitle = even ? QStringLiteral("Volume evened") : QStringLiteral("Off"), .body = body},
                             std::nullopt, false, parent);
}

QWidget* SettingsPage::videoQualityCard(QWidget* parent) {
    const VideoQuality::Value chosen = VideoQuality::current().value();
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    // The group belongs to the body, so each rebuild starts with a new group and no radio of the
    // old content in it.
    auto* group = new QButtonGroup(body);
    for (VideoQuality::Value value : {VideoQuality::saver, VideoQuality::standard, VideoQuality::high}) {
        column->addWidget(radioRow(VideoQuality::label(value), VideoQuality::description(value), value == chosen, group, body,
                                   [this, value] {
                                       apply(
                                           [this, value]() -> QCoro::Task<> {
                                               // Changing the value makes VideoQuality::current()
                                               // rebuild this very card, so the lambda captures the
                                               // page and the value and no widget of the card.
                                               VideoQuality::set(value, prefs_);
                                               co_return;
                                           },
                                           QStringLiteral("Video quality: ") + VideoQuality::label(value) + QLatin1Char('.'));
                                   }));
    }
    return new VeltoFoldCard(folds_, videoQualityKey,
                             {.icon = QStringLiteral("videocam"), .title = QStringLiteral("Video quality"),
                              .subtitle = QStringLiteral("Video notes and reactions · ") + VideoQuality::label(chosen),
                              .body = body},
                             std::nullopt, false, parent);
}

QWidget* SettingsPage::attachedVideosCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    // Read once for this build; it marks the chosen row and gives the subtitle, so the two agree.
    const AttachedVideoSize::Value chosen = AttachedVideoSize::current().value();
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(body);
    for (AttachedVideoSize::Value value : {AttachedVideoSize::saver, AttachedVideoSize::smaller, AttachedVideoSize::original}) {
        column->addWidget(radioRow(AttachedVideoSize::label(value), AttachedVideoSize::description(value), value == chosen,
                                   group, body, [this, value] {
                                       apply(
                                           [this, value]() -> QCoro::Task<> {
                                               // This change rebuilds the whole list, this card
                                               // included. The confirmation still appears, because
                                               // the task that shows it belongs to the page.
                                               AttachedVideoSize::set(value, prefs_);
                                               co_return;
                                           },
                                             QStringLiteral("Attached videos: ") + AttachedVideoSize::label(value) +
                                                 QLatin1Char('.'));
                                   }));
    }
    auto* note = new QLabel(QStringLiteral("Making videos smaller works on Android; here they go as they are."), body);
    note->setWordWrap(true);
    theme.text.bodySmall.withColour(theme.mutedText()).applyTo(note);
    column->addWidget(note);
    return new VeltoFoldCard(folds_, attachedVideosKey,
                             {.icon = QStringLiteral("movie"), .title = QStringLiteral("Attached videos"),
                              .subtitle = AttachedVideoSize::label(chosen), .body = body},
                             std::nullopt, false, parent);
}

// The transcriber's card with the captions switch as its extra row, following VideoCaptions.
QWidget* SettingsPage::transcriberCard(QWidget* parent) {
    // A function that makes the row, handed to the card to call with its own parent. The rebuild
    // sits inside it, so a change of the captions setting replaces just this row and leaves the
    // transcriber card standing.
    const TranscriberCard::ExtraRow captions = [this](QWidget* parent) -> QWidget* {
        return PlaceKeeper::rebuild(&VideoCaptions::instance(), [this](QWidget* parent) {
            return switchRow(QStringLiteral("Captions on video messages"),
                             QStringLiteral("Writes down what's said in video messages and shows it as captions. This device only."),
                             VideoCaptions::instance().on(), parent, [this](bool on) {
                                 apply([on] { return VideoCaptions::instance().setOn(on); },
                                       QStringLiteral("Captions on video messages: ") + onOff(on) + QLatin1Char('.'));
                             });
        }, parent);
    };
    return new TranscriberCard(folds_, QStringLiteral("zavevid.settings.transcriber"), {captions},
                               TranscriptionSettings::instance(), WhisperTranscriber::instance(), parent);
}

void SettingsPage::apply(std::function<QCoro::Task<>()> change, const QString& text, std::function<void()> undo) {
    // The page owns the task, not the card that started it, because the change itself often
    // replaces that card. change, text and undo are moved or copied into the closure, since apply
    // returns before the task has ended.
    startOwnedTask(this, QStringLiteral("settings"),
                   [this, change = std::move(change), text, undo = std::move(undo)]() -> QCoro::Task<> {
                       // change is called inside attempt, so an exception from its task arrives as
                       // a failed Attempt and the code below still runs.
                       auto changing = attempt([&] { return guarded(this, change()); });
                       const Attempt<> changed = co_await changing;
                       // On failure the undo comes first, so the control already shows the old
                       // value when the error appears. undo may be empty; the media switch passes
                       // one because its row would otherwise keep showing the value that was not
                       // stored.
                       if (!changed) {
                           if (undo) undo();
                           NotificationBar::show(this, friendlyError(changed.failure()));
                           co_return;
                       }
                       // Reached only after the change has finished without an exception, so the
                       // line shown tells of something done, not of something still under way.
                       NotificationBar::show(this, text);
                   });
}

}  // namespace velto
