/*
 * Shows the details of a call line in a sheet and carries out what the member picks there. The
 * sheet's buttons do no work themselves: they close it with a key, and showCallDetails, which
 * waits for that key, then calls back, copies or deletes. The content is built from the line and
 * the chat's name, with callDetailRows turning the call into plain rows and detailRow turning
 * those into widgets. A line without a call gives no rows and opens no sheet.
 */
#include "chat_advanced/src/calls/ui/call_details.h"

#include "chat_advanced/src/calls/ui/call_actions.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/ui/call_words.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/page/sending/chat_status_line.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/fill_painter.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_sheet.h"
#include "ui/src/velto_icons.h"
#include "words/src/velto_when.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velto {

namespace {

// The sheet's possible answers. A button closes the sheet with one of these and showCallDetails
// compares against the same constants; closing it by the cross gives no key.
const QString callKey = QStringLiteral("call");
const QString copyKey = QStringLiteral("copy");
const QString deleteKey = QStringLiteral("delete");

// The line's own words in a rounded box.
class LineBox : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // The box is painted first and the label's own painting puts the words over it. The inner
    // braces matter: they end the FillPainter before QLabel opens its own painter, since Qt allows
    // one active painter on a widget at a time.
    void paintEvent(QPaintEvent* event) override {
        {
            FillPainter painter(this, Theme::of(this).scheme.surfaceContainerHighest.value_or(Theme::of(this).scheme.surface));
            const double radius = Theme::of(this).metrics.radius.medium;
            painter.drawRoundedRect(rect(), radius, radius);
        }
        QLabel::paintEvent(event);
    }
};

// Makes a button that only answers the sheet with `key`. The lambda holds its own copy of the key,
// because the reference given here need not live until the click.
QToolButton* actionButton(const QString& icon, const QString& label, const QColor& ink, const QString& key, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(VeltoIcons::pixmap(icon, 24, ink));
    button->setIconSize(QSize(24, 24));
    button->setText(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The icon is already drawn in the ink, but the text takes its colour from the palette, so
    // both must be set for them to match.
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, ink);
    button->setPalette(palette);
    QObject::connect(button, &QToolButton::clicked, button, [button, key] { Navigator::close(button, key); });
    return button;
}

// The call line's words, cut to three lines, with the sheet's close button beside them.
QHBoxLayout* lineAndClose(const ChatLine& line, const Theme& theme, QWidget* content) {
    const ColorScheme& scheme = theme.scheme;
    auto* top = new QHBoxLayout;
    top->setSpacing(theme.metrics.spacing.s);
    auto* text = new LineBox(content);
    text->setWordWrap(true);
    text->setContentsMargins(theme.metrics.spacing.m, theme.metrics.spacing.s, theme.metrics.spacing.m,
                             theme.metrics.spacing.s);
    theme.text.bodyMedium.withColour(scheme.onSurface).applyTo(text);
    // Taken after the style is applied, so the measuring below uses the font the words are drawn
    // in.
    const QFontMetrics metrics(text->font());
    QString shown = line.text;
    // The real width is not known before layout, so 280 pixels stand in for it. With a line
    // spacing of 20 the limit is 60: words wrapping to four lines measure about 80 and are elided
    // to 280 * 3 = 840 pixels of running text, while words of three lines stay whole.
    if (metrics.boundingRect(QRect(0, 0, 280, 10000), Qt::TextWordWrap, shown).height() > metrics.lineSpacing() * 3)
        shown = metrics.elidedText(shown, Qt::ElideRight, 280 * 3);
    text->setText(shown);
    top->addWidget(text, 1);
    auto* close = new QToolButton(content);
    close->setIcon(VeltoIcons::pixmap(QStringLiteral("close"), 24, scheme.onSurface));
    close->setToolTip(QStringLiteral("Close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    // Closes without a key, which showCallDetails takes as nothing chosen.
    QObject::connect(close, &QToolButton::clicked, close, [close] { Navigator::close(close); });
    top->addWidget(close, 0, Qt::AlignTop);
    return top;
}

// One detail of the call: its icon, its title and its value, which the member may select.
QHBoxLayout* detailRow(const CallDetailRow& detail, const Theme& theme, QWidget* content) {
    const ColorScheme& scheme = theme.scheme;
    auto* row = new QHBoxLayout;
    row->setSpacing(theme.metrics.spacing.m);
    // Aligned to the top so that the icon stays beside the title when a long value wraps over
    // several lines.
    row->addWidget(new VeltoIcon(detail.icon, 22, theme.mutedText(), content), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    auto* title = new QLabel(detail.title, content);
    theme.text.labelMedium.withColour(theme.mutedText()).applyTo(title);
    words->addWidget(title);
    auto* value = new QLabel(detail.value, content);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    theme.text.bodyLarge.withColour(scheme.onSurface).applyTo(value);
    words->addWidget(value);
    // The stretch gives the words the width the icon leaves, which is where a long value wraps.
    row->addLayout(words, 1);
    return row;
}

}  // namespace

// The order of the pushes is the order on the sheet. A row whose value is unknown or does not
// apply is left out, not shown empty, so callers must not count on a fixed number or position of
// rows.
std::vector<CallDetailRow> callDetailRows(const ChatLine& line, const QString& chatName) {
    std::vector<CallDetailRow> rows;
    if (!line.call) return rows;
    const ChatCall& call = *line.call;
    // A group call lists its people joined by commas and ignores the chat's name. Any other call
    // shows the name, or no such row when the name is empty.
    if (call.isConference())
        rows.push_back({QStringLiteral("group"), QStringLiteral("Group call"), call.people.join(QStringLiteral(", "))});
    else if (!chatName.isEmpty())
        rows.push_back({QStringLiteral("person"), QStringLiteral("With"), chatName});
    rows.push_back(call.out ? CallDetailRow{QStringLiteral("call_made"), QStringLiteral("Direction"), QStringLiteral("Outgoing: you called")}
                            : CallDetailRow{QStringLiteral("call_received"), QStringLiteral("Direction"),
                                            QStringLiteral("Incoming: they called")});
    // A call with the reason "nocalls" gets no Type row; the others are told apart as video or
    // voice by the same flag that chooses the icon.
    if (call.reason != QLatin1String("nocalls"))
        rows.push_back({call.video ? QStringLiteral("videocam") : QStringLiteral("call"), QStringLiteral("Type"),
                        call.video ? QStringLiteral("Video call") : QStringLiteral("Voice call")});
    // Being missed changes only the icon here; the words come from callResult in either case.
    rows.push_back({call.missed() ? QStringLiteral("call_missed") : QStringLiteral("info_outline"), QStringLiteral("Result"),
                    callResult(call)});
    rows.push_back({QStringLiteral("schedule"), QStringLiteral("When"), velto_when::chatWhen(line.at)});
    if (call.up) rows.push_back({QStringLiteral("timer"), QStringLiteral("Talked for"), ChatStatusWords::time(call.s)});
    rows.push_back({QStringLiteral("tag"), QStringLiteral("Call ID"), call.id});
    return rows;
}

// Builds the whole sheet: the line with its cross, the actions, then the rows. Copy and Delete are
// there in any case, while Call back depends on `callBack`, which the caller decides beforehand.
QWidget* callDetailsContent(const ChatLine& line, const QString& chatName, bool callBack, QWidget* parent) {
    const Theme& theme = Theme::of(parent);
    const ColorScheme& scheme = theme.scheme;
    auto* content = new QWidget(parent);
    content->setAccessibleName(QStringLiteral("Call details"));
    auto* column = new QVBoxLayout(content);
    const int inset = theme.metrics.spacing.l;
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(theme.metrics.spacing.m);

    column->addLayout(lineAndClose(line, theme, content));

    auto* actions = new QHBoxLayout;
    actions->setSpacing(theme.metrics.spacing.s);
    // The check on line.call keeps this usable for a line without a call, which then counts as a
    // voice call and has no rows.
    const bool video = line.call && line.call->video;
    if (callBack)
        actions->addWidget(actionButton(video ? QStringLiteral("videocam") : QStringLiteral("call"), QStringLiteral("Call back"),
                                        scheme.primary, callKey, content));
    actions->addWidget(actionButton(QStringLiteral("content_copy"), QStringLiteral("Copy ID"), scheme.primary, copyKey, content));
    actions->addWidget(actionButton(QStringLiteral("delete"), QStringLiteral("Delete"), scheme.error, deleteKey, content));
    column->addLayout(actions);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(theme.metrics.spacing.m);
    for (const CallDetailRow& detail : callDetailRows(line, chatName)) rows->addLayout(detailRow(detail, theme, content));
    column->addLayout(rows);
    return content;
}

// Takes the handle and the line by value, because the coroutine goes on after its caller has
// returned and needs both once the sheet has closed.
QCoro::Task<> showCallDetails(QWidget* context, ChatHandle handle, ChatLine line) {
    if (!line.call) co_return;
    // The widget can be destroyed while the sheet or the confirmation is open. The QPointer turns
    // null then, so it is checked after each of those waits before the widget is used.
    QPointer<QWidget> still(context);
    CallScreenHost& host = CallScreens::host();
    const std::optional<CallChat> chat = host.chat(handle.key);
    // A chat the host does not know gives an empty name, and the sheet then simply has no "With"
    // row.
    const QString chatName = chat ? chat->name : QString();
    // One menu item serves both the test whether to offer the call and the call itself, so a video
    // call is called back with video and a voice call by voice, under the rules of that item.
    const ChatMenuItem& again = line.call->video ? videoCallMenuItem() : callBarAction();
    const bool callBack = VeltoChatExtensions::active() && again.offered(handle);
    auto showing = veltoSheet<QString>(
        context, [line, chatName, callBack](QWidget* parent) { return callDetailsContent(line, chatName, callBack, parent); });
    const std::optional<QString> key = co_await showing;
    // Ends when the sheet was closed without a choice or when the context went away in the
    // meantime.
    if (!key || !still) co_return;
    if (*key == callKey) {
        auto calling = again.run(still, handle);
        co_await calling;
    } else if (*key == copyKey) {
        QGuiApplication::clipboard()->setText(line.call->id);
        // `say` may be unset in the handle; the copying is done either way and just goes
        // unannounced.
        if (handle.say) handle.say(QStringLiteral("Copied."));
    } else if (*key == deleteKey) {
        auto confirming = veltoConfirm(still, QStringLiteral("Delete it?"),
                                       {.words = QStringLiteral("This call is deleted from this device only."),
                                        .confirmLabel = QStringLiteral("Delete"),
                                        .destructive = true});
        // This second wait needs its own check of the context: it was alive when the sheet closed,
        // but may have gone while the confirmation was up.
        if (!co_await confirming || !still) co_return;
        host.removeHere(handle.key, line.id);
    }
}

}  // namespace velto
