#pragma once
// The post composer: the bottom sheet in which the member writes a new post, edits or posts
// again one of their own, or shares a colour palette. It holds the title and body, the picked
// files, the palette, the lifetime, where the post is shown and who sees it, and publishes
// through the posts service. Leaving a changed sheet asks first.
#include "broadcast/src/models/broadcast.h"
#include "broadcast/src/services/post_messages.h"
#include "broadcast/src/ui/composer_publishing.h"
#include "broadcast/src/ui/composer_rules.h"
#include "broadcast/src/ui/feed_options_card.h"
#include "media/src/velto_web.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velto {

class Broadcasts;
class ComposerMedia;
class ComposerPlace;
class FeedOptions;
class TextController;
class TextField;

// How the sheet is opened; fixed for its life.
struct BroadcastComposeSheet {
    QStringList media{};
    QString text{};
    std::optional<Broadcast> editing{};
    bool repost = false;
    std::optional<BroadcastPlace> place{};
    std::optional<ContactPalette> palette{};
};

// Where the composer posts, how it sends a post as chat messages and how the member chooses who
// gets it (none when the choice was left).
struct ComposerServices {
    using SendMessages = SendPostMessages;
    // The feed options go in when the feed is ticked already, and come back when it still is.
    using ChooseFeedOrPeople = std::function<QCoro::Task<std::optional<FeedOrPeoplePick>>(
        QWidget* context, std::shared_ptr<FeedOptions> feed, QList<qint64> initial)>;
    Broadcasts& posts;
    SendMessages sendMessages;
    ChooseFeedOrPeople chooseFeedOrPeople;
};

class BroadcastComposer : public QWidget {
    Q_OBJECT
public:
    BroadcastComposer(BroadcastComposeSheet input, ComposerServices services, QWidget* parent = nullptr);
    ~BroadcastComposer() override;

    bool isChanged() const;
    bool isBusy() const { return busy_; }
    const QList<PickedMedia>& picked() const;
    const std::optional<BroadcastPlace>& place() const;
    BroadcastAudience audience() const { return audience_; }
    TextController* titleText() const { return title_; }
    TextController* bodyText() const { return text_; }

    // Adds files as the camera and the library hand them over, with the note for those left out.
    void add(const QStringList& paths);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Files dragged from the computer onto the sheet are added as picked ones, with the same
    // checks; a palette post takes none.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static bool isPublishKey(const QEvent* event);
    void attachToRoute();
    ComposerCase shownCase() const;
    ComposerValues values() const;
    bool editing() const { return input_.editing.has_value(); }
    // "Send as a message" is chosen and applies: a new post without a palette.
    bool directApplies() const { return direct_ && !editing() && !palette_; }
    int textLimit() const { return composerTextLimit(palette_); }
    void say(const QString& text) const;

    // Redraws everything under the body field; the two text fields keep their place.
    void redraw();
    void retest();
    void showCounters();
    void buildFields();
    QPushButton* publishButton(QWidget* parent, const ComposerCase& shown);
    QWidget* paletteCard(QWidget* parent);
    QWidget* choiceRow(QWidget* parent);

    void pickPalette();
    void dropPalette();
    void setLasts(int hours);
    void pickAudience(const QString& value);
    void choosePeople();

    ComposerDraft draft() const;
    void publish();
    QCoro::Task<> send();
    QCoro::Task<> sendDirect(ComposerDraft draft);
    void leave();

    BroadcastComposeSheet input_;
    ComposerServices services_;
    TextController* title_;
    TextController* text_;
    TextField* titleField_ = nullptr;
    QPlainTextEdit* body_ = nullptr;
    QLabel* titleCounter_ = nullptr;
    QLabel* bodyCounter_ = nullptr;
    QLabel* heading_ = nullptr;
    QVBoxLayout* restLayout_ = nullptr;
    QWidget* rest_ = nullptr;
    QPushButton* publish_ = nullptr;

    ComposerMedia* media_ = nullptr;
    int hours_ = 24;
    bool permanent_ = false;
    bool lastsTouched_ = false;
    std::optional<ContactPalette> palette_;
    bool busy_ = false;
    bool closing_ = false;  // a send closed the sheet: it stays busy to the end
    BroadcastAudience audience_ = BroadcastAudience::zavevid;
    QList<qint64> people_;
    ComposerPlace* where_ = nullptr;
    bool direct_ = false;
    std::shared_ptr<FeedOptions> feed_;  // the feed is ticked for a direct send
    ComposerValues start_;
    bool changedShown_ = false;
    VeltoWeb::Handle drop_;
    QWidget* barrier_ = nullptr;
};

}  // namespace velto
