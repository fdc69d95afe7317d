#pragma once
// The whole trusted-friends list with ticks, adding through the people picker, and the two
// find-device times. A friend unticked here keeps an unticked row until the editor closes.
#include "zavevid/src/ui/pick_zavevid.h"

#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

class TrustedZavevid;
class VeltoCircles;
class VeltoZavevid;

class TrustedZavevidEditor : public QWidget {
    Q_OBJECT
public:
    struct Services {
        TrustedZavevid& trusted;
        VeltoZavevid& friends;
        VeltoCircles& circles;
        // How "Add a trusted friend" picks among the friends.
        std::function<QCoro::Task<std::optional<QList<qint64>>>(QWidget* context, QString title, PickZavevidOptions options)> pick =
            pickZavevid;
    };
    static inline const QString kFoldKey = QStringLiteral("zavevid.profile.trusted_zavevid");

    TrustedZavevidEditor(bool scrolls, Services services, QWidget* parent = nullptr);
    // Over the app's services.
    explicit TrustedZavevidEditor(bool scrolls, QWidget* parent = nullptr);

    // "1 minute", "45 minutes", "1 hour", "2 hours".
    static QString minutesWords(int minutes);
    // The choices with the current value among them, ascending, without repeats.
    static QList<int> choices(QList<int> offered, int current);

    const std::optional<QList<qint64>>& trusted() const { return trusted_; }
    bool saving() const { return saving_; }

private:
    QCoro::Task<> load();
    void rebuild();
    QWidget* listCard(QWidget* parent);
    QWidget* timesCard(QWidget* parent);
    QWidget* timeRow(QWidget* parent, const QString& title, const QString& why, QList<int> offered, int current,
                     bool wait);
    void toggle(qint64 userId);
    QCoro::Task<> add();
    // Whether the service took it; a refusal shows its banner.
    QCoro::Task<bool> save(std::optional<int> waitMinutes = {}, std::optional<int> accessMinutes = {});

    Services services_;
    bool scrolls_;
    QVBoxLayout* holder_ = nullptr;
    QWidget* content_ = nullptr;
    std::optional<QList<qint64>> trusted_;  // in the order ticked; none until the first load
    std::optional<QString> error_;
    QSet<qint64> shown_;
    bool saving_ = false;
};

}  // namespace velto
