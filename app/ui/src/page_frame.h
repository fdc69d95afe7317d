#pragma once
// The frame every page fills: a title bar with back, a scrolling body, an action area along the
// bottom, and the loading, empty and error states that stand in for the body. Pages are small
// classes that put their widgets into body() and actions and switch the state; the frame gives
// keyboard focus to the first field when the body shows, and answers the back button and
// Alt+Left by closing the page's route (never the first one, never one that refuses back).
//
//     auto* frame = new PageFrame("Friends", this);
//     frame->bodyLayout()->addWidget(list_);
//     frame->showLoading("friends");
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace velto {

class PageFrame : public QWidget {
    Q_OBJECT
public:
    enum class State { content, loading, empty, error };

    explicit PageFrame(const QString& title = {}, QWidget* parent = nullptr);

    // An empty title on the first page hides the bar altogether.
    void setTitle(const QString& title);
    // The page's own bar in place of the frame's title bar (a chat's coloured bar); a new one
    // replaces the last.
    void setTitleBar(QWidget* bar);
    QString title() const;

    // The column the page fills; it scrolls when taller than the page.
    QWidget* body() const { return body_; }
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }
    // Keeps the column at most the theme's readable width, in the middle of a wide window.
    void setReadableWidth(bool limited);
    // Centres the column's content from top to bottom while it is shorter than the page.
    void setCentredVertically(bool centred);
    // Lets the column take the page's whole height, for a page whose own list scrolls inside it
    // above controls held to the bottom (a conversation).
    void setFillsHeight(bool fills);
    // Adds a button to the action area along the bottom edge (the area shows once it has one).
    void addAction(QWidget* action);

    void showContent();
    // VeltoLoading for `what` ("Loading <what>…").
    void showLoading(const QString& what);
    void showEmpty(const QString& text);
    // The kit's sentence for the failure, and "Try again" when there is a retry.
    void showError(std::exception_ptr error, std::function<void()> retry = {});
    // Loading is announced to screen readers as busy, the others as ready.
    State state() const { return state_; }
    // What the loading, empty or error state shows; empty while the content shows.
    QString stateText() const;

    // Closes this page's route when that is allowed; false otherwise.
    bool goBack();
    // The body's first field that takes typing, or null.
    QWidget* firstField() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTitleBar();
    void showMessage(State state, const QString& text, std::function<void()> retry);
    // Announces the change to the accessibility bus when the page becomes busy or ready.
    void setState(State state);
    void updateTitleBar();
    void focusFirstField();

    QWidget* titleBar_ = nullptr;
    QWidget* ownBar_ = nullptr;
    QToolButton* back_ = nullptr;
    QLabel* title_ = nullptr;
    QStackedWidget* states_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* column_ = nullptr;
    QVBoxLayout* columnLayout_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QWidget* stateView_ = nullptr;
    QWidget* actions_ = nullptr;
    QHBoxLayout* actionsLayout_ = nullptr;
    State state_ = State::content;
    QString stateText_;
    bool focusedOnce_ = false;
};

}  // namespace velto
