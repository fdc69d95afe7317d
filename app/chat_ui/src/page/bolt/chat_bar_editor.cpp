// The bolt's editor: for every bar action and tray item, whether it stands on the top bar and
// which bolt row it sits in. The rows redraw from the stored choice as the member changes it.
#include "chat_ui/src/chat_bar/chat_bar_choice.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/page/chat_page_bars.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "toolkit_core/src/listenable.h"
#include "ui/src/controls/velto_action.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velto::chat_page_bars {

namespace {

// One of the three round pills that put an action in a bolt row.
class RowPill : public QWidget {
public:
    // The selected state is fixed for the pill's life. A new choice does not repaint this pill;
    // the editor builds new rows with new pills.
    RowPill(QString text, QString name, bool selected, std::function<void()> pick, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), selected_(selected), pick_(std::move(pick)) {
        setFixedSize(32, 32);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(name);
        setAccessibleName(name);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = selected_ ? theme.scheme.primary : theme.scheme.surfaceContainerHighest.value_or(theme.scheme.surface);
        const QColor ink = selected_ ? theme.scheme.onPrimary : theme.mutedText();
        // Keyboard focus shows as a ring in the primary colour. The circle is drawn one pixel
        // inside the widget so that the two-pixel pen is not cut off at its edge.
        painter.setPen(hasFocus() ? QPen(theme.scheme.primary, 2) : Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(rect().adjusted(1, 1, -1, -1));
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }
    void mouseReleaseEvent(QMouseEvent*) override { pick_(); }
    // Space, Return and Enter do the same as a click, so the row can be chosen without a mouse.
    // Other keys go to the base class, which lets them travel on to the parent.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) pick_();
        else QWidget::keyPressEvent(event);
    }

private:
    QString text_;
    bool selected_;
    std::function<void()> pick_;
};

// Builds the three pills and marks the one whose value equals the stored row. With row 2 the pill
// "2" is filled, and with row 0 the dash is, as 0 stands for neither bolt row. A pick only writes
// to the choice; the picker itself keeps no state.
QWidget* rowPicker(const QString& label, int row, QWidget* parent) {
    auto* picker = new QWidget(parent);
    QHBoxLayout* layout = flushRow(picker, Theme::of(parent).metrics.spacing.xs);
    const struct {
        const char* text;
        int value;
        const char* name;
    } pills[] = {{"1", 1, "In the bolt's top row"}, {"2", 2, "In the bolt's second row"}, {"\u2013", 0, "Not in the bolt"}};
    for (const auto& pill : pills) {
        // The click handler outlives this loop, so it holds its own copies of the number and the
        // label.
        const int value = pill.value;
        layout->addWidget(new RowPill(QString::fromUtf8(pill.text), QString::fromUtf8(pill.name), value == row,
                                      [label, value] { ChatBarChoice::instance().setRow(label, value); }, picker));
    }
    return picker;
}

QLabel* sectionTitle(const QString& text, QWidget* parent) {
    auto* title = new QLabel(text, parent);
    const Theme& theme = Theme::of(parent);
    theme.text.titleSmall.withColour(theme.scheme.primary).applyTo(title);
    title->setContentsMargins(theme.metrics.spacing.l, theme.metrics.spacing.m, theme.metrics.spacing.l, 0);
    return title;
}

// The scrolling body of the sheet. It keeps copies of the actions and tray items it was opened
// with and reads what is chosen from ChatBarChoice at each rebuild. Taps and pills write to that
// choice, whose change signal brings control back to rebuild, so the rows hold no state that has
// to be kept in step.
class ChatBarEditor : public QWidget {
public:
    ChatBarEditor(ChatHandle handle, std::vector<ChatMenuItem> actions, std::vector<ChatTrayItem> tray, QWidget* parent)
        : QWidget(parent), handle_(std::move(handle)), actions_(std::move(actions)), tray_(std::move(tray)) {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        outer->addWidget(scroll);
        // Both the content widget and its column must exist before the first rebuild, which fills
        // them. The scroll area stays in place through later rebuilds and only the column's
        // contents are replaced.
        content_ = new QWidget(scroll);
        column_ = new QVBoxLayout(content_);
        scroll->setWidget(content_);
        // The connection has this editor as its receiver, so it ends with the editor although the
        // choice is a shared instance that lives on.
        connect(&ChatBarChoice::instance(), &Listenable::changed, this, &ChatBarEditor::rebuild);
        rebuild();
    }

private:
    void rebuild() {
        // takeAt hands over the layout item, which has to be deleted here; the closing stretch is
        // such an item without a widget. The widgets go through deleteLater, because the change
        // that led here may come from a pill or row among them whose handler is still running.
        while (QLayoutItem* item = column_->takeAt(0)) {
            if (QWidget* widget = item->widget()) widget->deleteLater();
            delete item;
        }
        const Theme& theme = Theme::of(this);
        const ChatBarChoice& choice = ChatBarChoice::instance();
        auto* heading = new QLabel(QStringLiteral("Edit"), content_);
        theme.text.titleLarge.withWeight(700).applyTo(heading);
        heading->setContentsMargins(theme.metrics.spacing.l, 0, theme.metrics.spacing.l, 0);
        column_->addWidget(heading);
        auto* explain = new QLabel(QStringLiteral("Choose the bolt's row for each action: 1 (the top row), 2 (the second), or "
                                                  "\u2013 for neither. Tap an action to show it on the top bar too, or not."),
                                   content_);
        explain->setWordWrap(true);
        theme.text.bodyMedium.applyTo(explain);
        explain->setContentsMargins(theme.metrics.spacing.l, 0, theme.metrics.spacing.l, 0);
        column_->addWidget(explain);

        std::vector<VeltoMenuItem> barRows;
        for (const ChatMenuItem& item : actions_) barRows.push_back(actionRow(item, choice));
        // Without bar actions the title is left out too, so no heading stands over an empty list.
        if (!barRows.empty()) {
            column_->addWidget(sectionTitle(QStringLiteral("Top bar"), content_));
            column_->addWidget(new VeltoMenuItems(std::move(barRows), {}, content_));
        }
        // This list sets the order of the tray sections. An item whose section is none of these
        // three gets no row in the editor.
        for (const QString& section : {traySections::attach, traySections::fun, traySections::waysToSend}) {
            std::vector<VeltoMenuItem> rows;
            for (const ChatTrayItem& item : tray_)
                if (item.section() == section) rows.push_back(trayRow(item, choice));
            if (rows.empty()) continue;
            column_->addWidget(sectionTitle(section, content_));
            column_->addWidget(new VeltoMenuItems(std::move(rows), {}, content_));
        }
        // Takes up the spare height, so a short list stays at the top and its rows are not pulled
        // apart.
        column_->addStretch(1);
    }

    // Makes the row of one bar action. The subtitle and the tap use the top-bar state, while the
    // pills use the bolt row; the two are stored apart, so changing one here does not write the
    // other.
    VeltoMenuItem actionRow(const ChatMenuItem& item, const ChatBarChoice& choice) const {
        const bool onBar = choice.shows(item);
        QString subtitle = onBar ? QStringLiteral("On the top bar") : QStringLiteral("Not on the top bar");
        // An action without a shows test has no condition. One whose test fails for this chat
        // still gets its row, with a note, so it can be set up from here.
        if (item.shows && !item.shows(handle_)) subtitle += QStringLiteral(" · only where it can be used");
        VeltoMenuItem row{.icon = item.icon, .colour = FixedRoles::actions.plain, .title = item.label, .subtitle = subtitle,
                          .value = item.label, .popsWithValue = false};
        // An action of a known kind gets its round button as the leading picture; the others keep
        // the plain icon set above.
        if (item.action) {
            const VeltoAction kind = *item.action;
            row.leading = [kind](QWidget* parent) { return new VeltoActionCircle(kind, 40, {}, std::nullopt, parent); };
        }
        const QString label = item.label;
        // The second argument tells the two sorts of label apart: true for a bar action, false for
        // a tray item, as in trayRow.
        const int bolt = choice.rowOf(label, true);
        row.trailing = [label, bolt](QWidget* parent) { return rowPicker(label, bolt, parent); };
        // The tap stores the opposite of the state read when the row was built: a row that says
        // "On the top bar" stores false. The rebuild after the change makes a new row with the new
        // state.
        row.onTap = [item, onBar] { ChatBarChoice::instance().setShown(item, !onBar); };
        return row;
    }

    // The tray's counterpart of actionRow. Tray items are looked up and stored by their label
    // alone, where an action's top-bar state takes the whole item.
    VeltoMenuItem trayRow(const ChatTrayItem& item, const ChatBarChoice& choice) const {
        const bool onBar = choice.showsTray(item.label);
        QString subtitle = onBar ? QStringLiteral("On the top bar") : QStringLiteral("Not on the top bar");
        if (item.isDim()) subtitle += QStringLiteral(" · needs words in the box first");
        // Dimming reflects the item at the time of the rebuild. The row keeps its tap and pills,
        // so a dim item can still be moved.
        VeltoMenuItem row{.icon = item.shownIcon(), .colour = item.colour(), .title = item.label, .subtitle = subtitle,
                          .value = item.label, .popsWithValue = false, .dimmed = item.isDim()};
        const QString label = item.label;
        const int bolt = choice.rowOf(label, false);
        row.trailing = [label, bolt](QWidget* parent) { return rowPicker(label, bolt, parent); };
        row.onTap = [label, onBar] { ChatBarChoice::instance().setTrayShown(label, !onBar); };
        return row;
    }

    ChatHandle handle_;
    std::vector<ChatMenuItem> actions_;
    std::vector<ChatTrayItem> tray_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

}  // namespace

// Shows the editor in a menu sheet and waits for it to finish. It returns nothing, as each pick is
// written to the choice when it is made. The bar actions are read once at opening, so a later
// change of the active ones does not reach an open sheet.
QCoro::Task<> editChatBar(QWidget* context, ChatHandle handle, std::vector<ChatTrayItem> trayEntries) {
    if (!context || !context->isVisible()) co_return;
    ShowMenuSheet sheet;
    std::vector<ChatMenuItem> actions = VeltoChatExtensions::activeBarActions();
    // The builder holds its own copies, so building the editor does not depend on this function's
    // variables.
    sheet.builder = [handle, actions, trayEntries](QWidget* parent) -> QWidget* {
        return new ChatBarEditor(handle, actions, trayEntries, parent);
    };
    co_await showVeltoMenuSheet(context, std::move(sheet));
}

}  // namespace velto::chat_page_bars
