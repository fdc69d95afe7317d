#pragma once
// The start-up wiring of the services that need no screen: the hook slots through which the
// account, the device keys and the chat records reach each other. The app's start-up calls it
// before anything else reads a slot, and so does the headless client driver of the tests, so
// both run the same wiring.
namespace velto {

// Fills the service hook slots; runs once per process, before the account loads.
void wireServices();

}  // namespace velto
