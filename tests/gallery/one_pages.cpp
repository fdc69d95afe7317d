// The shell's pages: the page a signed-in member sees until the home screen is built.
#include "gallery.h"
#include "one/src/signed_in_page.h"

using namespace velto;

[[maybe_unused]] const bool shellPages = gallery::addPages("one", {
    {"signed-in", [](QWidget* host) -> QWidget* { return new SignedInPage(host); }, gallery::windowHeight},
});
