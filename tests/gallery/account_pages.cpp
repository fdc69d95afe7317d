// The account gate's pages: loading the stored account, and the welcome page of a signed-out
// member.
#include "account/src/services/velto_account.h"
#include "account/src/ui/account_welcome_page.h"
#include "gallery.h"
#include "ui/src/page_frame.h"

using namespace velto;

namespace {

QWidget* loadingPage(QWidget* host) {
    auto* page = new PageFrame({}, host);
    page->showLoading("Velto One");
    return page;
}

QWidget* welcomePage(QWidget* host) {
    return new AccountWelcomePage(VeltoAccount::instance(),
                                  {"Velto One", "groups", "Sign up or log in to chat with friends."}, host);
}

}  // namespace

[[maybe_unused]] const bool accountGatePages = gallery::addPages("account", {
    {"gate-loading", loadingPage, gallery::windowHeight},
    {"gate-welcome", welcomePage, gallery::windowHeight},
});
