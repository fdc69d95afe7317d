// The kit's bars and small controls: app bars in their forms, the search field, the confirm
// buttons, the dropdown, the password eye and the round action buttons of every kind.
#include "gallery.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/text_field.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/controls/velto_search_field.h"
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velto;

namespace {

// Builds one BarAction for each icon name, in the order given, labelled from the icon: "search"
// becomes "Action search". The presses do nothing. The vector holds plain pointers and deletes
// nothing, so the caller passes its page as parent.
std::vector<QWidget*> actionsOf(std::initializer_list<const char*> icons, QWidget* parent) {
    std::vector<QWidget*> actions;
    for (const char* icon : icons) actions.push_back(new BarAction(icon, QString("Action %1").arg(icon), [] {}, parent));
    return actions;
}

QWidget* appBars(QWidget* host) {
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const Theme& theme = Theme::of(host);
    // Handed the page as parent rather than the search field, since the field below only borrows
    // this pointer.
    auto* search = new TextController("", page);
    column->addWidget(new VeltoAppBar({.title = "Friends", .actions = actionsOf({"search", "person_add", "settings"}, page)}, page));
    // Six actions and a long title share one row here, which is what forces the title to be cut.
    column->addWidget(new VeltoAppBar({.title = "A rather long title that is cut with an ellipsis at the end",
                                       .below = new VeltoSearchField(search, "Search friends", page),
                                       .actions = actionsOf({"share", "edit", "delete", "palette", "lock", "star"}, page),
                                       .edgeColour = theme.scheme.primary},
                                      page));
    // The first three colours go through fromRgba because their alpha counts: 0x33 is 51 of 255, a
    // tint of 20 percent. The plain QColor constructor ignores alpha, so it serves only the opaque
    // edge colours. Designated initialisers must also keep the order in which the struct declares
    // its members.
    column->addWidget(new VeltoAppBar({.hints = false,
                                       .title = "Ada Lovelace",
                                       .actions = actionsOf({"call", "videocam"}, page),
                                       .flexibleColours = {QColor::fromRgba(0x339585F2), QColor::fromRgba(0x33D67FE6), QColor::fromRgba(0x33EDBB86)},
                                       .edgeColours = {QColor(0xFF9585F2), QColor(0xFFD67FE6), QColor(0xFFEDBB86)}},
                                      page));
    // Takes up the height left over, so the bars stay at the top instead of spreading out.
    column->addStretch();
    return page;
}

QWidget* controls(QWidget* host) {
    auto* page = new QWidget(host);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto* row = new QHBoxLayout;
    row->addWidget(new VeltoBarConfirm({.onPressed = [] {}, .label = "Save", .icon = "check"}, page));
    row->addWidget(new VeltoBarConfirm({.onPressed = [] {}, .label = "Save", .icon = "check", .busy = true}, page));
    row->addWidget(new VeltoBarConfirm({.onPressed = [] {}, .label = "Send", .icon = "send", .pulsing = true}, page));
    row->addWidget(new VeltoSheetOk(page));
    row->addStretch();
    column->addLayout(row);
    column->addWidget(new VeltoDropdown(QVariant("week"), {{"One day", "day"}, {"One week", "week"}, {"Always", "always"}},
                                        [](const QVariant&) {}, "Keep for", page));
    // No chosen value and an empty {} in place of the change handler, unlike the dropdown above,
    // whose "week" matches its second entry.
    column->addWidget(new VeltoDropdown(std::nullopt, {{"One day", "day"}}, {}, "Not for you to change", page));
    // Made outside the builder below, so a field built again with another masked value keeps its
    // text.
    auto* password = new TextController("correct horse", page);
    column->addWidget(new PasswordEye(
        [password](QWidget* parent, bool masked, QToolButton* eye) {
            // This row is a widget local to the lambda, not the layout of the same name outside.
            // Adding the eye to its layout makes the row the eye's parent.
            auto* row = new QWidget(parent);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(new TextField(password, {.label = "Password", .obscure = masked}, row), 1);
            line->addWidget(eye, 0, Qt::AlignBottom);
            return row;
        },
        page));
    auto* grid = new QGridLayout;
    grid->setSpacing(8);
    // Walks the enum by number and ends with logOut included. It relies on the values running from
    // 0 without gaps and on logOut being the last: an action declared after it would not be shown.
    for (int i = 0; i <= int(VeltoAction::logOut); ++i) {
        auto action = VeltoAction(i);
        // Seven circles to a row: number 9 lands in row 1, column 2, both counted from 0.
        grid->addWidget(new VeltoActionCircle(action, 48, [] {}, std::nullopt, page), i / 7, i % 7);
    }
    column->addLayout(grid);
    column->addStretch();
    return page;
}

}  // namespace

// The variable exists so that its initialiser runs addPages without a call from elsewhere. The
// builders are passed as functions, so their widgets need a host before they can be made.
[[maybe_unused]] const bool kitChromePages = gallery::addPages("kit-chrome", {
    {"app-bars", appBars, gallery::windowHeight},
    {"form-controls", controls, gallery::windowHeight},
});
