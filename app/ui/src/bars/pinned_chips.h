#pragma once
// States that must stay in view on every page while they last (friend requests waiting, a
// session being shared, appearing offline) as pinned chips: small rounded buttons in a bar laid
// above the page. PinnedChips asks its sources for their chips, lays the ones that exist in a
// bar, shows the open chip's panel under it and gives the rest of the height to the page, which
// stays the same widget however the bar changes.
#include "toolkit_core/src/listenable.h"
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

struct PinnedChip {
    QString icon{};
    QString label{};
    QString semanticsLabel{};  // what a screen reader says; may say more than the label
    QColor colour{};
    QColor ink{};
    std::function<void()> onTap{};
    std::function<QWidget*(QWidget* parent)> panel{};  // a chip with a panel opens and closes on tap
    std::optional<QString> sideLabel{};
    std::function<void()> sideAction{};
    bool busy = false;
};

struct PinnedChipSource {
    QPointer<Listenable> listenable;
    // The chip to show now, or none.
    std::function<std::optional<PinnedChip>(QWidget* context)> build;
};

// One chip as shown in the bar.
class PinnedChipView : public QWidget {
    Q_OBJECT
public:
    PinnedChipView(PinnedChip chip, bool open, std::function<void()> onMain, QWidget* parent = nullptr);
    const PinnedChip& chip() const { return chip_; }
    QWidget* mainPart() const { return main_; }
    QWidget* sideButton() const { return side_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PinnedChip chip_;
    QWidget* main_ = nullptr;
    QWidget* side_ = nullptr;
};

class PinnedChips : public QWidget {
    Q_OBJECT
public:
    PinnedChips(std::vector<PinnedChipSource> sources, QWidget* child, bool withStatusPills, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    QWidget* bar() const { return bar_; }
    QWidget* panel() const { return panel_; }
    std::vector<PinnedChipView*> chips() const;
    std::optional<int> openPosition() const { return open_; }

private:
    void listen();
    void rebuild();
    void tapped(int position, bool hasPanel, const std::function<void()>& onTap);

    std::vector<PinnedChipSource> given_;
    std::vector<PinnedChipSource> sources_;
    bool withStatusPills_;
    QWidget* child_;
    QWidget* bar_ = nullptr;
    QWidget* panel_ = nullptr;
    std::optional<int> open_;
    std::vector<QMetaObject::Connection> listening_;
    QObject* pillSourcesOwner_ = nullptr;
};

}  // namespace velto
