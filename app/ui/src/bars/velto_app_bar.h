#pragma once
// The top bar of nearly every page: the Back and Forward buttons, an optional leading element,
// the title, and the page's actions. Icon actions (BarAction) that do not fit the bar's width
// move, in order, into a "More" menu. Unless the page shows a profile icon, the bar adds a
// "Show hints" action that starts the hints tour. Under the bar there may be a row (a search
// field), a bottom element and a thin coloured edge line.
//
//     auto* bar = new VeltoAppBar({.title = "Friends", .actions = {new BarAction("search", "Search", find)}}, this);
#include "toolkit_core/src/hooks.h"
#include <QColor>
#include <QIcon>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace velto {

class ElidedText;
class NavButtons;

// An icon button of the bar: the label is its tooltip and its menu text; without an action it
// is shown disabled.
class BarAction : public QToolButton {
    Q_OBJECT
public:
    static constexpr int width = 48;
    BarAction(QString icon, QString label, std::function<void()> onPressed = {}, QWidget* parent = nullptr);
    QString icon() const { return icon_; }
    QString label() const { return label_; }
    bool hasAction() const { return bool(onPressed_); }
    void run() const;
    // While busy the icon gives way to a turning dot and a press does nothing; a screen reader
    // reads the action as busy.
    void setBusy(bool busy);
    bool isBusy() const { return busyDot_ != nullptr; }

private:
    QString icon_;
    QString label_;
    std::function<void()> onPressed_;
    QIcon restingIcon_;
    QWidget* busyDot_ = nullptr;
};

// A gap of a fixed width among the actions.
class BarSpacer : public QWidget {
    Q_OBJECT
public:
    explicit BarSpacer(std::optional<int> width, QWidget* parent = nullptr);
    int spacerWidth() const { return width_; }

private:
    int width_;
};

// Marks the member's own profile icon, so a bar knows not to add the hints action next to it
// (the profile icon has its own menu). The icon lives above the kit and marks itself.
struct AppBarProfileIcon {
    static void mark(QWidget* icon);
    static bool is(const QWidget* widget);
};

// One action as fitting sees it.
struct BarItem {
    enum class Kind { action, spacer, other };
    Kind kind = Kind::other;
    int width = 48;
};

// Which actions stay in the bar (positions, in order), which go into "More", and where among
// the kept ones "More" goes (none without a menu).
struct BarFit {
    std::vector<int> kept;
    std::vector<int> menu;
    std::optional<int> moreAt;
};
BarFit fitBarActions(const std::vector<BarItem>& items, int width, bool hasLeading, bool hasTitleElement);

struct AppBarParts {
    bool hints = true;
    QString title{};
    QWidget* titleElement = nullptr;  // shown instead of the title text
    QWidget* below = nullptr;         // a row under the bar: a search field
    std::vector<QWidget*> actions{};
    QWidget* bottom = nullptr;        // its size hint gives its height
    std::optional<QColor> background{};
    std::optional<QColor> foreground{};
    std::function<void()> backOverride{};
    QWidget* leading = nullptr;
    std::optional<QColor> edgeColour{};
    std::vector<QColor> flexibleColours{};
    std::vector<QColor> edgeColours{};
};

class VeltoAppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 56;
    static constexpr int belowHeight = 46;
    static constexpr int edgeHeight = 3;

    // Starts the hints tour for the page that holds the bar; while empty the bar offers no
    // "Show hints" action.
    struct Hooks {
        std::function<void(QWidget* page)> showHints;
        VELTO_HOOK_FIELDS(showHints)
    };
    static inline Hooks hooks;

    explicit VeltoAppBar(AppBarParts parts, QWidget* parent = nullptr);

    int preferredHeight() const;
    QSize sizeHint() const override;
    QString title() const { return parts_.title; }
    // The actions in the bar after the hints action was added, in order.
    const std::vector<QWidget*>& actions() const { return actions_; }
    // The actions now in the "More" menu; the "More" button, or null when there is none.
    std::vector<BarAction*> menuActions() const;
    QToolButton* moreButton() const { return more_->isVisibleTo(this) ? more_ : nullptr; }
    NavButtons* navButtons() const { return nav_; }
    // Opens the "More" menu under its button.
    void openMore();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void addHints();
    void fit();
    bool hasEdge() const { return parts_.edgeColour || !parts_.edgeColours.empty(); }

    AppBarParts parts_;
    std::vector<QWidget*> actions_;
    BarFit fit_;
    QWidget* row_ = nullptr;
    QHBoxLayout* actionsLayout_ = nullptr;
    NavButtons* nav_ = nullptr;
    ElidedText* titleText_ = nullptr;
    QToolButton* more_ = nullptr;
};

}  // namespace velto
