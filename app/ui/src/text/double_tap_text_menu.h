#pragma once
// The app's own text menu for a field, opened by a double tap (or a right click, or the hold
// magnifier's release): the items the field itself offers, with Cut, Copy, Paste and Select
// all added where they apply and missing, in one fixed order. A double tap on a word with
// nothing selected selects that word first. The reply editor's field uses it.
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/timestamp.h"
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace velto {

class WidgetTimer;

struct TextMenuItem {
    enum class Kind { cut, copy, paste, selectAll, other };
    Kind kind;
    QString label;
    std::function<void()> action;
};

// What a field does for the items that the menu adds.
struct TextMenuActions {
    std::function<void()> copy, cut, paste, selectAll;
};

class DoubleTapTextMenu : public QObject {
    Q_OBJECT
public:
    // Two touches at most this far apart in time and space are a double tap.
    static constexpr int doubleTapMs = 300;
    static constexpr double doubleTapDistance = 100;
    // The menu opens this long after the second touch.
    static constexpr int showAfterMs = 350;

    // Watches the field (owned by it): double taps and context-menu requests open the menu.
    static DoubleTapTextMenu* attach(QWidget* field);

    static int rank(TextMenuItem::Kind kind);
    // The offered items with the missing ones added for the value, sorted by rank (stable). A
    // read-only field has no Cut and no Paste, offered or not.
    static std::vector<TextMenuItem> itemsOf(std::vector<TextMenuItem> offered, const TextValue& value,
                                             const TextMenuActions& actions, bool readOnly = false);
    // The items for the field as it stands now.
    static std::vector<TextMenuItem> itemsOf(QWidget* field);
    // Opens the menu for the field at the screen point.
    static void open(QWidget* field, QPoint global);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DoubleTapTextMenu(QWidget* field);
    void down(QPoint global);
    void show(QPoint global);

    QPointer<QWidget> field_;
    std::optional<Timestamp> lastDown_;
    QPoint lastPosition_;
    WidgetTimer* wait_;
};

}  // namespace velto
