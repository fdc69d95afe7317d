#pragma once
// One contact in a device contacts list: its avatar, its name (bold, in its colour when it has
// one) above an optional subtitle, and a trailing element. The whole row takes the tap, and the
// long press (a right click or the menu key on this platform). A screen reader meets it as one
// list item named by its name and subtitle.
#include "ui/src/tap_band.h"

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

namespace velto {

class ElidedText;

class ContactRowTile : public TapBand {
    Q_OBJECT
public:
    struct Parts {
        QWidget* avatar = nullptr;
        QString name;
        std::optional<QColor> nameColour{};
        std::optional<QString> subtitle{};
        QWidget* trailing = nullptr;
        std::function<void()> onTap{};
        std::function<void()> onLongPress{};
    };

    explicit ContactRowTile(Parts parts, QWidget* parent = nullptr);

    QString name() const { return name_; }
    QString subtitle() const { return subtitle_; }
    // The name's colour as drawn.
    QColor nameColour() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString name_;
    QString subtitle_;
    ElidedText* nameText_ = nullptr;
    QColor nameInk_;
    std::function<void()> onLongPress_;
};

}  // namespace velto
