#pragma once
// The app's pages by name. Each subsystem registers the builders of its pages at start-up; a
// screen or a service that must open a page asks for it by name here, so it never includes
// that page. A name with no builder is a page this build does not have.
//
//     RouteRegistry::add(pageNames::signIn, [](const RouteSettings& s, QWidget* parent) {
//         return new SignInPage(s, parent);
//     });
//     co_await RouteRegistry::push(navigator, pageNames::signIn);
#include "toolkit/src/route.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class Navigator;

class RouteRegistry {
public:
    // Makes the page under `parent`, so that it reads the theme and text scale in effect there.
    using Builder = std::function<QWidget*(const RouteSettings& settings, QWidget* parent)>;
    using PageMaker = PageRoute::PageMaker;

    // A second builder for a name replaces the first.
    static void add(const QString& name, Builder builder);
    // Forgets the builder of that name: the page is no longer in this build.
    static void remove(const QString& name);
    static bool has(const QString& name);
    // The names that have a builder, in order.
    static QStringList names();
    // For a page route's builder: the page made under the place the navigator builds it for
    // (inside its page wrapper), so it reads the text size there from its first line on.
    static QWidget* wrap(PageMaker page);

    // The page of that name under `parent`, not wrapped: for a page shown inside another one
    // (a gate's child). Null without a builder.
    static QWidget* make(const QString& name, const QVariant& arguments = {}, QWidget* parent = nullptr);
    // A page route of that name, to push; none without a builder.
    static std::unique_ptr<PageRoute> route(const QString& name, const QVariant& arguments = {});
    // Pushes the page on the navigator and completes with the value it closed with; none at
    // once without a builder.
    static QCoro::Task<std::optional<QVariant>> push(Navigator* navigator, const QString& name,
                                                     QVariant arguments = {});

    // For tests: forgets every builder; restores them when it goes.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QHash<QString, Builder> builders_;
    };
};

}  // namespace velto
