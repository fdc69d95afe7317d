#pragma once
// The scrolling middle of the conversation page: the line list of one chat with its search row
// and its empty state. The conversation page embeds it; what belongs to the page (the message
// menu, the reaction picker, leaving the page) is asked for through the signals, and the page
// state the list reads and changes is its LineListState.
#include "chat_ui/src/extensions/chat_handle.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/line_arrangement.h"
#include "chat_ui/src/lines/row_layout.h"
#include "chat_ui/src/transcripts/transcript_tools.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timers.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

class QLabel;
class QStackedLayout;

namespace velto {

class BubbleMotion;
class ChatLineModel;
class ChatLineView;
class LinePlayers;
class LocalTranscripts;
class SplitTranscripts;
class TranscriptRows;
class Chip;
class PictureLoader;
class TextController;
class VeltoButton;
class VeltoChat;

// The slots other subsystems fill at start-up; an empty one turns its part off.
struct ChatLineHooks {
    struct Hooks {
        // A person's colour, as the chats list and the chat's title draw them; the theme's primary
        // colour while it is empty.
        std::function<std::optional<QColor>(const QWidget* context, qint64 userId)> personColour;
        // Paints a member's picture in the circle of the box (a group sender over their lines); false
        // when it has none to show, and the initials are drawn instead. `watchPictures` calls
        // `changed` on `receiver` whenever a picture arrives, so the rows paint again.
        std::function<bool(QPainter& painter, const QRectF& box, qint64 userId, const QString& name)> memberPicture;
        std::function<void(QObject* receiver, std::function<void()> changed)> watchPictures;
        VELTO_HOOK_FIELDS(personColour, memberPicture, watchPictures)
    };
    static inline Hooks hooks;
};

// The conversation page that answers someone's video note with one of the member's: the newest
// open page registers itself and clears the registration on closing only while it is its own.
// A received video note is answered instead of played while a page is registered.
struct LineVideoNoteOpener {
    static inline const void* owner = nullptr;
    static inline std::function<void(const ChatLine& line)> open;
    static bool answers(const ChatLine& line);
};

class ChatLineList : public QWidget {
    Q_OBJECT
public:
    ChatLineList(VeltoChat& chat, QString key, QWidget* parent = nullptr);
    ~ChatLineList() override;

    LineListState& state() { return state_; }
    ChatLineModel& lines() { return *model_; }
    ChatLineView& view() { return *view_; }
    // The players of the video lines and voice notes on screen.
    LinePlayers& players() { return *players_; }
    // Where pictures come from; the chat media store unless replaced (tests, the gallery).
    void usePictures(PictureLoader& pictures);
    // The page's handle of the chat, which the views other features add to lines are given;
    // until then a handle of the chat outside any page.
    void useHandle(ChatHandle handle);
    // The transcripts written on this device and the shared ones that the rows show; the
    // process-wide ones unless replaced (tests, the gallery).
    void useTranscripts(LocalTranscripts& transcripts, SplitTranscripts& splits);

    void openSearch();
    void closeSearch();
    // Marks the line and brings its row into view.
    void highlight(const QString& lineId);
    // Draws the rows again after a change of the page state.
    void stateChanged();
    // Makes the views other features add to lines anew and draws every row again: a line
    // elsewhere in the chat changed what they show (an answer to a request card).
    void rebuildLineViews();

signals:
    void menuRequested(const QString& lineId);
    void reactRequested(const QString& lineId);
    // The page's own ways with one of my lines that waits to go.
    void editDelayedRequested(const QString& lineId);
    void sendDelayedNowRequested(const QString& lineId);
    void cancelDelayedRequested(const QString& lineId);
    // The chat is gone from this device (a declined invitation, a deleted chat).
    void closeRequested();

private:
    void buildSearchRow();
    void buildEmptyState();
    // `near` is the place of the line whose row is laid out, when there is one.
    RowContext rowContext(qsizetype near = -1);
    // What the view, the model and the row layout ask the list for: the rows, where the view
    // stands, and what a row looks up beyond its own line.
    class Rows final : public RowSources, public LineViewRows, public LineViewPlace {
    public:
        explicit Rows(ChatLineList& list) : list_(list) {}
        RowLayout rowLayout(int row, int width) override;
        void paintLayout(QPainter& painter, const RowLayout& layout, const QPointF& origin) override;
        QString rowKey(int row) override;
        void reaching(int row, int reach) override;
        bool stepRow(RowLayout& layout) override;
        bool followsNewest() override;
        Place place() override;
        void keepPlace(const Place& place) override;
        const ChatLine* lineById(const QString& lineId, qsizetype near) override;
        const ChatLine* original(const ChatReply& reply, qsizetype near) override;
        QString authorOf(const ChatLine& line) override;
        QString memberName(qint64 userId) override;
        std::optional<QColor> friendColour(qint64 userId) override;
        bool isEdited(const ChatLine& line) override;
        std::vector<QWidget*> decorationsOf(const ChatLine& line) override;
        QWidget* cardOf(const ChatLine& line) override;
        QWidget* mapOf(const ChatLine& line) override;
        QWidget* recordingCardOf(const ChatLine& line) override;

    private:
        ChatLineList& list_;
    };
    void arranged();
    void followExpiry();
    void followLocationAnswers();
    void say(const QString& text) const;
    // The views other features add to a line, made once per state of the line.
    struct LineExtras {
        ChatLine line;
        std::vector<QPointer<QWidget>> decorations;
        QPointer<QWidget> card;
        QPointer<QWidget> map;  // the map preview of a location
        QPointer<QWidget> recording{};  // the recording card of an own voice note
    };
    LineExtras& extrasOf(const ChatLine& line);
    void dropExtras();

    // Touches (chat_line_actions.cpp).
    void touched(int row, const HitArea& area, bool secondary);
    void touchedContent(const ChatLine& line, RowAction action);
    void tapReaction(const ChatLine& line, const QString& emoji, bool secondary);
    QCoro::Task<> pokeBack();
    // Whether something that shows the member online may reach the friend of this chat: at once
    // unless the member appears offline to them, else once they agreed to appear online.
    QCoro::Task<bool> mayShowOnline(QString doing);
    void tapLine(const ChatLine& line);
    void tapQuote(const ChatLine& line);
    void pick(const ChatLine& line);
    void openPictures(const ChatLine& line);
    void runTask(const QString& area, std::function<QCoro::Task<>()> work);
    // Runs the fetch of a file row or a shared conversation, with the row busy meanwhile.
    void runBusy(const ChatLine& line, const QString& area, std::function<QCoro::Task<>()> work);
    // Rows that left the screen forget that they were busy.
    void dropBusyOffScreen(const std::vector<int>& rows);
    QCoro::Task<> reveal(ChatLine line);
    QCoro::Task<> answerInvite(bool accept);
    QCoro::Task<> answerDeleteRequest(qint64 requestId, bool deleteMine);
    QCoro::Task<> loadEarlier();
    QCoro::Task<> play(ChatLine line, bool voice);
    QCoro::Task<> saveFile(ChatLine line);
    QCoro::Task<> openFile(ChatLine line, bool share);
    QCoro::Task<> lookForKeys();
    void openPlace(const ChatLine& line, bool directions);

    VeltoChat& chat_;
    QString key_;
    LineListState state_;
    Rows rows_{*this};
    PictureLoader* pictures_;
    TextController* searchText_;
    ChatLineModel* model_;
    ChatLineView* view_;
    QWidget* searchRow_ = nullptr;
    std::vector<Chip*> viewChips_;
    QStackedLayout* stack_ = nullptr;
    QLabel* emptyText_ = nullptr;
    VeltoButton* emptyEarlier_ = nullptr;
    Timer expiry_;
    QMetaObject::Connection picturesChanged_;
    TranscriptRows* transcripts_ = nullptr;
    std::optional<TranscriptCommands> transcriptCommands_;
    QMetaObject::Connection transcriptsChanged_;
    ChatHandle handle_;
    QHash<QString, LineExtras> extras_;
    LinePlayers* players_ = nullptr;
    // Whether other features add views under lines or cards in place of their words, as the
    // last row context found.
    bool addsLineViews_ = false;
    std::unique_ptr<BubbleMotion> motion_;
    int busyRuns_ = 0;
    // The newest line when it is a location of mine; none before the first arrangement.
    std::optional<QString> newestOwnLocation_;
};

}  // namespace velto
