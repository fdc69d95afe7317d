// Building and sorting the send-more tray's items for one chat.
#include "chat_ui/src/page/tray/chat_tray.h"

#include "chat_simple/src/models/conversation.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/page/chat_page_colours.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/theme.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/text/paste_into.h"
#include "ui/src/velto_icons.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <limits>
#include <stdexcept>

namespace velto {

namespace {

// Both the tile's label and the title of the menu it opens. The label also goes through the tile
// colour lookup.
const QString guaranteeRead = QStringLiteral("Guarantee read");
// The reaction tile takes this same constant as its label, which is how inFunSet recognises it and
// moves it out of Attach.
const QString reactionVideo = QStringLiteral("Request Reaction Video");
// An add option that its extension offers elsewhere; the tray never lists it.
const QString leftOutOfTray = QStringLiteral("Velto One Ve Vudari");

// Sorts by the visible label, matched exactly and with case, apart from the selfie requests, which
// match by their opening words. Rewording one of these labels where the option is registered would
// drop its tile back into the section its list normally goes to.
bool inFunSet(const QString& label) {
    static const QStringList fun{QStringLiteral("Poke"), QStringLiteral("Swap selfies now"),
                                 QStringLiteral("Check if online"), reactionVideo};
    return fun.contains(label) || label.startsWith(QLatin1String("Ask for a selfie"));
}

// A handle without a text controller counts as having no text, and so does text of nothing but
// spaces or line breaks.
bool noText(const ChatHandle& handle) {
    return !handle.composerText || handle.composerText->text().trimmed().isEmpty();
}

ChatTrayItem optionTile(QPointer<QWidget> context, const ChatHandle& handle, const ChatSendOption& option) {
    ChatTrayItem item;
    item.icon = option.icon;
    item.label = option.label;
    // Asked anew at each call, so the tile can brighten or dim as the text changes. Dim is only a
    // look here; the press is answered by the check inside run.
    if (option.needsText) item.dim = [handle] { return noText(handle); };
    item.run = [context, handle, option]() -> QCoro::Task<> {
        // The text is checked again at the press, since it may have changed after the tile was
        // built. With none, the member is told which option wanted it and the option does not run.
        if (option.needsText && noText(handle)) {
            if (handle.say) handle.say(QStringLiteral("Write something first, then choose ") + option.label + QStringLiteral("."));
            co_return;
        }
        co_await option.run(context, handle);
    };
    return item;
}

// Handle, isOn and run are copied into the closures, so the tile does not depend on the tool
// object it was built from. A tool without isOn leaves the tile's on empty, which ChatTrayItem
// reads as off.
ChatTrayItem toolTile(QPointer<QWidget> context, const ChatHandle& handle, const ChatComposerTool& tool) {
    ChatTrayItem item;
    item.icon = tool.icon;
    item.onIcon = tool.onIcon;
    item.label = tool.label;
    if (tool.isOn) item.on = [handle, isOn = tool.isOn] { return isOn(handle); };
    item.run = [context, handle, run = tool.run]() -> QCoro::Task<> { co_await run(context, handle); };
    return item;
}

// Flips secure sending from the reply editor; from the page, asks how far it should reach.
QCoro::Task<> chooseGuaranteeRead(QPointer<QWidget> context, ChatHandle handle, QPointer<ChatComposerState> composer,
                                  std::function<QCoro::Task<>()> sendOnce) {
    if (!composer) co_return;
    const QString on = QStringLiteral("Guarantee read on: they tap to read each message.");
    const QString off = QStringLiteral("Guarantee read off.");
    // An empty sendOnce is what marks the reply editor. There is nothing to choose between there,
    // so the press flips the setting without a menu.
    if (!sendOnce) {
        composer->setSecure(!composer->secure());
        // Reads the setting after the flip, so the notice names the new state.
        if (context) NotificationBar::show(context, composer->secure() ? on : off);
        co_return;
    }
    // Pending attachments count as content too, so a picture without words can still go as a
    // single Guarantee read message.
    const bool something = !noText(handle) || !composer->pending().empty();
    ShowMenuSheet menu;
    menu.title = guaranteeRead;
    menu.explain = QStringLiteral("They must tap to read it, so you know they read it.");
    // Returns a maker rather than an icon, because the icon needs the parent it will stand in, and
    // that is known only when the maker is called.
    const auto radio = [](bool filled) {
        return [filled](QWidget* parent) -> QWidget* {
            return new VeltoIcon(filled ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                                 22, Theme::of(parent).scheme.primary, parent);
        };
    };
    // This entry is an action and not a state, so unlike the other two it carries no radio mark.
    // It is disabled while there is nothing to send.
    VeltoMenuItem once;
    once.icon = QStringLiteral("lock_outline");
    once.title = QStringLiteral("Guarantee read: this message");
    once.subtitle = something ? QStringLiteral("This message only") : QStringLiteral("Write something first");
    once.value = QStringLiteral("once");
    once.enabled = something;
    VeltoMenuItem every;
    every.icon = QStringLiteral("lock");
    every.title = QStringLiteral("Guarantee read: every message");
    every.subtitle = QStringLiteral("Until you turn it off");
    every.value = QStringLiteral("on");
    every.trailing = radio(composer->secure());
    VeltoMenuItem none;
    none.icon = QStringLiteral("lock_open");
    none.title = QStringLiteral("Off");
    none.value = QStringLiteral("off");
    none.trailing = radio(!composer->secure());
    menu.items = {once, every, none};
    const std::optional<QString> chosen = co_await showVeltoMenuSheet<QString>(context, std::move(menu));
    // The page or the composer may have gone while the sheet was open, so both are checked again
    // before use. Closing the sheet without a choice ends here as well.
    if (!chosen || !context || !composer) co_return;
    if (*chosen == QLatin1String("once")) {
        // Sends this one message and leaves the composer's lasting setting as it was. The two
        // branches below act only on a real change, so choosing the state already in force does
        // nothing and shows no notice.
        co_await sendOnce();
    } else if (*chosen == QLatin1String("on") && !composer->secure()) {
        composer->setSecure(true);
        NotificationBar::show(context, on);
    } else if (*chosen == QLatin1String("off") && composer->secure()) {
        composer->setSecure(false);
        NotificationBar::show(context, off);
    }
}

}  // namespace

// The first match wins: action kinds, then the fixed colours, then the selfie requests, then the
// hash. All of them go by the label, so rewording a label can change its tile's colour.
QColor ChatTrayItem::colour() const {
    static const QHash<QString, VeltoAction> glyphs{{QStringLiteral("Video note"), VeltoAction::videoMessage},
                                                    {QStringLiteral("Voice note"), VeltoAction::voiceNote},
                                                    {QStringLiteral("Live location"), VeltoAction::liveLocation},
                                                    {QStringLiteral("Attach Photos"), VeltoAction::photos}};
    if (const auto kind = glyphs.constFind(label); kind != glyphs.constEnd()) return VeltoActions::colour(*kind);
    const QHash<QString, QColor>& fixed = chat_page_colours::trayEntries();
    if (const auto colour = fixed.constFind(label); colour != fixed.constEnd()) return *colour;
    if (label.startsWith(QLatin1String("Ask for a selfie"))) return chat_page_colours::askSelfie;
    // The label's hash, kept to 31 bits.
    constexpr quint32 hashMask = std::numeric_limits<qint32>::max();
    quint32 hash = 0;
    // For "Hi" this gives 72, then 72 * 31 + 105 = 2337. The product may wrap at 32 bits, which is
    // harmless: the type is unsigned and only the low 31 bits are kept.
    for (const QChar unit : label) hash = (hash * 31 + unit.unicode()) & hashMask;
    // The remainder keeps the index inside the palette. Adding or removing a palette colour
    // therefore reshuffles the hashed tiles.
    return chat_page_colours::trayPalette[hash % std::size(chat_page_colours::trayPalette)];
}

// Throws std::logic_error when the item already has a section, so an item sorted twice shows up at
// once instead of quietly moving.
void ChatTrayItem::setSection(const QString& section) {
    if (!section_.isEmpty()) throw std::logic_error("a tray item is sorted once");
    section_ = section;
}

namespace {

// What every candidate of one tray is built from.
struct TrayBuild {
    // The tiles' closures copy this guarded pointer and the composer's, and can outlive both
    // objects; each then reads as null instead of dangling.
    QPointer<QWidget> context;
    ChatHandle handle;
    QPointer<ChatComposerState> composer;
    // True only when the handle has a conversation and that conversation says isHere. It drops the
    // Guarantee read and "Save as draft" tiles.
    bool here = false;
    std::vector<ChatComposerTool> plainTools;  // offered, not first in the tray
    std::vector<ChatComposerTool> firstTools;  // offered, first in the tray
};

ChatTrayItem reactionRequest(const TrayBuild& build) {
    const QPointer<QWidget> context = build.context;
    const ChatHandle handle = build.handle;
    const QPointer<ChatComposerState> composer = build.composer;
    ChatTrayItem item;
    item.icon = QStringLiteral("camera_front");
    item.onIcon = QStringLiteral("camera_front");
    item.label = reactionVideo;
    // Lit while the composer holds any one of the three reaction choices, and read live, so it
    // goes dark when the composer is gone.
    item.on = [composer] { return composer && (composer->media() || composer->selfie() || composer->selfieVideo()); };
    item.run = [context, handle, composer]() -> QCoro::Task<> {
        if (!composer) co_return;
        // While a candid video is recording the modes sheet stays closed, and the member is told
        // how to end the recording instead.
        if (composer->filming()) {
            if (handle.say) handle.say(QStringLiteral("A candid video is recording: press Send to stop and send it."));
            co_return;
        }
        // Stays empty when the handle cannot start a video message, and is passed on to the modes
        // sheet that way.
        std::function<QCoro::Task<>()> recordNow;
        if (handle.startVideoMessage) recordNow = [handle] { return handle.startVideoMessage(false); };
        co_await showSelfieModes(context, composer, recordNow);
    };
    return item;
}

// The order of the pushes is the order of the tiles. Plain tools with an on state are skipped here
// and taken by sendCandidates, so each plain tool lands in exactly one of the two lists; first
// tools come here either way.
std::vector<ChatTrayItem> attachCandidates(const TrayBuild& build, const ChatTrayInputs& inputs) {
    std::vector<ChatTrayItem> attach;
    for (const ChatSendOption& option : inputs.leadingOptions) attach.push_back(optionTile(build.context, build.handle, option));
    for (const ChatComposerTool& tool : build.firstTools) attach.push_back(toolTile(build.context, build.handle, tool));
    for (const ChatComposerTool& tool : build.plainTools)
        if (!tool.isOn && tool.beforePickers) attach.push_back(toolTile(build.context, build.handle, tool));
    if (const std::optional<ChatComposerTool> photos = VeltoChatExtensions::activePickPhotos()) {
        ChatTrayItem item = toolTile(build.context, build.handle, *photos);
        // The new label is also a key in the colour table of ChatTrayItem::colour, which gives the
        // tile the photo action's colour. With on cleared, the tile never shows as on.
        item.label = QStringLiteral("Attach Photos");
        item.on = {};
        attach.push_back(item);
    }
    if (const std::optional<ChatComposerTool> attachTool = VeltoChatExtensions::activeAttach())
        attach.push_back(toolTile(build.context, build.handle, *attachTool));
    for (const ChatComposerTool& tool : build.plainTools)
        if (!tool.isOn && !tool.beforePickers) attach.push_back(toolTile(build.context, build.handle, tool));
    // Registered options are asked whether they are offered for this chat; the caller's leading
    // options above are taken as given.
    for (const ChatSendOption& option : VeltoChatExtensions::hooks.addOptions)
        if (option.offered(build.handle)) attach.push_back(optionTile(build.context, build.handle, option));
    if (build.composer && selfieModesOffered(build.handle)) attach.push_back(reactionRequest(build));
    return attach;
}

std::vector<ChatTrayItem> sendCandidates(const TrayBuild& build, const ChatTrayInputs& inputs) {
    std::vector<ChatTrayItem> send;
    if (!build.here && build.composer) {
        const QPointer<ChatComposerState> composer = build.composer;
        ChatTrayItem item;
        item.icon = QStringLiteral("lock_outline");
        item.onIcon = QStringLiteral("lock");
        item.label = guaranteeRead;
        item.on = [composer] { return composer && composer->secure(); };
        // Not a coroutine itself: it starts chooseGuaranteeRead, which receives its own copies of
        // the handle, the pointers and sendOnce, and hands back that task.
        item.run = [context = build.context, handle = build.handle, composer, sendOnce = inputs.sendOnce] {
            return chooseGuaranteeRead(context, handle, composer, sendOnce);
        };
        send.push_back(item);
    }
    for (const ChatComposerTool& tool : build.plainTools)
        if (tool.isOn) send.push_back(toolTile(build.context, build.handle, tool));
    for (const ChatSendOption& option : inputs.moreOptions) send.push_back(optionTile(build.context, build.handle, option));
    return send;
}

std::vector<ChatTrayItem> textCandidates(const TrayBuild& build, const ChatTrayInputs& inputs) {
    const QPointer<QWidget> context = build.context;
    const ChatHandle handle = build.handle;
    const QPointer<ChatComposerState> composer = build.composer;
    std::vector<ChatTrayItem> text;
    // Stands before the textTools check, so a caller that gives a trackpad gets this tile even
    // with the text tools off.
    if (ValueNotifier<bool>* trackpad = inputs.trackpad) {
        QPointer<ValueNotifier<bool>> pad(trackpad);
        ChatTrayItem item;
        item.icon = QStringLiteral("mouse");
        item.onIcon = QStringLiteral("mouse");
        // The wording is fixed when the tray is built, while the on state below is read live from
        // the notifier.
        item.label = trackpad->value() ? QStringLiteral("Put the trackpad away") : QStringLiteral("Trackpad");
        item.on = [pad] { return pad && pad->value(); };
        item.run = [pad]() -> QCoro::Task<> {
            if (pad) pad->setValue(!pad->value());
            co_return;
        };
        text.push_back(item);
    }
    if (!inputs.textTools) return text;
    if (inputs.fullScreen) {
        ChatTrayItem item;
        item.icon = QStringLiteral("open_in_full");
        item.label = QStringLiteral("Full Screen Editor");
        item.run = inputs.fullScreen;
        text.push_back(item);
    }
    ChatTrayItem paste;
    paste.icon = QStringLiteral("content_paste");
    paste.label = QStringLiteral("Paste");
    paste.run = [context, handle, composer]() -> QCoro::Task<> {
        if (!context || !handle.composerText) co_return;
        // Called for a pasted picture; it goes to the composer only if that still exists by then.
        std::function<void(const ClipboardPicture&)> attach = [composer](const ClipboardPicture& picture) {
            if (composer) composer->attachPasted(picture);
        };
        co_await TextPaste::pasteInto(context, handle.composerText.get(), attach);
    };
    text.push_back(paste);
    if (!build.here) {
        ChatTrayItem save;
        save.icon = QStringLiteral("save_as");
        save.label = QStringLiteral("Save as draft");
        save.dim = [handle] { return noText(handle); };
        save.run = [context, handle, composer]() -> QCoro::Task<> {
            saveAsDraft(handle, composer, context);
            co_return;
        };
        text.push_back(save);
    }
    return text;
}

}  // namespace

std::vector<ChatTrayItem> composerTrayItems(QWidget* caller, ChatTrayInputs inputs) {
    TrayBuild build;
    build.context = caller;
    build.handle = inputs.handle;
    build.composer = inputs.composer;
    const Conversation* conversation = build.handle.conversation();
    build.here = conversation && conversation->isHere();
    // Tools not offered for this chat are dropped here, so the candidate builders need not ask
    // again. The rest are split by firstInTray and keep their registered order within each half.
    for (const ChatComposerTool& tool : VeltoChatExtensions::activeComposerTools()) {
        if (!tool.offered(build.handle)) continue;
        (tool.firstInTray ? build.firstTools : build.plainTools).push_back(tool);
    }
    const std::vector<ChatTrayItem> attach = attachCandidates(build, inputs);
    const std::vector<ChatTrayItem> send = sendCandidates(build, inputs);
    const std::vector<ChatTrayItem> text = textCandidates(build, inputs);

    // Each item keeps its place within its own list.
    std::vector<ChatTrayItem> sorted;
    // Takes the item by value, so the section is set on a copy and the candidates stay unsorted.
    // Setting it on a shared item would throw if the item were ever taken twice.
    const auto take = [&sorted](ChatTrayItem item, const QString& section) {
        item.setSection(section);
        sorted.push_back(std::move(item));
    };
    // The three candidate lists are walked in section order, which is what puts Attach first. A
    // "Poke" option found among the attach candidates is passed over here and picked up by the fun
    // loop below.
    for (const ChatTrayItem& item : attach)
        if (!inFunSet(item.label) && item.label != leftOutOfTray) take(item, traySections::attach);
    for (const ChatTrayItem& item : send)
        if (inFunSet(item.label)) take(item, traySections::fun);
    for (const ChatTrayItem& item : attach)
        if (inFunSet(item.label)) take(item, traySections::fun);
    // The text tools lead this section, ahead of the remaining send candidates, and are not tested
    // against the fun set.
    for (const ChatTrayItem& item : text) take(item, traySections::waysToSend);
    for (const ChatTrayItem& item : send)
        if (!inFunSet(item.label)) take(item, traySections::waysToSend);
    return sorted;
}

// The inputs left unset shape this tray: without sendOnce the Guarantee read tile flips the
// setting directly, and without fullScreen there is no "Full Screen Editor" tile.
QCoro::Task<> showComposerTray(QWidget* context, ChatHandle handle, ChatComposerState* composer,
                               ValueNotifier<bool>* trackpad) {
    ChatTrayInputs inputs;
    inputs.handle = handle;
    inputs.composer = composer;
    inputs.textTools = true;
    inputs.trackpad = trackpad;
    std::vector<ChatTrayItem> items = composerTrayItems(context, std::move(inputs));
    co_await showChatTray(context, handle, std::move(items));
}

// A row of 360 with 5 tiles gives width 72, circle 52 (58 before the cap) and compact. With 3
// tiles the width is capped from 120 to 110 and not compact. A count of 0 avoids the division and
// gives width 0, circle 30.
TrayTileSize trayTileSize(double rowWidth, int count) {
    TrayTileSize size;
    size.width = count > 0 ? qBound(0.0, rowWidth / count, 110.0) : 0;
    size.circle = qBound(30.0, size.width - 14, 52.0);
    size.compact = size.width < 76;
    return size;
}

}  // namespace velto
