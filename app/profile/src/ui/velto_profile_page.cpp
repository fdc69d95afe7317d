#include "profile/src/ui/velto_profile_page.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/mutual_locations.h"
#include "account/src/services/social_provider.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "account/src/ui/appear_offline_pills.h"
#include "account/src/ui/passwords_page.h"
#include "account/src/ui/social_link_button.h"
#include "profile/src/ui/pin_qr_thumb.h"
#include "profile/src/ui/profile_action_buttons.h"
#include "profile/src/ui/profile_picture.h"
#include "profile/src/ui/velto_profile_pins_card.h"
#include "profile/src/ui/velto_profile_who_words.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/bind_to.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit/src/ui/keyed_row_list.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/controls/text_size_card.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_pulse.h"
#include "ui/src/controls/velto_tool_button.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/kit_accessible.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/location_shares_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace velto {

namespace {

QLabel* textLine(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    style.applyTo(label);
    return label;
}

QWidget* card(QWidget* content, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const int l = theme.metrics.spacing.l;
    return new VeltoCard(content, QMargins(l, l, l, l), QMargins(0, theme.metrics.spacing.xs, 0, theme.metrics.spacing.xs), parent);
}

ListRow* row(const QString& title, const QString& subtitle, const QString& trailingIcon, std::function<void()> onTap,
             QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    QWidget* trailing = trailingIcon.isEmpty() ? nullptr : new VeltoIcon(trailingIcon, 20, theme.scheme.onSurface, parent);
    auto* made = new ListRow(ListRowParts{.title = title, .subtitle = subtitle, .trailing = trailing, .subtitleLines = 3}, parent);
    if (onTap) {
        made->setOnTap(std::move(onTap));
        KitAccessible::markButton(made);
    }
    made->setAccessibleName(title);
    return made;
}

// Holds one section of the page and builds it again only when what it shows has changed.
class SectionHolder : public QWidget {
public:
    explicit SectionHolder(QWidget* parent = nullptr) : QWidget(parent), column_(flushColumn(this)) {}

    void fill(const QStringList& shows, const std::function<QWidget*(QWidget*)>& build, Qt::Alignment alignment) {
        if (content_ && shows == shown_) return;
        delete content_;
        shown_ = shows;
        content_ = build(this);
        column_->addWidget(content_, 0, alignment);
    }

private:
    QVBoxLayout* column_;
    QWidget* content_ = nullptr;
    QStringList shown_;
};

}  // namespace

VeltoProfilePage::VeltoProfilePage(bool practice, VeltoProfile& profile, QWidget* parent)
    : VeltoProfilePage(practice, VeltoProfileServices::app(profile), parent) {}

VeltoProfilePage::VeltoProfilePage(bool practice, VeltoProfileServices services, QWidget* parent)
    : PageFrame(QStringLiteral("Profile"), parent), services_(services), profile_(services.profile), flashPractice_(practice) {
    setReadableWidth(true);
    VeltoFolds::instance().load();
    if (practice) {
        VeltoFolds::instance().set(QStringLiteral("profile.logging_in"), true);
        startOwnedTask(this, QStringLiteral("practice"), [this] { return scrollToPractice(); });
    }
    refreshing_ = new PageTask(this, QStringLiteral("profile refresh"), [this] { return refresh(); });
    auto* again = new QShortcut(QKeySequence::Refresh, this);
    again->setContext(Qt::WidgetWithChildrenShortcut);
    connect(again, &QShortcut::activated, refreshing_, &PageTask::start);
    edits_ = new VeltoProfileEdits(*this, services_);
    connect(edits_, &VeltoProfileEdits::changed, this, &VeltoProfilePage::redraw);
    sections_ = new KeyedRowList(body());
    sections_->setSpacing(Theme::of(this).metrics.spacing.s);
    bodyLayout()->insertWidget(0, sections_);
    bindTo(this, &profile_, &VeltoProfile::changed, [this] { redraw(); });
    bindTo(this, &services_.pins, &VeltoPins::changed, [this] { redraw(); });
    bindTo(this, &services_.appearOffline, &AppearOffline::changed, [this] { redraw(); });
    startTask(QStringLiteral("profile"), profile_.refresh());
    startTask(QStringLiteral("pins"), services_.pins.refresh());
    startTask(QStringLiteral("appear offline"), services_.appearOffline.load());
    startTask(QStringLiteral("mutual locations"), [](MutualLocations& locations) -> QCoro::Task<> {
        auto loading = locations.load();
        co_await loading;
    }(services_.locations));
    if (hooks.loadBatteryShares) startTask(QStringLiteral("battery shares"), hooks.loadBatteryShares());
    startOwnedTask(this, QStringLiteral("who can see lists"), [this]() -> QCoro::Task<> {
        try {
            auto reading = guarded(this, profile_.loadVisibilityLists());
            co_await reading;
        } catch (const std::exception& error) {
            debugLine(QStringLiteral("who can see lists: ") + QString::fromUtf8(error.what()));
        }
    });
    startOwnedTask(this, QStringLiteral("handle lock"), [this] { return edits_->readHandleLock(); });
}

QCoro::Task<> VeltoProfilePage::refresh() {
    auto profile = profile_.refresh();
    auto pins = services_.pins.refresh();
    co_await std::move(profile);
    co_await std::move(pins);
}

// After the first frame and a short pause, the practice button glides to a third of the way
// down the view, so the member sees what to press.
QCoro::Task<> VeltoProfilePage::scrollToPractice() {
    auto waiting = guarded(this, delay(std::chrono::milliseconds(400)));
    co_await waiting;
    QWidget* target = practiceButton_ ? practiceButton_.data() : securityCard_.data();
    QScrollArea* area = nullptr;
    for (QWidget* up = body(); up && !area; up = up->parentWidget()) area = qobject_cast<QScrollArea*>(up);
    if (!target || !area || !area->widget()) co_return;
    QScrollBar* bar = area->verticalScrollBar();
    const int goal = std::clamp(target->mapTo(area->widget(), QPoint(0, 0)).y() - int(area->viewport()->height() * 0.3),
                                bar->minimum(), bar->maximum());
    const int from = bar->value();
    constexpr int kSteps = 25;  // 400 ms in 16 ms frames
    for (int step = 1; step <= kSteps; ++step) {
        auto waiting = guarded(this, delay(std::chrono::milliseconds(16)));
        co_await waiting;
        const double t = double(step) / kSteps;
        const double eased = 1 - (1 - t) * (1 - t);
        bar->setValue(from + int((goal - from) * eased));
    }
}

bool VeltoProfilePage::nameIsLoginName(const QString& nickname, const QString& handle) {
    const auto plain = [](QString text) {
        text = text.trimmed();
        if (text.startsWith(QLatin1Char('@'))) text.remove(0, 1);
        return text.toLower();
    };
    const QString name = plain(nickname);
    return !name.isEmpty() && name == plain(handle);
}

void VeltoProfilePage::redraw() {
    sections_->setItems(
        sections(), [](const Section& section) { return section.key; }, [](const Section&) { return new SectionHolder; },
        [](QWidget* holder, const Section& section) {
            static_cast<SectionHolder*>(holder)->fill(section.shows, section.build, section.alignment);
        });
}

// The page's column from the top: the header (picture, name, actions), the name card, the cards
// other features add, who can see what, the pins, the text size, login security, the contact
// card and the end buttons. Each lists what it shows, so a change rebuilds only its own part.
std::vector<VeltoProfilePage::Section> VeltoProfilePage::sections() {
    const auto& profile = profile_.profile();
    const QString nickname = profile ? profile->publicNickname.value_or(QString()) : QString();
    const QString handle = profile ? profile->publicHandle.value_or(QString()) : QString();
    const std::optional<QString> pin = services_.pins.first();
    const QString firstPin = pin.value_or(QString());
    const QString link = pin ? services_.pins.inviteLink(*pin).toString() : QString();
    const auto on = [](bool value) { return value ? QStringLiteral("on") : QString(); };

    std::vector<Section> all;
    all.push_back({QStringLiteral("top"), {firstPin, link}, [this](QWidget* parent) { return headerRow(parent); }});
    all.push_back({QStringLiteral("change picture"), {}, [this](QWidget* parent) { return changePictureButton(parent); },
                   Qt::AlignHCenter});
    all.push_back({QStringLiteral("name"), {profile_.displayName()}, [this](QWidget* parent) {
                       const Theme& theme = Theme::of(parent);
                       QLabel* name = textLine(profile_.displayName(), theme.text.headlineSmall.withColour(theme.scheme.onSurface), parent);
                       name->setAlignment(Qt::AlignHCenter);
                       return name;
                   }});
    all.push_back({QStringLiteral("actions"), {firstPin, on(services_.appearOffline.everyone())},
                   [this](QWidget* parent) { return actionButtons(parent); }});
    if (profile_.loading()) all.push_back({QStringLiteral("loading"), {}, [this](QWidget* parent) { return loadingBar(parent); }});
    if (const std::optional<QString>& error = profile_.error()) {
        all.push_back({QStringLiteral("error"), {*error}, [text = *error](QWidget* parent) {
                           const Theme& theme = Theme::of(parent);
                           QLabel* line = textLine(text, theme.text.bodyMedium.withColour(theme.scheme.error), parent);
                           line->setAlignment(Qt::AlignHCenter);
                           return line;
                       }});
    }
    all.push_back({QStringLiteral("name card"), {nickname, handle, profile_.firstPin().value_or(QString())},
                   [this](QWidget* parent) { return nameCard(parent); }});
    for (size_t i = 0; i < hooks.cards.size(); ++i) all.push_back({QStringLiteral("card %1").arg(i), {}, hooks.cards[i]});
    QStringList whoSees{on(bool(profile))};
    for (int which = 0; which < 3; ++which) whoSees << whoWords(profile_, whoSettings()[size_t(which)], modeOf(profile, which));
    all.push_back({QStringLiteral("who can see"), whoSees, [this](QWidget* parent) { return whoCanSeeCard(parent); }});
    // The pins card redraws itself.
    all.push_back({QStringLiteral("pins"), {}, [this](QWidget* parent) {
                       return new VeltoProfilePinsCard(services_.pins, VeltoFolds::instance(), parent);
                   }});
    all.push_back({QStringLiteral("text size"), {}, [](QWidget* parent) {
                       return new TextSizeCard(QStringLiteral("profile.text_size"), VeltoFolds::instance(), parent);
                   }});
    all.push_back({QStringLiteral("security"), {QString::number(profile_.veltoId()), handle, on(edits_->handleIsLocked()), on(flashPractice_)},
                   [this](QWidget* parent) { return securityCard(parent); }});
    if (profile && (profile->email1 || profile->phone1)) {
        all.push_back({QStringLiteral("contact"),
                       {profile->email1.value_or(QString()), on(profile->emailVerified), profile->phone1.value_or(QString()),
                        on(profile->phoneVerified)},
                       [this](QWidget* parent) { return contactCard(parent); }});
    }
    all.push_back({QStringLiteral("end"), {on(edits_->deleting())}, [this](QWidget* parent) { return endButtons(parent); }});
    return all;
}

QWidget* VeltoProfilePage::changePictureButton(QWidget* parent) {
    auto* change = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Change picture"), QStringLiteral("edit"), parent);
    change->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(change, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("profile picture"), [this] { return edits_->changePicture(); }); });
    return change;
}

QWidget* VeltoProfilePage::loadingBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setAccessibleName(QStringLiteral("Loading your profile"));
    return bar;
}

// The refresh button at the left, the picture in the middle of what is left and the first
// pin's QR code at the right; nothing is held wider than a narrow window.
QWidget* VeltoProfilePage::headerRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(new VeltoToolButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] {
                        // Started once the press is over: a read redraws the page, button and all.
                        QMetaObject::invokeMethod(refreshing_, &PageTask::start, Qt::QueuedConnection);
                    }, row),
                    0, Qt::AlignTop);
    line->addStretch(1);
    line->addWidget(new ProfilePicture(56, profile_, row), 0, Qt::AlignVCenter);
    line->addStretch(1);
    if (const std::optional<QString> pin = services_.pins.first())
        line->addWidget(new PinQrThumb(*pin, std::nullopt, services_.pins.inviteLink(*pin).toString(), row), 0, Qt::AlignTop);
    return row;
}

QWidget* VeltoProfilePage::actionButtons(QWidget* parent) {
    AppearOffline& offline = services_.appearOffline;
    const bool hidden = offline.everyone();
    std::vector<ProfileAction> actions{
        {VeltoAction::appearOffline, QStringLiteral("Appear offline"), [this, &offline, hidden] {
             startOwnedTask(this, QStringLiteral("appear offline"), [this, &offline, hidden] {
                 return setAppearOfflineToEveryone(this, !hidden, offline);
             });
         }}};
    if (const std::optional<QString> pin = services_.pins.first()) {
        actions.push_back({QStringLiteral("content_copy"), QStringLiteral("Copy"), [this, pin = *pin] { copyPin(this, pin); }});
        actions.push_back({VeltoAction::share, QStringLiteral("Share"), [this, pin = *pin] {
                               startOwnedTask(this, QStringLiteral("share profile"), [this, pin] { return edits_->shareMine(pin); });
                           }});
    }
    QSet<QString> on;
    if (hidden) on.insert(QStringLiteral("Appear offline"));
    return new ProfileActionButtons(std::move(actions), on, parent);
}

QWidget* VeltoProfilePage::nameCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    const auto& profile = profile_.profile();
    const QString nickname = profile ? profile->publicNickname.value_or(QString()) : QString();
    column->addWidget(row(QStringLiteral("Your name"), nickname.isEmpty() ? QStringLiteral("Not set") : nickname, QStringLiteral("edit"),
                          [this] { startOwnedTask(this, QStringLiteral("name"), [this] { return edits_->editNickname(); }); }, content));
    if (profile && nameIsLoginName(nickname, profile->publicHandle.value_or(QString()))) {
        const QString pin = profile_.firstPin().value_or(QStringLiteral("your pin"));
        column->addWidget(textLine(QStringLiteral("Same as your login handle (private). Zavevid see ") + pin + QStringLiteral(" instead."),
                                   theme.text.bodyMedium.withWeight(700).withColour(theme.scheme.error), content));
    }
    return card(content, parent);
}

QWidget* VeltoProfilePage::whoCanSeeCard(QWidget* parent) {
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    QStringList summary;
    const QStringList words{QStringLiteral("Picture "), QStringLiteral("Online "), QStringLiteral("Last seen ")};
    for (int which = 0; which < 3; ++which) {
        const WhoSetting& setting = whoSettings()[size_t(which)];
        const QString said = whoWords(profile_, setting, modeOf(profile_.profile(), which));
        summary.append(words[which] + said);
        std::function<void()> tap;
        if (profile_.profile()) tap = [this, which] { startOwnedTask(this, QStringLiteral("who can see"), [this, which] { return edits_->pickWhoSees(which); }); };
        ListRow* line = row(setting.row, said, QStringLiteral("chevron_right"), tap, content);
        line->setEnabled(bool(tap));
        column->addWidget(line);
    }
    if (hooks.batteryRow) column->addWidget(hooks.batteryRow(content));
    auto* location = new LocationWhoRow(services_.locations, content);
    // Its title wraps, as the card's own rows' texts do, rather than widen a narrow window. The
    // row makes its texts anew when the shares change, so they are wrapped again after it.
    const auto wrap = [location] {
        for (QLabel* text : location->findChildren<QLabel*>()) text->setWordWrap(true);
    };
    wrap();
    connect(&services_.locations, &MutualLocations::changed, location, wrap);
    column->addWidget(location);
    VeltoPanelContent panel{.icon = QStringLiteral("visibility"), .title = QStringLiteral("Who can see"),
                            .subtitle = summary.join(QStringLiteral(" · ")), .body = content};
    return new VeltoFoldCard(VeltoFolds::instance(), QStringLiteral("profile.who_can_see"), panel, std::nullopt, false, parent);
}

QWidget* VeltoProfilePage::securityCard(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* content = new QWidget(parent);
    QVBoxLayout* column = flushColumn(content, theme.metrics.spacing.s);
    for (const SocialProvider& provider : SocialProvider::available()) column->addWidget(new SocialLinkButton(services_.account, provider, content));
    const QString warning = QStringLiteral("Don’t share this with anyone. It’s for logging in. Give out a public pin instead.");
    column->addWidget(row(QStringLiteral("Login number"), QString::number(profile_.veltoId()) + QStringLiteral("\n") + warning, {}, {}, content));
    const auto& profile = profile_.profile();
    const QString handle = profile ? profile->publicHandle.value_or(QString()) : QString();
    ListRow* handleRow = row(QStringLiteral("Login handle"), (handle.isEmpty() ? QStringLiteral("Not set") : handle) + QStringLiteral("\n") + warning,
                             edits_->handleIsLocked() ? QStringLiteral("lock") : QStringLiteral("edit"),
                             [this] { startOwnedTask(this, QStringLiteral("handle"), [this] { return edits_->editHandle(); }); }, content);
    if (edits_->handleIsLocked()) handleRow->setAccessibleDescription(QStringLiteral("Locked"));
    column->addWidget(handleRow);
    column->addWidget(practiceButton(content));
    auto* passwords = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Velto passwords"), QStringLiteral("password"), content);
    connect(passwords, &QPushButton::clicked, this, [this] {
        VeltoAccount& account = services_.account;
        if (Navigator* navigator = Navigator::of(this)) navigator->open(PageRoute::of([&account] { return new PasswordsPage(account); }));
    });
    column->addWidget(passwords);
    for (const CardBuilder& build : hooks.securityCards) column->addWidget(build(content));
    VeltoPanelContent panel{.icon = QStringLiteral("shield"), .title = QStringLiteral("Account Security"),
                            .subtitle = QStringLiteral("Login, passwords, trusted friends"), .body = content};
    auto* made = new VeltoFoldCard(VeltoFolds::instance(), QStringLiteral("profile.logging_in"), panel, std::nullopt, false, parent);
    securityCard_ = made;
    return made;
}

QWidget* VeltoProfilePage::practiceButton(QWidget* parent) {
    auto* practise = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Practice logging in"), QStringLiteral("login"), parent);
    connect(practise, &QPushButton::clicked, this, [this] {
        if (flashPractice_) {
            flashPractice_ = false;
            QMetaObject::invokeMethod(this, &VeltoProfilePage::redraw, Qt::QueuedConnection);
        }
        startOwnedTask(this, QStringLiteral("practice"), [this] { return edits_->practise(); });
    });
    QWidget* shown = flashPractice_ ? static_cast<QWidget*>(new VeltoFlashing(practise, parent)) : practise;
    practiceButton_ = shown;
    return shown;
}

QWidget* VeltoProfilePage::contactCard(QWidget* parent) {
    const auto& profile = profile_.profile();
    if (!profile || (!profile->email1 && !profile->phone1)) return nullptr;
    auto* content = new QWidget(parent);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    const auto verified = [](bool on) { return on ? QStringLiteral("Verified") : QStringLiteral("Not verified"); };
    if (profile->email1) column->addWidget(row(*profile->email1, verified(profile->emailVerified), {}, {}, content));
    if (profile->phone1) column->addWidget(row(*profile->phone1, verified(profile->phoneVerified), {}, {}, content));
    return card(content, parent);
}

QWidget* VeltoProfilePage::endButtons(QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* box = new QWidget(parent);
    // Side by side where they fit, one under the other in a narrow window.
    auto* line = new FlowLayout(box, theme.metrics.spacing.s, theme.metrics.spacing.s);
    line->setContentsMargins(0, theme.metrics.spacing.m, 0, theme.metrics.spacing.m);
    auto* logOut = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Log out"), QStringLiteral("logout"), box);
    connect(logOut, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("log out"), [this]() -> QCoro::Task<> {
            auto asking = guarded(this, confirmLogOut(this, services_.account));
            const bool out = co_await asking;
            if (out) Navigator::close(this);
        });
    });
    auto* remove = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Delete account"), QStringLiteral("delete_forever"), box);
    remove->setStyleSheet(remove->styleSheet() + QStringLiteral("QPushButton:enabled{color:%1;border-color:%1;}").arg(theme.scheme.error.name()));
    remove->setEnabled(!edits_->deleting());
    connect(remove, &QPushButton::clicked, this, [this] { startOwnedTask(this, QStringLiteral("delete account"), [this] { return edits_->deleteAccount(); }); });
    line->addWidget(logOut);
    line->addWidget(remove);
    return box;
}

QCoro::Task<bool> confirmLogOut(const QWidget* context, VeltoAccount& account) {
    VeltoConfirmParts parts;
    parts.words = QStringLiteral("Your other devices stay logged in.");
    parts.confirmLabel = QStringLiteral("Log out");
    parts.destructive = true;
    if (!co_await veltoConfirm(context, QStringLiteral("Log out?"), parts)) co_return false;
    co_await account.logOut();
    co_return true;
}

}  // namespace velto
