#pragma once
// A tooltip for one element: after the pointer rests on the element for the theme's wait (or on
// a long press), a short text on a rounded dark surface shows in the navigator's overlay, centred
// above the element (below it when there is no room above), and goes when the pointer leaves.
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;

namespace velto {

class OverlayEntry;
class WidgetTimer;

class Tooltip : public QObject {
    Q_OBJECT
public:
    // Owned by the element; goes with it.
    static Tooltip* attach(QWidget* element, QString message);

    QString message() const { return message_; }
    void setMessage(QString message) { message_ = std::move(message); }
    void show();
    void hide();
    bool isShown() const;
    // The tooltip's widget while shown (its geometry is in the overlay host's coordinates).
    QWidget* bubble() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tooltip(QWidget* element, QString message);
    ~Tooltip() override;
    QWidget* element_;
    QString message_;
    WidgetTimer* wait_;
    std::shared_ptr<OverlayEntry> entry_;
};

}  // namespace velto
