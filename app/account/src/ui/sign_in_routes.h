#pragma once
// Puts the sign-in page in the route registry under accountPages::signIn; the welcome page's
// "Log in" and the login-practice reminder open it by that name (practice mode from the
// accountPages::practiceKey argument).
namespace velto::accountPages {

void registerSignInPage();

}  // namespace velto::accountPages
