#pragma once
// One entry on a navigator: a page, a dialog, a sheet or a menu. The navigator owns its routes;
// a route makes its widget when pushed and completes with the value it was popped with.
#include "toolkit_core/src/tasks.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

namespace velto {

class Navigator;

// The name and arguments a route was pushed with; an ordinary page route can be re-created from them.
struct RouteSettings {
    QString name;
    QVariant arguments;
};

class Route : public QObject {
    Q_OBJECT
public:
    explicit Route(RouteSettings settings = {});
    ~Route() override;

    const RouteSettings& settings() const { return settings_; }
    Navigator* navigator() const { return navigator_; }
    QWidget* widget() const { return widget_; }

    // True from push until pop; a popped route is never active again.
    bool isActive() const { return active_; }
    bool isCurrent() const;
    bool isFirst() const;
    // Modal routes lie over the page below them and leave it visible.
    virtual bool isModal() const { return false; }

    // While set, back (maybePop) leaves the route in place; pop() still closes it.
    void setRefusesBack(bool refuses) { refusesBack_ = refuses; }
    bool refusesBack() const { return refusesBack_; }
    // What an attempt to go back does instead of popping (a page that ends a recording first):
    // it runs in place of back, and the route stays unless the action closes it.
    void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
    bool hasBackAction() const { return bool(backAction_); }

    // Completed with the value the route closed with, or with none.
    using Result = std::optional<QVariant>;
    const std::shared_ptr<Completion<Result>>& completion() const { return completion_; }

protected:
    // Makes the route's widget as a child of the navigator; called once, on push.
    virtual QWidget* build(QWidget* host) = 0;
    // Places the widget in the navigator's area; called on push and on every resize.
    virtual void layout(const QRect& area);
    // Called once the widget is shown on push (a modal route gives its content the focus here).
    virtual void shown() {}
    // Called as the route leaves, just before its widget is hidden and deleted.
    virtual void leaving() {}

private:
    friend class Navigator;
    RouteSettings settings_;
    Navigator* navigator_ = nullptr;  // the navigator owns its routes
    QPointer<QWidget> widget_;
    bool active_ = false;
    bool refusesBack_ = false;
    std::function<void()> backAction_;
    std::shared_ptr<Completion<Result>> completion_ = std::make_shared<Completion<Result>>();
};

// A full page built by a builder; re-creatable from its builder and settings. The navigator
// lays every page into its page wrapper (the app's text size, bar and chips).
class PageRoute : public Route {
    Q_OBJECT
public:
    using Builder = std::function<QWidget*(const RouteSettings&)>;
    // Makes the page under `parent`, so that it reads the theme and text scale in effect there.
    using PageMaker = std::function<QWidget*(QWidget* parent)>;
    explicit PageRoute(Builder builder, RouteSettings settings = {});
    static std::unique_ptr<PageRoute> of(std::function<QWidget*()> builder, RouteSettings settings = {});

    // A fresh route with the same builder, settings and look, for replacing this one.
    std::unique_ptr<PageRoute> recreate() const;
    const Builder& builder() const { return builder_; }

    // A page over the whole window (a full-screen video): the wrapper gives it the text size
    // but no bar and no chips around it.
    void setFullScreen(bool fullScreen) { fullScreen_ = fullScreen; }
    bool isFullScreen() const { return fullScreen_ || fullScreenDialog_; }

    // A page that stands for a dialog over the whole window (an editor's form); the history
    // does not offer such a page again once it is closed. It is full screen too.
    void setFullScreenDialog(bool dialog) { fullScreenDialog_ = dialog; }
    bool isFullScreenDialog() const { return fullScreenDialog_; }

protected:
    QWidget* build(QWidget* host) override;

private:
    Builder builder_;
    bool fullScreen_ = false;
    bool fullScreenDialog_ = false;
};

}  // namespace velto
