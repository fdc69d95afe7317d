#pragma once
// One contact in a device contacts list: its avatar, its name (bold, in its colour when it has
// one) above an optional subtitle, and a trailing element. The whole row takes the tap, and the
// long press (a right click or the menu key on this platform). A screen reader meets it as one
// list item named by its name and subtitle.
//
// Where the pieces go and how the words are drawn is one pair of functions, which the tile and
// the painted rows of the contacts list both call, so the two cannot drift apart.
#include "toolkit/src/text_style.h"
#include "ui/src/controls/tap_band.h"

#include <QColor>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

class QPainter;

namespace velto {

struct Theme;

// The spacing and the name's style of a contact row. The defaults are the list's row; the
// area-code breakdown draws its smaller rows with its own.
struct ContactRowLook {
    int indent = 0;        // before the avatar
    int afterAvatar = 12;  // between the avatar and the words
    int beforeTrailing = 4;
    int padding = 8;       // above and below
    // The name's text style before `veltoNameStyle` makes it bold; none: the theme's large body.
    std::optional<TextStyle> nameStyle{};
};

// The words of a contact row: the name on one line, the subtitle (when not empty) under it.
struct ContactRowWords {
    QString name;
    std::optional<QColor> nameColour{};
    QString subtitle{};
};

// Where a row's pieces go in its box: the avatar at the left, vertically centred; the name above
// the subtitle, the two centred as one block; the trailing element at the right.
struct ContactRowGeometry {
    QRect avatar;
    QRect name;
    QRect subtitle;  // empty without a subtitle
    QRect trailing;  // empty without a trailing element
};

ContactRowGeometry contactRowGeometry(const QRect& box, QSize avatar, QSize trailing, const ContactRowWords& words,
                                      const ContactRowLook& look, const QWidget* where);
// The height a row needs: its tallest piece and the padding.
int contactRowHeight(QSize avatar, QSize trailing, const ContactRowWords& words, const ContactRowLook& look,
                     const QWidget* where);
// Draws the name, bold in its colour (else the surface ink), and the muted subtitle, each cut
// with an ellipsis, where the geometry puts them.
void paintContactRowWords(QPainter& painter, const ContactRowGeometry& at, const ContactRowWords& words,
                          const ContactRowLook& look, const QWidget* where);
// The name's ink as drawn.
QColor contactRowNameInk(const ContactRowWords& words, const ContactRowLook& look, const QWidget* where);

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
        ContactRowLook look{};
        // Read as a button rather than a list item: a row among the buttons of the breakdown.
        bool asButton = false;
    };

    explicit ContactRowTile(Parts parts, QWidget* parent = nullptr);

    QString name() const { return words_.name; }
    QString subtitle() const { return words_.subtitle; }
    bool asButton() const { return asButton_; }
    // The name's colour as drawn.
    QColor nameColour() const;
    // Where the pieces are at the tile's size.
    ContactRowGeometry geometry() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QSize avatarSize() const;
    QSize trailingSize() const;

    ContactRowWords words_;
    ContactRowLook look_;
    QWidget* avatar_ = nullptr;
    QWidget* trailing_ = nullptr;
    bool asButton_ = false;
    std::function<void()> onLongPress_;
};

}  // namespace velto
