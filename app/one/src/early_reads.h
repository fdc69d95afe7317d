#pragma once
// Slow first reads of system services, started on worker threads as the app starts so that the
// main thread builds the root screen meanwhile: the system's fonts with the icon font (Qt reads
// them all on the first text it lays out) and the session bus connection (Qt's accessibility
// bridge opens it on the first accessible name, and waits on it). Qt guards both, so a first use
// on the main thread simply waits for a read still under way.
namespace velto {

// Once the QApplication is made, before the root screen is built. Later calls do nothing.
void startEarlyReads();

// Waits for reads still under way. The root screen calls it as it goes: the pool's tasks end
// only in QCoreApplication's destructor, after QGuiApplication's has taken down the font
// database that the icon font's read adds to, so a quick quit would have it write there.
void finishEarlyReads();

}  // namespace velto
