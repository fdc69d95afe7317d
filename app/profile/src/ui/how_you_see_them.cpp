/*
 * Builds the card that sets a member's public name and picture beside the viewer's private ones,
 * the notice about a new picture and the edit sheet, and carries out the steps picked there. State
 * lives in the page and its services and is read afresh whenever something is built. Tapping Edit
 * builds the rows for that moment, the sheet closes with a Step number, and edit() passes it to
 * one step. Names are saved through page.run, picture changes go through pictureStep, and a
 * contact link is stored before the page is rebuilt.
 */
#include "profile/src/ui/how_you_see_them.h"

#include "account/src/services/member_name.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/server_time.h"
#include "members/src/chosen_pictures.h"
#include "profile/src/ui/choose_picture.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/wrapped_label.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/velto_icons.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto {

namespace {

QLabel* newPill(QWidget* parent) {
    const Spacing& gap = Theme::of(parent).metrics.spacing;
    auto* pill = new QLabel(QStringLiteral("NEW"), parent);
    pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; "
                                       "padding: %3px %4px; font-size: 10px; font-weight: 700; }")
                            .arg(FixedRoles::actions.ink.name(), FixedRoles::status.bad.name())
                            .arg(gap.xxs / 2)
                            .arg(gap.xs + gap.xxs));
    pill->setAlignment(Qt::AlignCenter);
    return pill;
}

QLabel* smallLabel(const Theme& theme, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    theme.text.labelSmall.withColour(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)).applyTo(label);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Starts a step of the card on behalf of the page, which owns it.
void startStep(MemberProfilePage& page, const QString& area, std::function<QCoro::Task<>()> step) {
    startOwnedTask(&page, area, std::move(step));
}

}  // namespace

// Leaves out the year when time falls in the same year as now. With now in 2025, a text such as
// "Mar 4, 2025" becomes "Mar 4", while one from 2024 keeps its year. Both arguments have to be in
// the same time zone, or a picture set around New Year may be judged by the wrong year; the
// callers here pass local times.
QString pictureDay(const QDateTime& time, const QDateTime& now) {
    QString day = monthDayYear(time);
    if (time.date().year() == now.date().year()) day.remove(QStringLiteral(", ") + QString::number(time.date().year()));
    return day;
}

// Gives one of three answers: no value when the dialog was cancelled or the name came back
// unchanged, an empty string when the private name is to go, or the new name, trimmed. Callers
// must keep the first two apart, since an empty string leads to a save.
QCoro::Task<std::optional<QString>> askNameForThem(const QWidget* context, std::optional<QString> current,
                                                   QString publicName) {
    const QString now = current.value_or(QString()).trimmed();
    AskTextOptions options;
    options.hint = publicName;
    options.initial = now;
    options.okLabel = QStringLiteral("Save");
    options.maxLength = 100;
    options.allowEmpty = true;
    options.below = [now](QWidget* parent) -> QWidget* {
        const Theme& theme = Theme::of(parent);
        auto* box = new QWidget(parent);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(smallLabel(theme, QStringLiteral("Only you see it."), box), 0, Qt::AlignLeft);
        if (!now.isEmpty()) {
            auto* remove = new QPushButton(QIcon(VeltoIcons::pixmap(QStringLiteral("backspace"), 18, theme.scheme.primary)),
                                           QStringLiteral("Remove name"), box);
            remove->setFlat(true);
            // Closes the dialog with an empty string, the same answer as saving a cleared field.
            // The button exists only when there is a name, so this answer differs from now and is
            // not mistaken for an unchanged one.
            QObject::connect(remove, &QPushButton::clicked, remove, [remove] { Navigator::close(remove, QString()); });
            column->addWidget(remove, 0, Qt::AlignLeft);
        }
        return box;
    };
    const QString title = QStringLiteral("Your name for them");
    const std::optional<QString> entered = co_await askText(context, title, options);
    if (!entered || entered->trimmed() == now) co_return std::nullopt;
    co_return entered->trimmed();
}

// Copes with an absent profile: nickname and PIN are then both passed as missing, and
// MemberName::of settles what to show.
QString HowYouSeeThem::publicName(const MemberProfilePage& page) {
    const auto& profile = page.profile_;
    return MemberName::of(profile ? profile->publicNickname : std::nullopt, profile ? profile->publicPin : std::nullopt);
}

// One column of the card: a heading, the picture (a tap enlarges it) and the name under it.
QWidget* HowYouSeeThem::seenColumn(MemberProfilePage& page, const SeenColumn& parts, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(smallLabel(theme, parts.heading, box));
    auto* picture = new QPushButton(box);
    picture->setFlat(true);
    picture->setAccessibleName(parts.heading + QStringLiteral(": enlarge"));
    auto* inner = new QVBoxLayout(picture);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(new MemberPicture(parts.picture, page.services_.pictures, picture), 0, Qt::AlignCenter);
    picture->setFixedSize(44, 44);
    // startAtTheirs is copied out because card() passes parts as a temporary that ends with the
    // call. Naming the page as receiver makes Qt drop the connection when the page is destroyed,
    // so the captured reference is not used after that.
    QObject::connect(picture, &QPushButton::clicked, &page,
                     [&page, theirs = parts.startAtTheirs] { page.enlarge(theirs); });
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto* text = new WrappedLabel(parts.caption, box);
    text->setAlignment(Qt::AlignCenter);
    (parts.bold ? theme.text.titleSmall.withColour(theme.scheme.onSurface)
                : theme.text.bodySmall.withColour(theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface)))
        .applyTo(text);
    layout->addWidget(text);
    if (parts.withNew) layout->addWidget(newPill(box), 0, Qt::AlignHCenter);
    return box;
}

// The linked contact's chip; it opens the contact only where the contacts add-on is installed.
QWidget* HowYouSeeThem::linkedChip(MemberProfilePage& page, const LinkedContact& contact, QWidget* parent) {
    const QString label =
        QStringLiteral("Linked: ") + (contact.name.isEmpty() ? QStringLiteral("a contact") : contact.name);
    auto* chip = new VeltoButton(VeltoButton::Kind::outlined, label, QStringLiteral("contacts"), parent);
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // Looked up when the chip is built: with no hook set, the chip still shows the linked name but
    // is disabled and gets no click handler.
    if (!MemberPageHooks::hooks.openLinkedContact) {
        chip->setEnabled(false);
        return chip;
    }
    // The contact is copied into the handler, since the reference passed in by card() points into
    // page.linked_, which unlink() resets.
    QObject::connect(chip, &QPushButton::clicked, &page, [&page, contact] {
        startStep(page, QStringLiteral("linked contact"),
                  [&page, contact] { return MemberPageHooks::hooks.openLinkedContact(&page, contact); });
    });
    return chip;
}

// Call only with page.profile_ set; it is dereferenced here without a test. The card shows the
// state at the time of the call, so a later change shows only once a new card is built.
QWidget* HowYouSeeThem::card(MemberProfilePage& page, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const MemberProfile& profile = *page.profile_;
    ChosenPictures& chosen = page.services_.chosen;
    const qint64 userId = page.userId_;
    const bool inUse = chosen.inUse(userId);
    const bool theirsNew = chosen.theirsIsNew(userId);
    const std::optional<QString> privateName =
        profile.displayName && !profile.displayName->isEmpty() ? profile.displayName : std::nullopt;

    // Made without a parent because the fold card receives it as its body at the end.
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(theme.metrics.spacing.s);
    auto* sides = new QHBoxLayout;
    // A nickname "Sam" with PIN "42" reads "Sam · 42"; without a nickname it is "No nickname ·
    // 42".
    QString everyone = profile.publicNickname.value_or(QStringLiteral("No nickname"));
    if (profile.publicPin) everyone += QStringLiteral(" · ") + *profile.publicPin;
    sides->addWidget(seenColumn(page,
                                {QStringLiteral("Everyone sees"),
                                 {.theirsOnly = true, .userId = userId, .name = page.shownName(), .radius = 20},
                                 true, everyone, true, theirsNew},
                                body),
                     1);
    // A private name or a private picture alone is enough to count as different. With only the
    // picture in use, the caption gives the public nickname in bold instead of "Same as everyone".
    const bool different = privateName || inUse;
    const QString seen = privateName.value_or(profile.publicNickname.value_or(page.shownName()));
    // Unlike the first column this one does not ask for theirsOnly, and enlarging starts at their
    // own picture only while yours is not in use. The NEW pill stays with the first column, since
    // the new picture is theirs.
    sides->addWidget(seenColumn(page,
                                {QStringLiteral("You see"), {.userId = userId, .name = page.shownName(), .radius = 20},
                                 !inUse, different ? seen : QStringLiteral("Same as everyone"), different, false},
                                body),
                     1);
    column->addLayout(sides);
    if (page.linked_) column->addWidget(linkedChip(page, *page.linked_, body), 0, Qt::AlignLeft);

    auto* foot = new QHBoxLayout;
    foot->addWidget(new VeltoIcon(QStringLiteral("lock"), 16, theme.scheme.onSurfaceVariant.value_or(theme.scheme.onSurface), body));
    auto* only = smallLabel(theme, QStringLiteral("Only you see these"), body);
    only->setToolTip(QStringLiteral("Only you see your name and picture for them, and the contact."));
    foot->addWidget(only);
    foot->addStretch();
    auto* editButton = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Edit"), QStringLiteral("edit"), body);
    editButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QObject::connect(editButton, &QPushButton::clicked, &page,
                     [&page] { startStep(page, QStringLiteral("how you see them"), [&page] { return edit(page); }); });
    foot->addWidget(page.whileIdle(editButton));
    column->addLayout(foot);

    QStringList summary{privateName ? QStringLiteral("You call them ") + *privateName : QStringLiteral("Their own name"),
                        inUse ? QStringLiteral("your picture for them") : QStringLiteral("their own picture")};
    if (theirsNew) summary << QStringLiteral("New picture");
    auto* card = new VeltoFoldCard(VeltoFolds::instance(), kFoldKey,
                                   {.icon = QStringLiteral("badge"), .title = QStringLiteral("How you see them"),
                                    .subtitle = summary.join(QStringLiteral(" · ")), .body = body},
                                   std::nullopt, false, parent);
    card->setObjectName("howYouSeeThem");
    return card;
}

QWidget* HowYouSeeThem::newPictureNotice(MemberProfilePage& page, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const QString name = page.shownName();
    auto* box = new QWidget(parent);
    box->setObjectName("newPictureNotice");
    // Makes a plain QWidget draw the background and border of its style sheet. The
    // #newPictureNotice selector keeps that border off the labels and buttons inside.
    box->setAttribute(Qt::WA_StyledBackground);
    QColor tint = FixedRoles::status.recent;
    tint.setAlphaF(0.12f);
    // HexArgb writes the alpha into the colour text; the default form of name() drops it, and the
    // tint would come out solid.
    box->setStyleSheet(QStringLiteral("QWidget#newPictureNotice { background: %1; border: 1px solid %2; border-radius: 12px; }")
                           .arg(tint.name(QColor::HexArgb), FixedRoles::status.recent.name()));
    auto* row = new QHBoxLayout(box);
    row->addWidget(new MemberPicture({.theirsOnly = true, .userId = page.userId_, .name = name, .radius = 20},
                                     page.services_.pictures, box));
    auto* words = new QVBoxLayout;
    auto* title = new QLabel(name + QStringLiteral(" has a new picture"), box);
    theme.text.titleSmall.withColour(theme.scheme.onSurface).applyTo(title);
    words->addWidget(title);
    QStringList detail;
    if (const auto changed = page.services_.chosen.theirsChangedAt(page.userId_))
        detail << pictureDay(changed->toLocal(), QDateTime::currentDateTime());
    detail << QStringLiteral("you still see yours");
    words->addWidget(smallLabel(theme, detail.join(QStringLiteral(" · ")), box), 0, Qt::AlignLeft);
    row->addLayout(words, 1);
    auto* use = new VeltoButton(VeltoButton::Kind::outlined, QStringLiteral("Use it"), {}, box);
    use->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    QObject::connect(use, &QPushButton::clicked, &page,
                     [&page] { startStep(page, QStringLiteral("use their picture"), [&page] { return useTheirs(page); }); });
    row->addWidget(use);
    auto* keep = new QPushButton(QIcon(VeltoIcons::pixmap(QStringLiteral("close"), 18, theme.scheme.onSurface)), {}, box);
    keep->setFlat(true);
    keep->setToolTip(QStringLiteral("Keep yours"));
    keep->setAccessibleName(QStringLiteral("Keep yours"));
    QObject::connect(keep, &QPushButton::clicked, &page, [&page] {
        startTask(QStringLiteral("dismiss new picture"), page.services_.chosen.dismiss(page.userId_));
    });
    row->addWidget(keep);
    return box;
}

// ---- The edit sheet

QWidget* HowYouSeeThem::editSheet(const Sections& sections, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* sheet = new QWidget(parent);
    sheet->setObjectName("howYouSeeThemSheet");
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.s, theme.metrics.spacing.l,
                               theme.metrics.spacing.l);
    for (const auto& [heading, rows] : sections) {
        auto* title = new QLabel(heading, sheet);
        theme.text.titleSmall.withColour(theme.scheme.primary).applyTo(title);
        column->addWidget(title);
        // Every group of rows closes the whole sheet with the tapped row's value, a Step as an
        // int. Nothing is carried out while the sheet is up; edit() acts on the value afterwards.
        column->addWidget(new VeltoMenuItems(rows, [sheet](const QVariant& value) { Navigator::close(sheet, value); }, sheet));
    }
    return sheet;
}

// Offers the steps that fit the present state. With one picture kept but not shown, the rows are
// for changing, using and removing it; with it shown, for changing it, going back to theirs and
// removing it; with none kept, the row to change it reads "Choose a picture" instead.
HowYouSeeThem::Sections HowYouSeeThem::editSections(const MemberProfilePage& page) {
    const MemberProfile profile = *page.profile_;
    ChosenPictures& chosen = page.services_.chosen;
    const qint64 userId = page.userId_;
    const bool kept = chosen.kept(userId).has_value();
    const bool inUse = chosen.inUse(userId);
    const bool theirsNew = chosen.theirsIsNew(userId);
    const std::optional<Timestamp> chosenAt = chosen.chosenAt(userId);
    const std::optional<LinkedContact> linked = page.linked_;
    const bool canLink = bool(MemberPageHooks::hooks.pickLinkedContact);
    const bool named = profile.displayName && !profile.displayName->isEmpty();
    const QString name = page.shownName();

    // Sections of rows under headings; a row closes the sheet with its step.
    Sections sections;
    std::vector<VeltoMenuItem> nameRows{
        {.icon = QStringLiteral("edit"),
         .title = named ? *profile.displayName : QStringLiteral("Not set: ") + profile.publicNickname.value_or(name),
         .subtitle = QStringLiteral("Change it"), .value = int(Step::rename)}};
    if (named) nameRows.push_back({.icon = QStringLiteral("backspace"), .title = QStringLiteral("Remove name"), .value = int(Step::removeName)});
    sections.emplace_back(QStringLiteral("Your name for them"), std::move(nameRows));

    std::vector<VeltoMenuItem> pictureRows;
    // This row and "Use theirs" further down lead to the same action, so the later one is left out
    // while theirs is new and the two never appear together.
    if (theirsNew)
        pictureRows.push_back({.icon = QStringLiteral("history"), .title = name + QStringLiteral(" has a new picture"),
                               .subtitle = QStringLiteral("NEW · Use it"), .value = int(Step::useTheirsNew)});
    QString when;
    // Without a time of choosing the subtitle stays empty. With one it also tells whether the
    // picture is shown, for instance "Kept, not shown, set Mar 4".
    if (chosenAt)
        when = (inUse ? QStringLiteral("Shown, set ") : QStringLiteral("Kept, not shown, set ")) +
               pictureDay(chosenAt->toLocal(), QDateTime::currentDateTime());
    pictureRows.push_back({.icon = QStringLiteral("photo_library"),
                           .title = kept ? QStringLiteral("Change your picture") : QStringLiteral("Choose a picture"),
                           .subtitle = when, .value = int(Step::choose)});
    if (kept && !inUse)
        pictureRows.push_back({.icon = QStringLiteral("check"), .title = QStringLiteral("Use your picture"), .value = int(Step::useMine)});
    if (inUse && !theirsNew)
        pictureRows.push_back({.icon = QStringLiteral("history"), .title = QStringLiteral("Use theirs"), .value = int(Step::useTheirs)});
    if (kept)
        pictureRows.push_back({.icon = QStringLiteral("delete"), .title = QStringLiteral("Remove picture"),
                               .value = int(Step::removePicture), .destructive = true});
    sections.emplace_back(QStringLiteral("Your picture for them"), std::move(pictureRows));

    // A link made earlier stays visible where no contact picker is installed: its row is then
    // disabled, but "Unlink" is still offered. With neither a picker nor a link the whole section
    // is left out.
    if (canLink || linked) {
        std::vector<VeltoMenuItem> contactRows;
        if (!linked) {
            contactRows.push_back({.icon = QStringLiteral("contacts"), .title = QStringLiteral("Link to a contact"), .value = int(Step::link)});
        } else {
            const QString linkedName = linked->name.isEmpty() ? QStringLiteral("a contact") : linked->name;
            contactRows.push_back({.icon = canLink ? QStringLiteral("swap_horiz") : QStringLiteral("contacts"),
                                   .title = QStringLiteral("Linked: ") + linkedName,
                                   .subtitle = canLink ? QStringLiteral("Link to another contact") : QString(),
                                   .value = int(Step::link), .enabled = canLink});
            contactRows.push_back({.icon = QStringLiteral("close"), .title = QStringLiteral("Unlink"), .value = int(Step::unlink)});
        }
        sections.emplace_back(QStringLiteral("Contact"), std::move(contactRows));
    }
    return sections;
}

QCoro::Task<> HowYouSeeThem::edit(MemberProfilePage& page) {
    // Has to come first, because editSections dereferences the profile without a test.
    if (!page.profile_) co_return;
    const Sections sections = editSections(page);
    SheetBuilder builder = [sections](QWidget* parent) { return editSheet(sections, parent); };
    auto asking = guarded(&page, veltoSheet<int>(&page, std::move(builder)));
    const std::optional<int> picked = co_await asking;
    if (!picked) co_return;
    switch (Step(*picked)) {
        case Step::rename: co_await rename(page); break;
        // An empty name stands for removal; this path skips the dialog that rename() opens.
        case Step::removeName: saveName(page, QString()); break;
        case Step::useTheirsNew:
        case Step::useTheirs: co_await useTheirs(page); break;
        case Step::choose: co_await choosePicture(page); break;
        case Step::useMine: co_await useMine(page); break;
        case Step::removePicture: co_await removeMine(page); break;
        case Step::link: co_await link(page); break;
        case Step::unlink: unlink(page); break;
    }
}

// ---- Steps

QCoro::Task<> HowYouSeeThem::rename(MemberProfilePage& page) {
    const std::optional<QString> current = page.profile_ ? page.profile_->displayName : std::nullopt;
    const QString theirs = publicName(page);
    auto asking = guarded(&page, askNameForThem(&page, current, theirs));
    const std::optional<QString> text = co_await asking;
    // No value means cancelled or unchanged, and nothing is sent. An empty text does go on, and
    // saveName takes it as a removal.
    if (text) saveName(page, *text);
}

// Not a coroutine: it hands the step and its closing message to page.run and does not await the
// save itself. For an empty text the message gives the public name that the viewer goes back to.
void HowYouSeeThem::saveName(MemberProfilePage& page, QString text) {
    const QString done = text.isEmpty() ? QStringLiteral("Back to ") + publicName(page) + QStringLiteral(".")
                                        : QStringLiteral("You call them ") + text + QStringLiteral(" now.");
    const QString path =
        QStringLiteral("/api/conversations/") + QString::number(page.userId_) + QStringLiteral("/settings");
    // A default Json goes out in place of an empty string when the name is removed.
    const Json body{{"displayName", text.isEmpty() ? Json() : Json(text.toStdString())}};
    const QString method = QStringLiteral("PUT");
    // The text and the parts of the request are captured by value, as they are locals of a
    // function that does not await the step.
    page.run(
        [&page, text, path, body, method]() -> QCoro::Task<> {
            // When the friends hook is set it takes over the rename completely and the request
            // below is not sent. It is given the empty text for a removal too.
            if (MemberPageFriends* friends = MemberPageHooks::hooks.friends) {
                auto renaming = friends->rename(page.userId_, text);
                co_await renaming;
                co_return;
            }
            const QString token = page.services_.token();
            co_await page.services_.account.api().send(method, path, body, token);
        },
        done);
}

QCoro::Task<> HowYouSeeThem::choosePicture(MemberProfilePage& page) {
    const QString name = page.shownName();
    PictureChoice choice;
    // past and remove stay unset, so the menu has at most the photo and emoji rows, and the emoji
    // row alone when no photo picker hook is set. Removal is a step of its own here, with a
    // confirmation.
    choice.photoPicker = MemberPageHooks::hooks.profilePhotoPicker;
    choice.title = QStringLiteral("Your picture for ") + name;
    auto choosing = guarded(&page, velto::choosePicture(&page, choice));
    // The velto:: prefix is needed: inside this class the bare name finds the member function of
    // the same name, and lookup stops there.
    const std::optional<QByteArray> bytes = co_await choosing;
    if (!bytes) co_return;
    const QString done = QStringLiteral("You see ") + name + QStringLiteral(" with your picture now. Only you see it.");
    // A QCoro task starts running when it is called, so the change is under way before pictureStep
    // begins. An exception from it is kept in the task and thrown at the co_await, inside the try
    // there.
    co_await pictureStep(page, page.services_.chosen.choose(page.userId_, *bytes), done);
}

QCoro::Task<> HowYouSeeThem::useMine(MemberProfilePage& page) {
    const QString done = QStringLiteral("You see ") + page.shownName() + QStringLiteral(" with your picture again.");
    co_await pictureStep(page, page.services_.chosen.useMine(page.userId_), done);
}

// Serves the notice's "Use it" button as well as both rows of the edit sheet. Unlike removeMine it
// asks for no confirmation, as your own picture is kept for later.
QCoro::Task<> HowYouSeeThem::useTheirs(MemberProfilePage& page) {
    const QString done = QStringLiteral("You see ") + page.shownName() + QStringLiteral("'s own picture again. Yours is kept.");
    co_await pictureStep(page, page.services_.chosen.useTheirs(page.userId_), done);
}

QCoro::Task<> HowYouSeeThem::removeMine(MemberProfilePage& page) {
    const QString name = page.shownName();
    const QString title = QStringLiteral("Remove your picture for ") + name + QStringLiteral("?");
    VeltoConfirmParts parts;
    parts.words = QStringLiteral("It is deleted from your devices and the service. Their own picture shows.");
    parts.confirmLabel = QStringLiteral("Remove");
    parts.destructive = true;
    auto asking = guarded(&page, veltoConfirm(&page, title, parts));
    const bool sure = co_await asking;
    if (!sure) co_return;
    const QString done = QStringLiteral("Your picture for ") + name + QStringLiteral(" is removed.");
    co_await pictureStep(page, page.services_.chosen.remove(page.userId_), done);
}

// The change is kept on this device before the service hears of it, so a failure only says so.
QCoro::Task<> HowYouSeeThem::pictureStep(MemberProfilePage& page, QCoro::Task<> step, QString done) {
    // The success message comes after the co_await, so it appears only once the step has ended
    // without throwing; a std::exception leads to the other text. step and done are taken by value
    // and so live in the coroutine for as long as it is suspended.
    try {
        auto stepping = guarded(&page, std::move(step));
        co_await stepping;
        NotificationBar::show(&page, done);
    } catch (const std::exception&) {
        NotificationBar::show(&page, QStringLiteral("Saved on this device; the service could not be reached."));
    }
}

QCoro::Task<> HowYouSeeThem::link(MemberProfilePage& page) {
    // The edit sheet disables the row when this hook is missing, but the test matters here too,
    // since calling an empty std::function throws.
    if (!MemberPageHooks::hooks.pickLinkedContact) co_return;
    const QString name = page.shownName();
    const std::optional<LinkedContact> contact =
        co_await guarded(&page, MemberPageHooks::hooks.pickLinkedContact(&page, name));
    if (!contact) co_return;
    // Stored first, then set on the page, then rebuilt. The card reads page.linked_, so a rebuild
    // before the assignment would still show the old link. Linking to another contact comes
    // through here as well, with no unlink before it.
    MemberContacts::link(page.services_.prefs, page.userId_, *contact);
    page.linked_ = contact;
    page.rebuild();
    NotificationBar::show(&page, QStringLiteral("Linked to ") + contact->name + QStringLiteral("."));
}

// Keeps the order of link(): store, page field, rebuild. It asks for no confirmation, and with
// linked_ empty the next card has no chip and the next edit sheet no "Unlink" row.
void HowYouSeeThem::unlink(MemberProfilePage& page) {
    MemberContacts::unlink(page.services_.prefs, page.userId_);
    page.linked_.reset();
    page.rebuild();
    NotificationBar::show(&page, QStringLiteral("No longer linked to a contact."));
}

}  // namespace velto
