#pragma once
// The body of the message menu's sheet, drawn from its plan: the line with the close button,
// the quick reactions, the main tiles and the further list, whose groups open in place.
#include "chat_ui/src/line_menu/message_menu.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace velto {

// One main tile: its icon over its title, in a rounded panel.
class MessageMenuTile : public QAbstractButton {
    Q_OBJECT
public:
    MessageMenuTile(const MessageMenuEntry& entry, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MessageMenuEntry entry_;
};

// One row of the further list: its icon (or the drawn select-text icon), title and subtitle,
// in the error colour when dangerous, with a chevron when it opens a group.
class MessageMenuRow : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString icon;
        bool selectTextIcon = false;
        QString title;
        QString subtitle{};
        bool danger = false;
        bool chevron = false;
    };
    MessageMenuRow(const Look& look, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* content_;
};

class MessageMenuSheet : public QWidget {
    Q_OBJECT
public:
    explicit MessageMenuSheet(MessageMenuPlan plan, QWidget* parent = nullptr);

    // The group whose entries the further list shows, none for the whole list.
    const std::optional<QString>& openGroup() const { return openGroup_; }
    void setOpenGroup(std::optional<QString> group);

signals:
    void chosen(const MessageMenuAnswer& answer);
    // The menu ends without an answer.
    void closeRequested();

private:
    QWidget* lineRow();
    QWidget* reactionsRow();
    QWidget* tilesRow();
    void fillFurther();
    QWidget* plainRow(const MessageMenuEntry& entry, QWidget* parent);
    QWidget* row(const MessageMenuRow::Look& look, std::function<void()> onTap, QWidget* parent);

    MessageMenuPlan plan_;
    std::optional<QString> openGroup_;
    QWidget* further_ = nullptr;
    QVBoxLayout* furtherRows_ = nullptr;
};

}  // namespace velto
