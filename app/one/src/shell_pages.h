#pragma once
// The app shell's own pages in the route registry, and the hook slots of services that open a
// page: each is filled from the registry once the subsystems have registered their pages, and
// stays empty (the feature off) while no page of that name is registered.
#include <QString>

namespace velto::shellPages {

// The signed-in app behind the account gate: the home screen.
inline const QString home = QStringLiteral("home");
inline const QString settings = QStringLiteral("settings");

// Registers the shell's pages; once, at start-up.
void registerPages();
// Fills the page hook slots from the registry; after every subsystem registered its pages.
void fillPageHooks();

}  // namespace velto::shellPages
