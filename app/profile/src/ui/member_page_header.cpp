// The member page's header: pictures, presence pills, name and pills, the PIN's QR code and
// sharing the profile.
#include "account/src/services/blocked_members.h"
#include "account/src/services/member_name.h"
#include "account/src/services/member_presences.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "account/src/ui/member_state_bars.h"
#include "api_client/src/api_client.h"
#include "members/src/chosen_pictures.h"
#include "members/src/last_online_words.h"
#include "members/src/member_pictures.h"
#include "pin_qr/src/ui/share_profile_link.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "profile/src/ui/pin_qr_thumb.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/pressable.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_label_pill.h"
#include "ui/src/controls/velto_name_text.h"
#include "ui/src/controls/velto_tool_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velto {

namespace {

// An unknown presence gets the neutral outline colour. The switch has no default, so a compiler
// can warn when a new presence is added; the last return covers a value outside the named ones.
QColor presenceColour(const Theme& theme, std::optional<MemberPresence> presence) {
    if (!presence) return theme.scheme.outline;
    switch (*presence) {
        case MemberPresence::now: return FixedRoles::status.good;
        case MemberPresence::today: return FixedRoles::status.recent;
        case MemberPresence::away: return FixedRoles::status.bad;
    }
    return theme.scheme.outline;
}

// The object name and the selector in the style sheet must stay the same, or the border and
// padding are lost. The selector also keeps the style from spreading to child widgets. The border
// colour is written with its alpha, so a translucent colour stays translucent.
QLabel* makePresencePill(const Theme& theme, const QString& text, QColor border, QWidget* parent) {
    auto* pill = new QLabel(text, parent);
    pill->setObjectName("presencePill");
    theme.text.labelSmall.withColour(theme.scheme.onSurface).applyTo(pill);
    pill->setStyleSheet(QStringLiteral("QLabel#presencePill { border: 1px solid %1; border-radius: 10px; padding: %2px %3px; }")
                            .arg(border.name(QColor::HexArgb))
                            .arg(theme.metrics.spacing.xxs)
                            .arg(theme.metrics.spacing.s));
    pill->setAlignment(Qt::AlignCenter);
    return pill;
}

// A member picture that answers a click.
class TappablePicture : public Pressable {
public:
    TappablePicture(MemberPictureOptions options, MemberPictureSources sources, std::function<void()> onTap,
                    QString tooltip, QWidget* parent)
        : Pressable(parent, std::move(onTap)) {
        flushColumn(this)->addWidget(new MemberPicture(std::move(options), std::move(sources), this));
        if (!tooltip.isEmpty()) setToolTip(tooltip);
    }
};

}  // namespace

// Makes a new button per call, owned by the given parent; headerRow places it either under the QR
// code or alone.
QWidget* MemberProfilePage::refreshButton(QWidget* parent) {
    return new VeltoToolButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { refresh(); }, parent);
}

// Puts the header on the left, taking the spare width, and the tools on the right. With a PIN that
// is the QR code above share and refresh; with an unset or empty PIN there is nothing to encode or
// share, so only refresh remains.
QWidget* MemberProfilePage::headerRow(QWidget* parent) {
    const Theme& theme = Theme::of(this);
    auto* row = new QWidget(parent);
    QHBoxLayout* layout = flushRow(row, theme.metrics.spacing.m);
    layout->addWidget(header(row), 1);
    const std::optional<QString> pin = shownPin();
    if (pin && !pin->isEmpty()) {
        auto* code = new QWidget(row);
        auto* codeColumn = new QVBoxLayout(code);
        codeColumn->setContentsMargins(0, 0, 0, 0);
        const QString name = shownName();
        // Opens the PIN's QR page for them, as the own profile's code does for the member.
        codeColumn->addWidget(
            new PinQrThumb(*pin, name, VeltoPins::inviteLink(services_.account.api().baseUrl(), *pin).toString(), code), 0,
            Qt::AlignHCenter);
        // Name and PIN are captured by value, the PIN taken out of its optional, because the click
        // comes long after this method's locals are gone.
        auto* shareCircle = new VeltoActionCircle(
            VeltoAction::share, 40,
            [this, name, pin = *pin] { startOwnedTask(this, QStringLiteral("share profile"), [this, name, pin] {
                                           return share(name, pin);
                                       }); },
            QStringLiteral("Share their profile"), code);
        auto* tools = new QHBoxLayout;
        tools->addWidget(shareCircle);
        tools->addWidget(refreshButton(code));
        codeColumn->addLayout(tools);
        // Works only after addLayout, since setAlignment looks the layout up among those already
        // added.
        codeColumn->setAlignment(tools, Qt::AlignHCenter);
        layout->addWidget(code, 0, Qt::AlignTop);
    } else {
        layout->addWidget(refreshButton(row), 0, Qt::AlignTop);
    }
    return row;
}

// Stacks the parts from top to bottom. The pill makers may return null, so each result is checked
// before it is added.
QWidget* MemberProfilePage::header(QWidget* parent) {
    const Theme& theme = Theme::of(this);
    auto* column = new QWidget(parent);
    QVBoxLayout* layout = flushColumn(column, theme.metrics.spacing.s);
    layout->setAlignment(Qt::AlignHCenter);
    // Notes both presences as they stood when this header was built, the member's own first and
    // the device's second.
    shownPresence_ = {services_.presences.of(userId_), services_.presences.reachedOf(userId_)};
    if (QWidget* device = devicePill(column)) layout->addWidget(device, 0, Qt::AlignHCenter);
    layout->addWidget(headerPicture(column), 0, Qt::AlignHCenter);
    if (QWidget* them = presencePill(column)) layout->addWidget(them, 0, Qt::AlignHCenter);
    std::optional<QColor> colour;
    // An unfilled hook and a hook that answers none both leave the colour unset, and the name text
    // is then made without one.
    if (MemberPageHooks::hooks.friendColourOf) colour = MemberPageHooks::hooks.friendColourOf(userId_);
    auto* name = new VeltoNameText(shownName(), colour, theme.text.titleLarge, column);
    name->setObjectName("memberName");
    layout->addWidget(name, 0, Qt::AlignHCenter);
    if (profile_ && profile_->mutualZavevid) {
        layout->addWidget(new VeltoLabelPill(QStringLiteral("Zavevid"), FixedRoles::status.good, std::nullopt,
                                             QStringLiteral("verified_user"), column),
                          0, Qt::AlignHCenter);
    }
    layout->addWidget(new BlockedBadge(services_.blocks, userId_, QMargins(), column), 0, Qt::AlignHCenter);
    // Points at the newest header; the widget itself belongs to its parent.
    header_ = column;
    return column;
}

// Null before the profile has loaded or when there are no words for the device's last contact. The
// words come from the profile but the colour from the presence service, so a pill with words can
// still have the neutral outline.
QWidget* MemberProfilePage::devicePill(QWidget* parent) {
    if (!profile_) return nullptr;
    const std::optional<QString> reached = lastOnlineWords(profile_->lastReached);
    if (!reached) return nullptr;
    const Theme& theme = Theme::of(this);
    return makePresencePill(theme, QStringLiteral("A device: ") + *reached,
                            presenceColour(theme, services_.presences.reachedOf(userId_)), parent);
}

QWidget* MemberProfilePage::presencePill(QWidget* parent) {
    if (!profile_) return nullptr;
    const Theme& theme = Theme::of(this);
    const std::optional<QString> online = lastOnlineWords(profile_->lastOnline);
    // The same test that decides whether devicePill shows anything, so the wording fits what
    // stands above the picture. With both known this pill starts "Them: "; with only the member's
    // own time it starts "Last online: ".
    const bool withDevice = lastOnlineWords(profile_->lastReached).has_value();
    if (online) {
        const QString lead = withDevice ? QStringLiteral("Them: ") : QStringLiteral("Last online: ");
        return makePresencePill(theme, lead + *online, presenceColour(theme, services_.presences.of(userId_)), parent);
    }
    // Reached when only the device's time is known. With neither known there is no pill at all.
    if (withDevice) return makePresencePill(theme, QStringLiteral("Them: hidden"), FixedRoles::status.unknown, parent);
    return nullptr;
}

// Lays the pictures over each other in a two by two grid: the main one spans all four cells, while
// the small one and its dot share the lower left cell. Which picture is in use is read once and
// captured by the taps, so a later change needs a rebuilt header for taps and pictures to match.
QWidget* MemberProfilePage::headerPicture(QWidget* parent) {
    const QString name = shownName();
    const bool chosenInUse = services_.chosen.inUse(userId_);
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    MemberPictureOptions main{.userId = userId_, .name = name, .radius = double(kPictureRadius), .withStatus = true};
    // With the chosen picture in use this passes false and opens at the chosen one; otherwise it
    // passes true and opens at theirs. The small picture below passes the opposite.
    grid->addWidget(new TappablePicture(main, services_.pictures, [this, chosenInUse] { enlarge(!chosenInUse); },
                                        QStringLiteral("Enlarge"), box),
                    0, 0, 2, 2, Qt::AlignCenter);
    // A chosen picture may be kept without being in use, so the small one shows whichever of the
    // two the main one does not.
    if (services_.chosen.kept(userId_)) {
        // The other picture, small, over the lower left of the main one.
        MemberPictureOptions other{.showKept = !chosenInUse, .theirsOnly = chosenInUse, .userId = userId_,
                                   .name = name, .radius = 23.52};
        const QString tooltip = chosenInUse ? QStringLiteral("Their own picture") : QStringLiteral("Your picture for them");
        auto* small = new TappablePicture(other, services_.pictures, [this, chosenInUse] { enlarge(chosenInUse); },
                                          tooltip, box);
        small->setAccessibleName(tooltip);
        grid->addWidget(small, 1, 0, Qt::AlignBottom | Qt::AlignLeft);
        // Sits inside the kept branch: without a kept picture there is no small one to mark.
        if (services_.chosen.theirsIsNew(userId_)) {
            auto* dot = new QLabel(box);
            dot->setFixedSize(14, 14);
            dot->setAccessibleName(QStringLiteral("New picture"));
            // The placeholders go by number, not by place in the text: the surface colour fills
            // %1, the border, and the status colour fills %2, the background. A radius of 7 on a
            // 14 pixel square makes it round.
            dot->setStyleSheet(QStringLiteral("background: %2; border: 2px solid %1; border-radius: 7px;")
                                   .arg(Theme::of(this).scheme.surface.name(), FixedRoles::status.bad.name()));
            grid->addWidget(dot, 1, 0, Qt::AlignTop | Qt::AlignRight);
        }
    }
    return box;
}

// Collects the pictures at hand, theirs before the chosen one, and hands them to the viewer hook.
// Without that hook a tap does nothing.
void MemberProfilePage::enlarge(bool startAtTheirs) {
    if (!MemberPageHooks::hooks.showPictures) return;
    const QString name = shownName();
    QList<QPair<QByteArray, QString>> pictures;
    if (services_.pictures.pictures) {
        if (const PictureBytes theirs = services_.pictures.pictures->now(userId_))
            pictures.append({*theirs, name + QStringLiteral("'s picture")});
    }
    if (const PictureBytes chosen = services_.chosen.kept(userId_))
        pictures.append({*chosen, QStringLiteral("Your picture for ") + name});
    if (pictures.isEmpty()) return;
    const bool hasChosen = services_.chosen.kept(userId_).has_value();
    // With both pictures the list has size 2, so theirs is index 0 and the chosen one 2 - 1 = 1.
    // With only one picture each path gives 0, so the index stays in range even when the picture
    // asked for is absent.
    const int start = startAtTheirs || !hasChosen ? 0 : int(pictures.size()) - 1;
    // The list is captured by value, so the task has its own copy after this method returns.
    startOwnedTask(this, QStringLiteral("member pictures"), [this, pictures, start] {
        return MemberPageHooks::hooks.showPictures(this, pictures, start);
    });
}

// The texts are taken by value so that the coroutine keeps its own copies while it is suspended.
QCoro::Task<> MemberProfilePage::share(QString name, QString pin) {
    const QString link = VeltoPins::inviteLink(services_.account.api().baseUrl(), pin).toString();
    const QString text = QStringLiteral("Add ") + name + QStringLiteral(" on Velto One: their pin is ") + pin +
                         QStringLiteral(". ") + link;
    // Stays empty when the hook is unfilled, and is passed on empty in that case.
    ShareInChats inChats;
    if (MemberPageHooks::hooks.shareProfileInChats) {
        // Copies the id instead of capturing the page, so this callback does not depend on the
        // page still being there.
        inChats = [userId = userId_](QWidget* context, QString shared) {
            return MemberPageHooks::hooks.shareProfileInChats(context, userId, std::move(shared));
        };
    }
    const QString title = QStringLiteral("Share ") + name + QStringLiteral("'s profile");
    // Held in a local, the guarded task lives in the coroutine's frame for the whole wait.
    auto sharing = guarded(this, shareProfileLink(this, text, title, std::move(inChats)));
    co_await sharing;
}

}  // namespace velto
