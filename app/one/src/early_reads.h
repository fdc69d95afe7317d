#pragma once
// Slow first reads of system services, started on worker threads as the app starts so that the
// main thread builds the root screen meanwhile: the system's fonts with the icon font (Qt reads
// them all on the first text it lays out) and the session bus connection (Qt's accessibility
// bridge opens it on the first accessible name, and waits on it). Qt guards both, so a first use
// on the main thread simply waits for a read still under way.
namespace velto {

// Once the QApplication is made, before the root screen is built. Later calls do nothing.
void startEarlyReads();

}  // namespace velto
