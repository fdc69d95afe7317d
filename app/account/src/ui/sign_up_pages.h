#pragma once
// Registers the sign-up page and the passwords page under their names (account_pages.h), over
// the process-wide account, its public pins and its login practice.
namespace velto {

void registerSignUpPages();

}  // namespace velto
