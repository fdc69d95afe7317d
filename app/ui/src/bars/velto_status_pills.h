#pragma once
// Application-wide states the member switched on and should not forget (appearing offline to
// everyone): features register them once as status pills; while a pill is on it shows as a
// pinned chip above every page with a button that switches it off, and, when it asks for it, as
// a small badge on the member's own picture (VeltoStatusBadge). UI thread only.
#include "toolkit_core/src/listenable.h"
#include "ui/src/bars/pinned_chips.h"
#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class Navigator;

struct VeltoStatusPill {
    QString id{};
    QPointer<Listenable> listenable{};
    std::function<bool()> isOn{};
    QString icon{};
    std::function<QString(QWidget* context)> label{};
    QColor colour{};
    std::function<void(Navigator* root)> openSetting{};
    QString turnOffLabel{};
    std::function<QCoro::Task<>(QWidget* context)> turnOff{};
    bool onBadge = false;
};

class VeltoStatusPills {
public:
    // Stores the pill, replacing one of the same id in its old place.
    static void add(VeltoStatusPill pill);
    static bool has(const QString& id);
    // The pills that are on now, in the order they were added.
    static std::vector<VeltoStatusPill> on();
    // Raised on every change of the pills or of the ones being switched off.
    static ValueNotifier<int>& changes();
    // Changes when the pills or any pill's own state changes; owned by `owner`.
    static Listenable* listenable(QObject* owner);
    // One chip source per pill, in order; their listenables are owned by `owner`.
    static std::vector<PinnedChipSource> sources(QObject* owner);
    static bool isBusy(const QString& id);
    // Switches the pill off; a second call while it runs does nothing. A failure shows the
    // banner while the screen is still there.
    static QCoro::Task<> turnOff(QWidget* context, QString id);

    // Whether a colour reads as dark, so white ink goes on it.
    static bool isDark(const QColor& colour);

    // For tests: forgets every pill and restores them when it goes.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::vector<VeltoStatusPill> saved_;
    };
};

// The member's picture with the first badge pill that is on over its bottom-right corner.
class VeltoStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit VeltoStatusBadge(QWidget* picture, QWidget* parent = nullptr);
    bool showsBadge() const { return badge_.has_value(); }
    QColor badgeColour() const { return badge_ ? badge_->colour : QColor(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();
    QWidget* picture_;
    std::optional<VeltoStatusPill> badge_;
};

}  // namespace velto
