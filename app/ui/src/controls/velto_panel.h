#pragma once
// The foldable card: a header (the icon badge, the title, a status line or the check words, and
// the fold arrow) that runs its tap action, and a body that shows below it while open, all on
// the raised bevel. VeltoFoldCard drives one and remembers its state.
#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QLabel;

namespace velto {

class ElidedText;
class VeltoBadge;
class VeltoFoldArrow;
class WidgetTimer;

struct VeltoPanelContent {
    QString icon{};
    QString title{};
    QString subtitle{};
    std::vector<std::pair<QString, bool>> checks{};  // (word, passed), shown while closed
    bool warning = false;
    QWidget* body = nullptr;
    QWidget* trailing = nullptr;  // the fold arrow when none
};

class VeltoPanel : public QWidget {
    Q_OBJECT
public:
    VeltoPanel(VeltoPanelContent content, bool open, std::function<void()> onTap, QWidget* parent = nullptr);

    bool isOpen() const { return open_; }
    void setOpen(bool open);
    // A new status line, for a card whose subtitle follows what its body sets.
    void setSubtitle(const QString& subtitle);
    // A new title, for a card whose title counts what its body shows.
    void setTitle(const QString& title);
    QWidget* header() const { return header_; }
    VeltoBadge* badge() const { return badge_; }
    VeltoFoldArrow* arrow() const { return arrow_; }
    // The status line as a member reads it: the check words, the subtitle, or nothing.
    QString statusText() const;
    bool showsWarningLine() const;
    bool bodyShown() const;

private:
    QWidget* buildHeader(const VeltoPanelContent& content, std::function<void()> onTap);
    void redraw();
    void resizeBody();

    VeltoPanelContent content_;
    bool open_;
    QWidget* header_ = nullptr;
    VeltoBadge* badge_ = nullptr;
    VeltoFoldArrow* arrow_ = nullptr;
    QLabel* checks_ = nullptr;
    QWidget* warningLine_ = nullptr;
    QWidget* plainLine_ = nullptr;
    ElidedText* warningText_ = nullptr;
    ElidedText* plainText_ = nullptr;
    ElidedText* title_ = nullptr;
    QWidget* bodyBox_ = nullptr;
    WidgetTimer* timer_ = nullptr;
    double bodyShare_ = 0;  // 0 closed .. 1 open, for the height change
};

}  // namespace velto
