/*
 * Turns a conversation into something that can leave the chat, and shows such a copy when one
 * arrives. A text export is formatted from the lines the engine holds and goes straight to the
 * system's share sheet. A snapshot first asks where to send it and how many days to cover, reads
 * older lines back, and is then encoded once for another app or for the chosen chats. In the other
 * direction, a received file is decoded off the calling thread and pushed as a read-only page.
 * Failures while sharing, exporting or sending are told through the chat handle.
 */
#include "chat_advanced/src/addons/ui/snapshot_screens.h"

#include "chat_advanced/src/addons/add_on_chat.h"
#include "chat_advanced/src/addons/message_actions.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_picker/chat_picker_page.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "media/src/camera_media_exception.h"
#include "media/src/platform_sharing.h"
#include "platform/src/app_folders.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/friendly_error.h"
#include "ui/src/open_in_maps.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

// The word is singular; bubble() forms the plural by adding an "s", so a new entry needs a word
// that takes one.
struct KindWords {
    QString emoji;
    QString word;
};

// The match is exact and case-sensitive. A kind that is not in the table gives no words, and the
// bubble then shows just the line's text.
std::optional<KindWords> kindWords(const QString& kind) {
    static const QHash<QString, KindWords> words{
        {QStringLiteral("image"), {QStringLiteral("📷"), QStringLiteral("Photo")}},
        {QStringLiteral("video"), {QStringLiteral("🎬"), QStringLiteral("Video")}},
        {QStringLiteral("video message"), {QStringLiteral("🎬"), QStringLiteral("Video message")}},
        {QStringLiteral("voice"), {QStringLiteral("🎤"), QStringLiteral("Voice message")}},
        {QStringLiteral("audio"), {QStringLiteral("🎵"), QStringLiteral("Audio")}},
        {QStringLiteral("file"), {QStringLiteral("📎"), QStringLiteral("File")}},
        {QStringLiteral("location"), {QStringLiteral("📍"), QStringLiteral("Location")}},
    };
    const auto found = words.find(kind);
    if (found == words.end()) return std::nullopt;
    return *found;
}

// Writes the bytes as a file of the private temporary folder, flushed; throws when it cannot.
QString writeTemporary(const QString& name, const QByteArray& bytes) {
    // The name is used as it is, so a second file of the same name replaces the first through
    // Truncate.
    const QString path = QDir(AppFolders::temporary()).filePath(name);
    QFile file(path);
    // A short write counts as a failure, just as a failed open does. The flush pushes out QFile's
    // buffer here, so that an error shows up before the path is handed on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("the file could not be written");
    return path;
}

// Shares one file of the temporary folder; no sheet here leaves no file behind.
QCoro::Task<> shareTemporary(QString name, QByteArray bytes, QString mime, QString text) {
    // Checked before anything is written, and thrown so that the caller's catch can put it into
    // words.
    if (!ShareSheet::available()) throw CameraMediaException(ShareSheet::unavailable);
    const QString path = writeTemporary(name, bytes);
    std::vector<SharedFile> files{SharedFile{path, mime}};
    auto sharing = ShareSheet::open(std::move(files), text);
    co_await sharing;
}

// With a title T it reads "How this chat with T looks on my phone."; without one the "with" part
// is dropped, so no gap is left.
QString caption(const ConversationSnapshot& snapshot) {
    QString text = QStringLiteral("How this chat");
    if (!snapshot.title.isEmpty()) text += QStringLiteral(" with ") + snapshot.title;
    return text + QStringLiteral(" looks on my phone. Tap the file to open it.");
}

// Finds the name this member's app uses for whoever sent the line. An own line has none. When the
// line carries no sender id, the one-to-one conversations are searched for the line's id, and the
// friend of the matching chat is taken as the sender.
std::optional<QString> senderNameOf(const ChatLine& line) {
    if (line.fromMe) return std::nullopt;
    qint64 userId = line.fromUserId;
    VeltoChat& chat = VeltoChat::instance();
    if (userId < 1) {
        for (const Conversation& conversation : chat.conversations()) {
            // Groups are skipped because the chat alone does not tell which member sent a line.
            if (conversation.userId() < 1 || conversation.groupId() > 0) continue;
            for (const ChatLine& held : conversation.lines())
                if (held.id == line.id) userId = conversation.userId();
            // The inner loop only notes the match, so this check is what stops the search through
            // the remaining conversations.
            if (userId > 0) break;
        }
    }
    // The label hook may be unset; the page then falls back to the owner's name stored in the
    // snapshot.
    if (userId < 1 || !VeltoChat::hooks.labelOf) return std::nullopt;
    return VeltoChat::hooks.labelOf(userId);
}

}  // namespace

QString exportFileName(const QString& chatName) {
    return QStringLiteral("Chat with ") + snapshotSafeName(chatName, QStringLiteral("them")) + QStringLiteral(".txt");
}

// Writes a two-line heading, a blank line, then one entry for a message in the form "[day time]
// author [replying to "..."]: words (not sent)", where the reply and the note appear when they
// apply. Nothing is loaded here: the text covers the lines already in the conversation object.
QString exportText(VeltoChat& chat, const Conversation& conversation) {
    using namespace velto_when;
    const QString name = chat.nameOf(conversation);
    const Timestamp now = Clock::nowUtc();
    QString text = QStringLiteral("Velto  -  conversation with ") + name + QLatin1Char('\n');
    text += QStringLiteral("Exported ") + chatDay(now) + QLatin1Char(' ') + chatClock(now) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    for (const ChatLine& line : conversation.lines()) {
        // A hidden line from someone else stays out until it has been revealed, so the export does
        // not give away its words. The member's own hidden lines are written.
        if (line.hidden && !line.fromMe && !line.extras().revealedAt) continue;
        QString words = line.preview();
        // Lines without preview text get a description instead, so that an entry is not left blank
        // after its author.
        if (words.isEmpty()) words = VeltoChat::wordsFor(line);
        text += QLatin1Char('[') + chatDay(line.at) + QLatin1Char(' ') + chatClock(line.at) + QStringLiteral("] ");
        // A notice is not anyone's message, so it has no author, reply or sending note.
        if (line.notice) {
            text += words;
        } else {
            const QString reply = line.replyTo ? QStringLiteral(" [replying to \"") + line.replyTo->preview() + QStringLiteral("\"]")
                                               : QString();
            // Scheduled and failed lines are marked because the other side has not received them;
            // the other states add nothing.
            const QString note = line.status == ChatStatus::scheduled ? QStringLiteral(" (not sent yet)")
                                 : line.status == ChatStatus::failed  ? QStringLiteral(" (not sent)")
                                                                      : QString();
            text += chat.authorOf(conversation, line) + reply + QStringLiteral(": ") + words + note;
        }
        text += QLatin1Char('\n');
        // The map link goes on an indented line of its own, below the message it belongs to.
        if (line.location)
            text += QStringLiteral("    ") + mapsUrlOf(line.location->latitude, line.location->longitude).toString() + QLatin1Char('\n');
    }
    return text;
}

QCoro::Task<> exportChat(QWidget*, ChatHandle handle) {
    VeltoChat& chat = engineOf(handle);
    const Conversation* conversation = handle.conversation();
    if (!conversation) co_return;
    const QString name = chat.nameOf(*conversation);
    try {
        // The file name and the whole text are computed as arguments, before the wait, so the
        // conversation pointer is not used after the coroutine suspends.
        auto sharing = shareTemporary(exportFileName(name), exportText(chat, *conversation).toUtf8(), QStringLiteral("text/plain"),
                                      QStringLiteral("Conversation with ") + name);
        co_await sharing;
    } catch (...) {
        handle.say(QStringLiteral("Could not export: ") + addOnFailure(std::current_exception()));
    }
}

// Runs in steps that each wait for the one before: destination, number of days, reading back,
// encoding, then sharing or sending. Dismissing a question ends it without a message, and nothing
// has been sent by then.
QCoro::Task<> shareSnapshot(QWidget* context, ChatHandle handle) {
    VeltoChat& chat = engineOf(handle);
    const Conversation* found = handle.conversation();
    if (!found) co_return;
    // A copy, because the engine can change its conversations while the menus are open. The key,
    // the name and the fallback lines are taken from it later.
    const Conversation held = *found;
    const QString name = chat.nameOf(held);
    // A group, or a chat without a user id, has no single friend, so "Send to <name>" is not
    // offered there.
    const bool friendChat = held.groupId() < 1 && held.userId() > 0;
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Snapshot of this chat");
    menu.subtitle = QStringLiteral("They get a read-only copy to open.");
    if (friendChat)
        menu.items.push_back(VeltoMenuItem{.icon = QStringLiteral("person"),
                                           .title = QStringLiteral("Send to ") + name,
                                           .subtitle = QStringLiteral("So they can compare it with theirs"),
                                           .value = QStringLiteral("them")});
    menu.items.push_back(VeltoMenuItem{.icon = QStringLiteral("forum"),
                                       .title = QStringLiteral("Send to someone else…"),
                                       .subtitle = QStringLiteral("Your Velto chats"),
                                       .value = QStringLiteral("other")});
    menu.items.push_back(
        VeltoMenuItem{.icon = QStringLiteral("share"), .title = QStringLiteral("Share to another app"), .value = QStringLiteral("app")});
    auto asking = guarded(context, showVeltoMenuSheet<QString>(context, std::move(menu)));
    const std::optional<QString> where = co_await asking;
    if (!where) co_return;
    auto askingDays = guarded(context, askShareDays(context));
    const std::optional<qint64> days = co_await askingDays;
    if (!days) co_return;
    handle.say(QStringLiteral("Reading the conversation…"));
    const std::optional<QDateTime> since = sinceDays(*days);
    auto reading = readBack(chat, held.key(), since);
    co_await reading;
    // Looked up again after the reading, since the copy was made before older lines were fetched.
    // If the conversation has gone meanwhile, the copy still supplies what was there at the start.
    const Conversation* now = chat.conversation(held.key());
    const ConversationSnapshot snapshot = snapshotOf(chat, now ? *now : held, since);
    // Encoded once, so the chosen chats get the same bytes and the lines are not read again
    // between sends.
    const QByteArray bytes = snapshot.encode();
    // Another app gets the file through the share sheet and the flow ends here; the code below
    // deals with Velto chats.
    if (*where == QLatin1String("app")) {
        try {
            auto sharing = shareTemporary(snapshot.fileName(), bytes, QStringLiteral("application/json"), caption(snapshot));
            co_await sharing;
        } catch (...) {
            handle.say(QStringLiteral("Could not share it: ") + addOnFailure(std::current_exception()));
        }
        co_return;
    }
    QStringList targets;
    if (*where == QLatin1String("them")) {
        targets << held.key();
    } else {
        auto picking = guarded(context, pickChats(context, QStringLiteral("Send"), pickableChats(chat),
                                                  QStringLiteral("Share the conversation with")));
        const std::optional<std::vector<PickableChat>> picked = co_await picking;
        if (!picked || picked->empty()) co_return;
        // A picked person may have no conversation yet, so the key comes from conversationWith;
        // for example user id 7 gives the key of the chat with user 7. Targets without a user id
        // already carry their chat's key.
        for (const PickableChat& target : *picked) targets << (target.userId > 0 ? chat.conversationWith(target.userId).key() : target.key);
        logForCircles(*picked, QStringLiteral("conversation"), QStringLiteral("Shared the conversation with ") + name);
    }
    handle.say(QStringLiteral("Sending the conversation…"));
    int sent = 0;
    // The sends run one after another. A send that answers false is left out of the count, while
    // an exception ends the loop with the failure message in place of the total.
    try {
        for (const QString& key : targets) {
            FileSendOptions options;
            options.alwaysLock = true;
            auto sending = chat.files().sendAttachment(key, bytes, snapshot.fileName(), options);
            if (co_await sending) ++sent;
        }
    } catch (...) {
        handle.say(QStringLiteral("Could not send it: ") + addOnFailure(std::current_exception()));
        co_return;
    }
    // The name is used when the single target was this very chat. Otherwise the message counts:
    // one success reads "Sent to 1 chat." and three read "Sent to 3 chats."
    if (sent == 1 && targets.size() == 1 && targets.front() == held.key())
        handle.say(QStringLiteral("Sent to ") + name + QLatin1Char('.'));
    else
        handle.say(QStringLiteral("Sent to ") + QString::number(sent) + (sent == 1 ? QStringLiteral(" chat.") : QStringLiteral(" chats.")));
}

std::vector<ChatMenuItem> exportMenuItems() {
    ChatMenuItem share;
    share.icon = QStringLiteral("share");
    share.label = QStringLiteral("Share this conversation…");
    // The handle comes by reference but the coroutine takes it by value, so its copy lives on
    // after the menu's call returns.
    share.run = [](QWidget* context, const ChatHandle& handle) { return shareSnapshot(context, handle); };
    ChatMenuItem text;
    text.icon = QStringLiteral("description");
    text.label = QStringLiteral("Export chat");
    text.run = [](QWidget* context, const ChatHandle& handle) { return exportChat(context, handle); };
    return {share, text};
}

// False tells the caller that the file was not shown here, whether through its name, its content,
// a missing page or an exception. True comes after the pushed page's task has finished, not when
// the page appears.
QCoro::Task<bool> openSnapshotFile(QWidget* context, QString name, QString path, ChatLine line) {
    if (!ConversationSnapshot::isSnapshotName(name)) co_return false;
    try {
        QPointer<QWidget> shown(context);
        // Reading and decoding run on a pool thread, so a large file does not hold up the
        // interface. The lambda captures a copy of the path and touches no widget.
        QFuture<std::optional<ConversationSnapshot>> decoding = QtConcurrent::run([path]() -> std::optional<ConversationSnapshot> {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
            return ConversationSnapshot::decode(file.readAll());
        });
        const std::optional<ConversationSnapshot> snapshot = co_await decoding;
        // Covers a file that did not open, one that did not decode, and a widget destroyed during
        // the decoding. The last must be ruled out before the navigator is looked up from it.
        if (!snapshot || !shown) co_return false;
        // A file row outside any navigator (or whose page went away) has nowhere to show it.
        Navigator* navigator = Navigator::of(shown);
        if (!navigator) co_return false;
        const std::optional<QString> sender = senderNameOf(line);
        // The builder holds its own copies of the snapshot and sender, so it does not depend on
        // this coroutine's locals when it makes the page.
        auto showing = navigator->push(PageRoute::of([snapshot = *snapshot, sender] {
            return new ConversationSnapshotPage(snapshot, sender);
        }));
        co_await showing;
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// The base class is initialised first and reads the title, or the source when the title is empty;
// only then is the snapshot moved into the member. The body must therefore use snapshot_, not the
// emptied parameter.
ConversationSnapshotPage::ConversationSnapshotPage(ConversationSnapshot snapshot, std::optional<QString> senderName, QWidget* parent)
    : PageFrame(snapshot.title.isEmpty() ? snapshot.source : snapshot.title, parent), snapshot_(std::move(snapshot)) {
    setAccessibleName(QStringLiteral("Shared conversation"));
    const Theme& theme = Theme::of(this);
    // The reader's own label for the sender goes before the name written in the file, and an empty
    // result becomes "They". This name is used in the heading, the banner and the reactions'
    // tooltips.
    QString owner = senderName.value_or(snapshot_.owner);
    if (owner.isEmpty()) owner = QStringLiteral("They");
    QVBoxLayout* column = bodyLayout();
    column->setSpacing(theme.metrics.spacing.s);
    auto* seen = new QLabel(snapshot_.source + QStringLiteral(" · as ") + owner + QStringLiteral(" saw it"), body());
    theme.text.labelSmall.withColour(theme.mutedText()).applyTo(seen);
    column->addWidget(seen);
    const QLocale locale;
    auto* banner = new QWidget(body());
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.s, theme.metrics.spacing.m, theme.metrics.spacing.s);
    bannerRow->setSpacing(theme.metrics.spacing.s);
    auto* eye = new QLabel(banner);
    eye->setPixmap(VeltoIcons::pixmap(QStringLiteral("visibility"), theme.metrics.padding.popButtonIconSide, theme.scheme.primary));
    bannerRow->addWidget(eye, 0, Qt::AlignTop);
    // Sides follow the snapshot's owner, not the reader: lines marked as mine belong to the owner
    // and stand on the right. The banner says so because the reader's own chat shows it the other
    // way round.
    auto* readOnly = new QLabel(QStringLiteral("Read only. This is how the conversation looked on ") + owner +
                                    QStringLiteral("'s phone on ") + locale.toString(snapshot_.takenAt.date(), QLocale::ShortFormat) +
                                    QLatin1Char(' ') + locale.toString(snapshot_.takenAt.time(), QLocale::ShortFormat) +
                                    QStringLiteral(": ") + owner + QStringLiteral("'s messages are on the right."),
                                banner);
    readOnly->setWordWrap(true);
    theme.text.bodySmall.applyTo(readOnly);
    bannerRow->addWidget(readOnly, 1);
    // A plain QWidget does not paint its palette's window colour unless this is set, so the tint
    // below depends on it.
    banner->setAutoFillBackground(true);
    QPalette tint = banner->palette();
    tint.setColor(QPalette::Window, theme.scheme.secondaryContainer.value_or(theme.scheme.surface));
    banner->setPalette(tint);
    column->addWidget(banner);
    // The stretches above and below centre the notice. The return skips the line loop and its
    // closing stretch.
    if (snapshot_.lines.empty()) {
        auto* none = new QLabel(QStringLiteral("No messages in it."), body());
        none->setAlignment(Qt::AlignCenter);
        column->addStretch();
        column->addWidget(none);
        column->addStretch();
        return;
    }
    // Empty before the first line, so that line gets a heading. After that a heading appears when
    // the local date differs from the line before: 23:50 followed by 00:10 starts a new day. The
    // lines are shown in stored order and not sorted.
    std::optional<QDate> day;
    for (const SnapshotLine& line : snapshot_.lines) {
        const QDate date = line.at.toLocalTime().date();
        if (!day || *day != date) {
            auto* heading = new QLabel(locale.toString(date, QLocale::LongFormat), body());
            heading->setAlignment(Qt::AlignCenter);
            theme.text.labelMedium.withColour(theme.mutedText()).applyTo(heading);
            column->addWidget(heading);
            day = date;
        }
        column->addWidget(bubble(line, owner, body()));
    }
    column->addStretch();
}

// Builds one row: a coloured box with the sender, the words, the reactions and a footer, placed
// right for the owner's lines and left for the others. Parts without content add no widget.
QWidget* ConversationSnapshotPage::bubble(const SnapshotLine& line, const QString& owner, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    auto* row = new QWidget(parent);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(row);
    box->setAutoFillBackground(true);
    QPalette colours = box->palette();
    colours.setColor(QPalette::Window, line.mine ? theme.scheme.primaryContainer.value_or(theme.scheme.primary)
                                                 : theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface));
    box->setPalette(colours);
    auto* inside = new QVBoxLayout(box);
    const int pad = theme.metrics.spacing.s;
    inside->setContentsMargins(pad, pad, pad, pad);
    inside->setSpacing(theme.metrics.spacing.xxs);
    // The owner's lines need no name, since the side and colour already tell whose they are.
    if (!line.mine && line.who && !line.who->isEmpty()) {
        auto* who = new QLabel(*line.who, box);
        theme.text.labelSmall.withColour(theme.scheme.primary).applyTo(who);
        inside->addWidget(who);
    }
    QStringList parts;
    if (const std::optional<KindWords> kind = kindWords(line.kind)) {
        // A count of 3 images gives "3 Photos", while 0 or 1 gives "Photo". The emoji goes in
        // front, and "sent" or "received" after it, as the owner saw it.
        const QString word = line.count >= 2 ? QString::number(line.count) + QLatin1Char(' ') + kind->word + QLatin1Char('s') : kind->word;
        parts << kind->emoji + QLatin1Char(' ') + word + (line.mine ? QStringLiteral(" sent") : QStringLiteral(" received"));
    }
    if (!line.text.trimmed().isEmpty()) parts << line.text;
    // The kind and the text stand on separate lines. A line with neither gets a single space, so
    // the label still takes up a line's height.
    auto* words = new QLabel(parts.isEmpty() ? QStringLiteral(" ") : parts.join(QLatin1Char('\n')), box);
    words->setWordWrap(true);
    words->setTextInteractionFlags(Qt::TextSelectableByMouse);
    theme.text.bodyMedium.applyTo(words);
    inside->addWidget(words);
    if (!line.reactions.isEmpty()) {
        auto* reactions = new QHBoxLayout;
        reactions->setSpacing(theme.metrics.spacing.xs);
        for (const SnapshotReaction& reaction : line.reactions) {
            auto* emoji = new QLabel(reaction.emoji, box);
            emoji->setTextFormat(Qt::PlainText);  // a reaction is whatever its sender sent
            // The snapshot tells just the owner's reactions from the rest, so a tooltip reads
            // either the owner's name or "Them".
            emoji->setToolTip(reaction.mine ? owner : QStringLiteral("Them"));
            reactions->addWidget(emoji);
        }
        reactions->addStretch();
        inside->addLayout(reactions);
    }
    // The time comes first, for example "15:07 · edited". A sending status is added on the owner's
    // lines alone, and when the snapshot has one.
    QStringList footer{QLocale().toString(line.at.toLocalTime().time(), QLocale::ShortFormat)};
    if (line.edited) footer << QStringLiteral("edited");
    if (line.mine && line.status) footer << *line.status;
    auto* foot = new QLabel(footer.join(QStringLiteral(" · ")), box);
    theme.text.labelSmall.withColour(theme.mutedText()).applyTo(foot);
    inside->addWidget(foot, 0, Qt::AlignRight);
    // At most 78 of every 100 units of the row; the rest stays empty on the other side.
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // The order of adding decides the side: the empty share before the box pushes it right, and
    // after the box keeps it left.
    if (line.mine) rowLayout->addStretch(22);
    rowLayout->addWidget(box, 78);
    if (!line.mine) rowLayout->addStretch(22);
    return row;
}

}  // namespace velto
