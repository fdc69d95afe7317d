#pragma once
// The things a member can do to a chat, a member, a note or a message, drawn as round coloured
// buttons: the closed list of action kinds with their fixed label, icon and colour
// (VeltoAction), the round button of a kind (VeltoActionCircle) or of any icon
// (VeltoIconCircle), and the glyphs of the kinds that no font icon shows (VeltoActionGlyph).
#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

namespace velto {

struct Theme;

enum class VeltoAction {
    call,
    videoMessage,
    voiceNote,
    chat,
    liveLocation,
    share,
    sendToMany,
    edit,
    fullScreenEditor,
    paste,
    saveDraft,
    photos,
    settings,
    addFriend,
    myCode,
    appearOffline,
    quickActions,
    rowMenu,
    logOut,
};

namespace VeltoActions {
QString label(VeltoAction action);
// The kind's icon of the icon font; none for the kinds drawn by VeltoActionGlyph.
std::optional<QString> icon(VeltoAction action);
QColor colour(VeltoAction action);
// The kind's colour as a circle's fill and as icon ink on the theme's surface.
QColor fillOn(const Theme& theme, VeltoAction action);
QColor inkOn(const Theme& theme, VeltoAction action);
// The side of the glyph inside a circle of that diameter.
double glyphSize(VeltoAction action, double diameter);
}  // namespace VeltoActions

// Paints the glyph of a kind in an s-by-s box at the box's top-left corner.
void paintActionGlyph(QPainter& painter, const QRectF& box, VeltoAction action, QColor ink, QColor fill);

// A round button: a circle of the fill colour with a thin rim of the ink, the glyph in the
// middle. It takes taps only when it has an action; a tooltip, when given, names it.
class VeltoCircleButton : public QWidget {
    Q_OBJECT
public:
    QColor fill() const { return fill_; }
    QColor ink() const { return ink_; }
    double diameter() const { return diameter_; }
    double glyphSide() const;
    QSize sizeHint() const override;

protected:
    VeltoCircleButton(double diameter, std::function<void()> onTap, QWidget* parent);
    void setColours(QColor fill, QColor ink);
    virtual void paintGlyph(QPainter& painter, const QRectF& box) = 0;
    virtual double glyphShare() const { return 0.52; }
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double diameter_;
    std::function<void()> onTap_;
    QColor fill_, ink_;
    bool pressed_ = false;
};

class VeltoActionCircle : public VeltoCircleButton {
    Q_OBJECT
public:
    VeltoActionCircle(VeltoAction action, double diameter, std::function<void()> onTap = {},
                      std::optional<QString> tooltip = std::nullopt, QWidget* parent = nullptr);
    VeltoAction action() const { return action_; }
    QString tooltipText() const { return tooltip_; }

protected:
    void paintGlyph(QPainter& painter, const QRectF& box) override;
    double glyphShare() const override;

private:
    VeltoAction action_;
    QString tooltip_;
};

class VeltoIconCircle : public VeltoCircleButton {
    Q_OBJECT
public:
    VeltoIconCircle(QString icon, QColor colour, double diameter, std::function<void()> onTap = {},
                    QWidget* parent = nullptr);
    QString icon() const { return icon_; }

protected:
    void paintGlyph(QPainter& painter, const QRectF& box) override;

private:
    QString icon_;
};

}  // namespace velto
