#pragma once
// The page on which the member picks chats: a search field over the offered chats (Yourself,
// friends, groups, indented threads and circles), ticks, and the confirm button with the
// caller's label. Ticking a circle ticks its members instead; an extra entry (a new thread)
// stands alone and answers at once with what it makes. pickChats pushes it and maps the
// answer back to the chats.
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "ui/src/page_frame.h"

#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;

namespace velto {

class ChatPickerList;
class TextController;
class VeltoButton;

// An extra entry: its label, and a maker that may produce a chat to answer with.
struct NewThreadEntry {
    QString label;
    std::function<QCoro::Task<std::optional<PickableChat>>(QWidget* context)> make;
};

class ChatPickerPage : public PageFrame {
    Q_OBJECT
public:
    struct Parts {
        QString action;
        std::vector<PickableChat> chats;
        QString title;
        std::optional<NewThreadEntry> newThread{};
        bool single = false;
    };
    explicit ChatPickerPage(Parts parts, QWidget* parent = nullptr);
    ~ChatPickerPage() override;

    // The ticked chats in the offered order.
    std::vector<PickableChat> picked() const;
    void setTicked(const QString& id, bool on);
    ChatPickerList* list() const { return list_; }

private:
    void tapped(const PickableChat& chat);
    void filter();
    void answer(std::vector<PickableChat> chats);
    QCoro::Task<> runNewThread();

    Parts parts_;
    std::shared_ptr<TextController> search_;
    QSet<QString> ticked_;
    ChatPickerList* list_ = nullptr;
    QLabel* none_ = nullptr;
    VeltoButton* confirm_ = nullptr;
    bool making_ = false;
};

// The chats answered in the rows' order (a circle's members, never the circle), or none when
// the member left the picker.
QCoro::Task<std::optional<std::vector<PickableChat>>> pickChats(const QWidget* context, QString action,
                                                                std::vector<PickableChat> chats, QString title,
                                                                std::optional<NewThreadEntry> newThread = std::nullopt,
                                                                bool single = false);

}  // namespace velto
