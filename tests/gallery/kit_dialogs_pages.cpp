// The kit's dialogs, questions, sheets, menus and popups, each opened over a sample page.
#include "gallery.h"
#include "gallery_helpers.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/dialogs/velto_call_confirm.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_how_long.h"
#include "ui/src/dialogs/velto_menu.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_quick_actions.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/dialogs/while_working.h"
#include "ui/src/page_frame.h"
#include "ui/src/velto_icons.h"
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace velto;

namespace {

// Labels go into body() and its layout rather than the frame itself. The page is returned as a
// PageFrame so that quickAnchorPage can add to the same body.
PageFrame* settingsSamplePage(QWidget* host) {
    auto* page = new PageFrame("Conversation settings", host);
    for (const char* line : {"Sounds", "Auto delay", "Disappearing messages", "Pinned lines"}) {
        auto* label = new QLabel(line, page->body());
        Theme::of(host).text.bodyLarge.withColour(Theme::of(host).scheme.onSurface).applyTo(label);
        page->bodyLayout()->addWidget(label);
    }
    return page;
}

QWidget* dialogBackdrop(QWidget* host) { return settingsSamplePage(host); }

// The co_return is what makes this a coroutine; it finishes at once with no result. The quick
// actions take it by name as the handler for their taps.
QCoro::Task<> nothing() { co_return; }

QWidget* initialsAvatar(QWidget* parent, int size = 72) {
    auto* picture = new QLabel("AL", parent);
    picture->setFixedSize(size, size);
    picture->setAlignment(Qt::AlignCenter);
    // Half the side as corner radius turns the square into a circle: 72 gives 36, and the 40 used
    // in headers gives 20. A change of size therefore needs no change here.
    picture->setStyleSheet(QString("background:#7E57C2;color:white;border-radius:%1px;font-weight:700;").arg(size / 2));
    return picture;
}

// Five rows that differ in state: a plain one, one with its own colour and a trailing widget, a
// busy one, a disabled one and a destructive one. Each has its own value from 1 to 5, so a choice
// can be told apart. Every call returns a fresh list, so the pages that use it share nothing.
std::vector<VeltoMenuItem> chatRows() {
    return {{.icon = "edit", .title = "Rename", .subtitle = "Only you see the new name", .value = 1},
            {.icon = "notifications", .colour = QColor(0xFFF4511E), .title = "Mute", .value = 2,
             .trailing = [](QWidget* parent) { return new QLabel("8 hours", parent); }},
            {.icon = "palette", .title = "Chat colours", .value = 3, .busy = true},
            {.icon = "lock", .title = "Seal older lines", .value = 4, .enabled = false},
            {.icon = "delete", .title = "Delete the chat", .value = 5, .destructive = true}};
}

QWidget* quickAnchorPage(QWidget* host) {
    auto* page = settingsSamplePage(host);
    auto* button = new QPushButton("Ada", page->body());
    // The "quick-actions" step finds the button by this name, so the two strings must stay the
    // same.
    button->setObjectName("quickAnchor");
    page->bodyLayout()->addWidget(button, 0, Qt::AlignRight);
    return page;
}

}  // namespace

// An entry gives the page's name, its builder, its height and a step that gets the built page and
// opens something over it. The steps are plain functions, not coroutines, so they cannot co_await
// an answer; they hand the task to gallery::opening, or to startTask for the quick actions.
[[maybe_unused]] const bool kitDialogPages = gallery::addPages("kit-dialogs", {
    {"confirm", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         gallery::opening(veltoConfirm(page, "Leave the group?",
                                       {.words = "You will no longer get its messages. Its members are told that you left.",
                                        .icon = "groups", .confirmLabel = "Leave"}));
     }},
    {"confirm-destructive", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         gallery::opening(veltoConfirm(page, "Delete this note?",
                                       {.words = "It goes from all your devices.", .icon = "delete", .confirmLabel = "Delete",
                                        .destructive = true}));
     }},
    {"dialog-three-buttons", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         // The three buttons differ in kind as well as in result: 1 for the smaller copy, 2 for
         // the original and 0 for cancelling.
         gallery::opening(veltoDialog(page, {.title = "Send this video",
                                             .content = [](QWidget* p) {
                                                 return VeltoDialogFrame::words("It is 212 MB. Sending the smaller copy is quicker.", p);
                                             },
                                             .actions = {DialogAction::closing("Smaller copy", DialogButtonKind::filled, 1),
                                                         DialogAction::closing("Original", DialogButtonKind::outlined, 2),
                                                         DialogAction::closing("Cancel", DialogButtonKind::text, 0)}}));
     }},
    {"text-question", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         gallery::opening(askText(page, "New thread",
                                  {.label = "Name", .hint = "What the thread is about", .explain = "Replies in a thread stay together.",
                                   .maxLength = 40, .icon = "chat"}));
     }},
    {"password-question", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         // Starts with text in it, so the page shows a filled password field rather than an empty
         // one.
         gallery::opening(askText(page, "Confirm it is you", {.label = "Password", .initial = "correct horse", .okLabel = "Confirm",
                                                              .kind = VeltoTextKind::password}));
     }},
    {"number-question-error", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         gallery::opening(askNumber(page, 1, "Ring for", "Seconds", {.initial = 0, .max = 600}));
         // The error belongs to an attempt to confirm, so the step confirms the starting value 0
         // itself. The dialog is looked up on the root navigator's current entry, which works only
         // after the question has been opened; if none is found there, the step leaves the page as
         // it is.
         if (auto* dialog = Navigator::root()->current()->widget()->findChild<VeltoTextDialog*>()) dialog->confirm();
     }},
    {"auto-delay", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(askNumberSetting(page, std::nullopt, 60)); }},
    {"block-length", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(askBlockLength(page, "Block the circle")); }},
    {"how-long-sheet", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) { gallery::opening(askHowLong(page, "Appear offline to Ada", std::nullopt, "It ends by itself.")); }},
    {"menu-sheet", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         gallery::opening(showVeltoMenuSheet(page, {.items = chatRows(), .title = "Ada Lovelace", .subtitle = "Friend since March",
                                                    .leading = [](QWidget* p) { return initialsAvatar(p, 40); },
                                                    .explain = "What to do with this chat.", .footer = "Chats are sealed end to end."}));
     }},
    {"menu-sheet-reason", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         // The parts are copied into the builder lambda, because the local variable ends with this
         // step while the builder may be called later. This page builds the VeltoMenuSheet itself
         // inside veltoSheet, where "menu-sheet" uses showVeltoMenuSheet.
         VeltoMenuSheetParts parts{.items = chatRows(), .title = "Group", .reason = "Only the group's owner can seal lines."};
         gallery::opening(veltoSheet(page, [parts](QWidget* p) { return new VeltoMenuSheet(parts, p); }, {.dragHandle = true}));
     }},
    {"floating-menu", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         // Passing a point is what sets this page apart from "menu-sheet". The point is in global
         // coordinates: on a page 400 wide it is (384, 120) within the page before mapToGlobal
         // shifts it.
         gallery::opening(showVeltoMenuSheet(page, {.items = chatRows(), .at = page->mapToGlobal(QPoint(page->width() - 16, 120))}));
     }},
    {"popup-menu", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         const QRect anchor(page->mapToGlobal(QPoint(page->width() - 56, 8)), QSize(48, 48));
         gallery::opening(veltoMenu(page, anchor,
                                    {veltoActionMenuItem(VeltoAction::share, 1), veltoActionMenuItem(VeltoAction::appearOffline, 2, true, std::nullopt, true),
                                     veltoActionMenuItem(VeltoAction::edit, 3, false), veltoIconMenuItem("delete", Qt::red, "Delete", 4, true)}));
     }},
    {"working", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         // Nothing completes this, so the work keeps waiting and the dialog stays up to be drawn.
         // It lives on the heap because the waiting coroutine goes on using it after the step has
         // returned; a local would be gone by then.
         auto* never = new Completion<>;
         gallery::opening(whileWorking<void>(page, "Posting to your friends…", [never]() -> QCoro::Task<> { co_await never->wait(); }));
     }},
    {"working-progress", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         // The fraction is 42.6 percent, deliberately not a whole number in the sample. The page
         // is its parent, so the source remains for as long as the page does.
         auto* progress = new WorkProgressSource(WorkProgress{0.426, "Writing captions into the video"}, page);
         auto* never = new Completion<>;
         gallery::opening(whileWorking<void>(page, "Writing captions", [never]() -> QCoro::Task<> { co_await never->wait(); },
                                             "the second clip", progress));
     }},
    {"call-confirm", dialogBackdrop, gallery::windowHeight,
     [](QWidget* page) {
         // The picture needs a lambda around initialsAvatar: a default argument is not part of a
         // function's type, so the function passed by name would still ask for a size. The long
         // name shows how the dialog copes with text wider than its line.
         gallery::opening(veltoCallConfirm(page, {.routeLine = [](QWidget* p) { return new QLabel("Direct · same network", p); },
                                                  .kindWords = "Velto video call",
                                                  .picture = [](QWidget* p) { return initialsAvatar(p); },
                                                  .video = true,
                                                  .name = "Ada Lovelace, Countess of Lovelace and Analytical Engine"}));
     }},
    {"quick-actions", quickAnchorPage, gallery::windowHeight,
     [](QWidget* page) {
         // Searches the page's descendants for both type and name, so this step works only on a
         // page built by quickAnchorPage.
         auto* anchor = page->findChild<QPushButton*>("quickAnchor");
         std::vector<VeltoQuickAction> first;
         // The first row follows the order of this list.
         for (VeltoAction a : {VeltoAction::chat, VeltoAction::call, VeltoAction::videoMessage, VeltoAction::voiceNote,
                               VeltoAction::liveLocation, VeltoAction::sendToMany})
             first.push_back(VeltoQuickAction::of(a, nothing));
         // The menu is opened on the button, not on the page as in the other steps. Its second row
         // mixes an entry made from a known VeltoAction with one that brings its own icon, colour
         // and label.
         startTask("gallery", showVeltoQuickActions(
                                  anchor, first,
                                  {.header = VeltoQuickHeader{.picture = [](QWidget* p) { return initialsAvatar(p, 40); },
                                                              .name = "Ada Lovelace", .subtitle = "Online"},
                                   .onEdit = nothing,
                                   .secondRow = {VeltoQuickAction::of(VeltoAction::settings, nothing),
                                                 VeltoQuickAction::icon("timer", QColor(0xFF00897B), "Later", nothing)}}));
     }},
});
