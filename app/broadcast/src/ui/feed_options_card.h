#pragma once
// Editing the member's feed defaults: the options card that the "Send to…" picker unfolds under
// its "Your Feed" row, the settings page's card that keeps them as they are changed, and the
// picker entry that sends a made post to the feed and/or to chosen friends.
#include "broadcast/src/services/feed_options.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class VeltoFoldCard;
class VeltoFolds;

// Where the views read and keep the defaults: the signed-in account's, unless told.
struct FeedOptionsKeep {
    std::function<std::unique_ptr<FeedOptions>()> load = [] { return FeedOptions::load(); };
    std::function<void(const FeedOptions&)> save = [](const FeedOptions& options) { options.save(); };
};

class FeedOptionsCard : public QWidget {
    Q_OBJECT
public:
    // With autoSave every change is kept at once; otherwise the card offers "Save as my
    // default". A bare card has no frame of its own.
    FeedOptionsCard(FeedOptions& options, bool autoSave, bool bare, QWidget* parent = nullptr, FeedOptionsKeep keep = {});

    bool savedAsDefault() const { return savedAsDefault_; }

private:
    void change(std::optional<BroadcastAudience> audience, std::optional<int> hours, std::optional<bool> here);
    void saveAsDefault();
    void redraw();
    QWidget* build(QWidget* parent);
    QWidget* placeSwitch(QWidget* parent);

    FeedOptions& options_;
    FeedOptionsKeep keep_;
    bool autoSave_;
    bool bare_;
    bool savedAsDefault_ = false;
    QPointer<QWidget> shown_;
    // The column's keyboard controls in Tab order.
    QList<QWidget*> controls_;
};

// The settings page's "Posting to Your Feed" card: loads the defaults when first shown, and keeps
// every change at once.
class FeedDefaultsCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFoldKey = QStringLiteral("zavevid.settings.feed_defaults");

    FeedDefaultsCard(VeltoFolds& folds, QString foldKey = kFoldKey, QWidget* parent = nullptr, FeedOptionsKeep keep = {});

    FeedOptions* options() const { return options_.get(); }
    VeltoFoldCard* card() const { return card_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    VeltoFolds& folds_;
    QString foldKey_;
    FeedOptionsKeep keep_;
    std::unique_ptr<FeedOptions> options_;
    VeltoFoldCard* card_ = nullptr;
};

// The feed (with the options as they were left in the picker, saved as the default or not) when
// its row was ticked, and the ticked friends.
struct FeedOrPeoplePick {
    std::shared_ptr<FeedOptions> feed;
    QList<qint64> userIds;
};

struct FeedOrPeopleOptions {
    QString action = QStringLiteral("Done");
    QList<qint64> initial{};
    std::shared_ptr<FeedOptions> options{};  // loaded when not given
    FeedOptionsKeep keep{};
};

// None when the picker was left, or the page went while the options loaded.
QCoro::Task<std::optional<FeedOrPeoplePick>> pickFeedOrPeople(QWidget* context, bool feed,
                                                               FeedOrPeopleOptions choice = {});

}  // namespace velto
