/*
 * Keeps one process-wide table from page names to builders. make() calls a builder directly, while
 * route() and push() go through a PageRoute whose builder looks the name up again when the route
 * is built.
 */
#include "toolkit/src/route_registry.h"

#include "toolkit/src/inherited.h"
#include "toolkit/src/navigator.h"

namespace velto {

namespace {
struct Registry {
    QHash<QString, RouteRegistry::Builder> builders;
};
Registry& registry() {
    // Made on first use, so registration works even while other statics are still being
    // initialised.
    static Registry r;
    return r;
}

// The page of a registered route, made under the place it is built for.
QWidget* wrapped(const QString& name, const QVariant& arguments) {
    auto it = registry().builders.constFind(name);
    if (it == registry().builders.constEnd()) return nullptr;
    // Holds a copy of the builder, so the maker still works after the name is removed or replaced.
    RouteRegistry::PageMaker page = [builder = *it, settings = RouteSettings{name, arguments}](QWidget* parent) {
        return builder(settings, parent);
    };
    return RouteRegistry::wrap(std::move(page));
}
}  // namespace

void RouteRegistry::add(const QString& name, Builder builder) { registry().builders.insert(name, std::move(builder)); }

void RouteRegistry::remove(const QString& name) { registry().builders.remove(name); }

bool RouteRegistry::has(const QString& name) { return registry().builders.contains(name); }

QStringList RouteRegistry::names() {
    QStringList names = registry().builders.keys();
    names.sort();
    return names;
}

// Call this only while a BuildingUnder is in place; PageRoute::build sets one around the builder.
QWidget* RouteRegistry::wrap(PageMaker page) { return page(BuildingUnder::current()); }

QWidget* RouteRegistry::make(const QString& name, const QVariant& arguments, QWidget* parent) {
    auto it = registry().builders.constFind(name);
    return it == registry().builders.constEnd() ? nullptr : (*it)(RouteSettings{name, arguments}, parent);
}

std::unique_ptr<PageRoute> RouteRegistry::route(const QString& name, const QVariant& arguments) {
    if (!has(name)) return nullptr;
    // Built when pushed, so a page registered later than this call still comes out right.
    return std::make_unique<PageRoute>([](const RouteSettings& s) { return wrapped(s.name, s.arguments); },
                                       RouteSettings{name, arguments});
}

QCoro::Task<std::optional<QVariant>> RouteRegistry::push(Navigator* navigator, const QString& name, QVariant arguments) {
    auto page = route(name, arguments);
    // A missing navigator or unknown name gives none, as does a page closed without a value, so
    // callers can't tell these apart.
    if (!navigator || !page) co_return std::nullopt;
    auto pushed = navigator->push(std::move(page));
    co_return co_await pushed;
}

// A moved-from QHash has unspecified contents, hence the explicit clear.
RouteRegistry::Scope::Scope() : builders_(std::move(registry().builders)) { registry().builders.clear(); }

// Replaces the whole table, so pages added during the scope are dropped.
RouteRegistry::Scope::~Scope() { registry().builders = std::move(builders_); }

}  // namespace velto
