/*
 * Runs the edits a member makes to their own profile: name, login handle, picture, who sees what,
 * sharing and deleting the account. Most actions ask through a dialog or sheet, stop quietly when
 * it gives no answer, and otherwise hand the change to run, which waits for it and shows one
 * banner. The waits go through guarded with this object as owner. handleLocked_ and deleting_ are
 * the state kept here, and changed() tells listeners to read them again.
 */
#include "profile/src/ui/velto_profile_edits.h"

#include "account/src/services/login_practice.h"
#include "account/src/services/public_handle.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "account/src/ui/sign_in_page.h"
#include "api_client/src/api_exception.h"
#include "pin_qr/src/ui/share_profile_link.h"
#include "profile/src/ui/choose_picture.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/past_pictures_page.h"
#include "profile/src/ui/velto_profile_page.h"
#include "profile/src/ui/velto_profile_who_words.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"
#include "ui/src/velto_icons.h"
#include "zavevid/src/ui/pick_zavevid.h"

#include <QWidget>

namespace velto {

namespace {

// Needs a captured exception, since rethrowing a null pointer is undefined. deleteAccount captures
// only std::exception, so the second handler takes whatever the first does not. A status of 403
// gives the wrong-password text; a 500 gives the general text followed by the service's message.
QString deletionFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& refusal) {
        if (refusal.status == 403) return ownProfileTexts::wrongPassword;
        return ownProfileTexts::notDeleted + refusal.message;
    } catch (const std::exception& error) {
        return ownProfileTexts::notDeleted + QString::fromUtf8(error.what());
    }
}

}  // namespace

// The page is the QObject parent and deletes this object with itself.
VeltoProfileEdits::VeltoProfileEdits(QWidget& page, VeltoProfileServices services)
    : QObject(&page), page_(page), services_(services), profile_(services.profile) {}

// Without a hook the lock keeps its present value. changed() is sent only when the answer differs,
// so a repeated read causes no needless refresh.
QCoro::Task<> VeltoProfileEdits::readHandleLock() {
    if (!VeltoProfilePage::hooks.handleLocked) co_return;
    const bool locked = co_await guarded(this, VeltoProfilePage::hooks.handleLocked());
    if (locked == handleLocked_) co_return;
    handleLocked_ = locked;
    emit changed();
}

// Success and refusal share one banner: done is replaced by the service's message on an
// ApiException. Other exceptions are not turned into words here and go on to whoever awaits the
// action.
QCoro::Task<> VeltoProfileEdits::run(QCoro::Task<> action, QString done) {
    QString said = done;
    try {
        auto running = guarded(this, std::move(action));
        co_await running;
    } catch (const ApiException& refusal) {
        said = refusal.message;
    }
    NotificationBar::show(&page_, said);
}

QCoro::Task<> VeltoProfileEdits::editNickname() {
    AskTextOptions options;
    options.explain = QStringLiteral("What your friends see.");
    const auto& profile = profile_.profile();
    options.initial = profile ? profile->publicNickname.value_or(QString()) : QString();
    options.okLabel = QStringLiteral("Save");
    // An emptied field is a real answer and goes to setNickname as an empty string; only a
    // dismissed dialog gives none.
    options.allowEmpty = true;
    auto asking = guarded(this, askText(&page_, QStringLiteral("Your name"), options));
    const std::optional<QString> text = co_await asking;
    if (text) co_await run(profile_.setNickname(*text), QStringLiteral("Name saved"));
}

QCoro::Task<> VeltoProfileEdits::editHandle() {
    // Asked before every change, whatever the page learned at opening: a handle changed under a
    // default-PIN backup strands it, so a check that fails refuses too.
    if (VeltoProfilePage::hooks.handleLocked) {
        bool locked = true;
        try {
            locked = co_await guarded(this, VeltoProfilePage::hooks.handleLocked());
        } catch (const std::exception& error) {
            NotificationBar::show(&page_, ownProfileTexts::handleLockUnknown + friendlyError(error));
            co_return;
        }
        // The fresh answer also corrects what the page learned earlier, before it is used to
        // refuse the edit.
        if (locked != handleLocked_) {
            handleLocked_ = locked;
            emit changed();
        }
        if (locked) {
            NotificationBar::show(&page_, QStringLiteral("Your locked-message backup opens with your login number and login handle. Set a "
                                                          "recovery PIN of your own first (Settings › Encryption), then change the handle."));
            co_return;
        }
    }
    AskTextOptions options;
    options.explain = QStringLiteral("For logging in. Don’t share it with anyone.");
    const auto& profile = profile_.profile();
    const QString current = profile ? profile->publicHandle.value_or(QString()) : QString();
    options.initial = current;
    options.okLabel = QStringLiteral("Save");
    options.kind = VeltoTextKind::plain;
    // The check holds its own copy of the current handle, so a profile that changes while the
    // dialog is open does not alter what the text is compared with.
    options.validate = [current](const QString& text) { return PublicHandle::problem(text, current); };
    auto asking = guarded(this, askText(&page_, QStringLiteral("Login handle"), options));
    const std::optional<QString> text = co_await asking;
    if (text) co_await run(profile_.setHandle(*text), QStringLiteral("Login handle saved"));
}

QCoro::Task<> VeltoProfileEdits::changePicture() {
    PictureChoice choice;
    choice.photoPicker = MemberPageHooks::hooks.profilePhotoPicker;
    VeltoProfile& profile = profile_;
    // Capturing the local reference binds to the profile itself, so this stays valid after the
    // function's locals are gone.
    choice.past = [&profile](QWidget* context) { return openPastPictures(context, profile); };
    // Removal is offered only when there is a picture. It goes through run by itself and shows its
    // own banner, apart from the bytes handled below.
    if (profile_.picture()) choice.remove = [this] { return run(profile_.removePicture(), QStringLiteral("Picture taken away")); };
    auto choosing = guarded(this, choosePicture(&page_, std::move(choice)));
    const std::optional<QByteArray> bytes = co_await choosing;
    if (bytes) co_await run(profile_.setPicture(*bytes), QStringLiteral("Picture saved"));
}

// which is used as an index without a check, so it must be a valid position in whoSettings().
QCoro::Task<> VeltoProfileEdits::pickWhoSees(int which) {
    const WhoSetting& setting = whoSettings()[size_t(which)];
    const QString current = modeOf(profile_.profile(), which);
    ShowMenuSheet sheet;
    sheet.title = setting.title;
    if (!setting.footer.isEmpty()) sheet.footer = setting.footer;
    const QColor ink = Theme::of(&page_).scheme.onSurface;
    for (const WhoOption& option : whoOptions()) {
        if (!setting.values.contains(option.value)) continue;
        VeltoMenuItem item{.icon = option.icon, .title = option.label, .subtitle = option.description, .value = option.value};
        if (option.value == current) item.trailing = [ink](QWidget* parent) { return new VeltoIcon(QStringLiteral("check"), 20, ink, parent); };
        sheet.items.push_back(std::move(item));
    }
    auto asking = guarded(this, showVeltoMenuSheet<QString>(&page_, std::move(sheet)));
    const std::optional<QString> chosen = co_await asking;
    if (!chosen) co_return;
    // Tested before the comparison with the current mode, because the people on a list can change
    // while the mode stays. Choosing "only" when it is already "only" still opens the friends
    // picker, while choosing any other current mode again sends nothing.
    if (*chosen == QLatin1String("only") || *chosen == QLatin1String("except")) {
        co_await pickWhoSeesPeople(setting.key, *chosen);
        co_return;
    }
    if (*chosen == current) co_return;
    // These cases follow the order of whoSettings(): 0 is the picture, 1 the device online state,
    // and anything else the last online time. Reordering that list or adding to it means changing
    // this choice too.
    auto change = which == 0   ? profile_.setPictureVisibility(*chosen)
                  : which == 1 ? profile_.setDeviceOnlineVisibility(*chosen)
                               : profile_.setLastOnlineVisibility(*chosen);
    co_await run(std::move(change), QStringLiteral("Saved"));
}

// The lists are loaded only when this key is absent. key and mode are taken by value because they
// are needed again after the waits.
QCoro::Task<> VeltoProfileEdits::pickWhoSeesPeople(QString key, QString mode) {
    if (!profile_.visibilityLists().contains(key)) {
        try {
            auto reading = guarded(this, profile_.loadVisibilityLists());
            // A failed read is not reported here: the key is then still absent, and the lookup
            // below shows the banner and stops.
            co_await reading;
        } catch (const std::exception&) {
        }
    }
    const auto list = profile_.visibilityLists().constFind(key);
    if (list == profile_.visibilityLists().cend()) {
        NotificationBar::show(&page_, QStringLiteral("Your lists could not be read. Try again in a moment."));
        co_return;
    }
    PickZavevidOptions options;
    // Copied out before the next wait; the iterator is not used after the picker opens, when the
    // lists may have changed.
    options.initial = mode == QLatin1String("only") ? list->only : list->except;
    options.mutualOnly = false;
    const QString title = mode == QLatin1String("only") ? QStringLiteral("Only these friends see it") : QStringLiteral("Keep it from…");
    auto choosing = guarded(this, pickZavevid(&page_, title, options));
    const std::optional<QList<qint64>> ids = co_await choosing;
    // An empty selection is still an answer and is saved as an empty list; only a dismissed picker
    // leaves the old one.
    if (ids) co_await run(profile_.setVisibilityList(key, mode, *ids), QStringLiteral("Saved"));
}

QCoro::Task<> VeltoProfileEdits::practise() {
    Navigator* navigator = Navigator::of(&page_);
    if (!navigator) co_return;
    VeltoAccount& account = services_.account;
    // The builder captures the account rather than this object. The practice check starts only
    // after the push has finished.
    auto pushing = guarded(this, navigator->push(PageRoute::of([&account] { return new SignInPage(account, true); })));
    co_await pushing;
    auto checking = guarded(this, services_.practice.check());
    co_await checking;
}

QCoro::Task<> VeltoProfileEdits::shareMine(QString pin) {
    const QString text = QStringLiteral("Add me on Velto One: my pin is ") + pin + QStringLiteral(". ") +
                         services_.pins.inviteLink(pin).toString();
    ShareInChats inChats;
    if (MemberPageHooks::hooks.shareProfileInChats) {
        // The member's id is read now, but the hook is looked up again when the function is
        // called, so it must still be set then. Without a hook inChats stays empty.
        inChats = [userId = profile_.veltoId()](QWidget* context, QString shared) {
            return MemberPageHooks::hooks.shareProfileInChats(context, userId, std::move(shared));
        };
    }
    auto sharing = guarded(this, shareProfileLink(&page_, text, QStringLiteral("Share your profile"), std::move(inChats)));
    co_await sharing;
}

// Goes from confirmation to password to deletion. deleting_ is raised only after the confirmation,
// so cancelling there changes nothing, and every later way out has to lower it again.
QCoro::Task<> VeltoProfileEdits::deleteAccount() {
    VeltoConfirmParts parts;
    parts.words = QStringLiteral("Your Velto One account is deleted for good, in every app and on every device: your profile, pins, "
                                 "friends, chats and messages, posts and backups. Your friends will no longer see you. This "
                                 "cannot be undone.");
    parts.confirmLabel = QStringLiteral("Delete my account");
    parts.destructive = true;
    auto asking = guarded(this, veltoConfirm(&page_, QStringLiteral("Delete your account?"), parts));
    if (!co_await asking) co_return;
    deleting_ = true;
    emit changed();
    // Stays none for an account without passwords, and deleteAccount is then called with none.
    std::optional<QString> password;
    std::exception_ptr failure;
    try {
        auto reading = guarded(this, services_.account.hasPasswords());
        if (co_await reading) {
            AskTextOptions options;
            options.hint = QStringLiteral("Any one of your passwords");
            options.kind = VeltoTextKind::password;
            options.okLabel = QStringLiteral("Delete my account");
            auto asking = guarded(this, askText(&page_, QStringLiteral("Type your password"), options));
            password = co_await asking;
            // A dismissed dialog and an empty password both call the deletion off, without a
            // banner.
            if (!password || password->isEmpty()) {
                deleting_ = false;
                emit changed();
                co_return;
            }
        }
        auto deleting = guarded(this, services_.account.deleteAccount(password));
        co_await deleting;
    } catch (const std::exception&) {
        // Kept and handled after the try block, so success and failure lower the flag in the same
        // place.
        failure = std::current_exception();
    }
    deleting_ = false;
    if (failure) {
        NotificationBar::show(&page_, deletionFailure(failure));
        emit changed();
        co_return;
    }
    // Going back to the first page can take this page and this object with it. The banner is
    // therefore shown on the root, and no member is used from here on.
    if (Navigator* root = Navigator::root()) {
        root->popUntilFirst();
        NotificationBar::show(root, ownProfileTexts::deleted);
    }
}

}  // namespace velto
