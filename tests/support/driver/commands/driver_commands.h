#pragma once
// One registration function per feature, each in commands/<feature>_commands.cpp. A new
// feature declares its function here and calls it from addDriverCommands.
#include <qcoro/qcorotask.h>

namespace velto {

class ClientDriver;

void addDriverCommands(ClientDriver& driver);

// The step of a command that only reports the state as it is.
inline QCoro::Task<> noStep() { co_return; }

// "start" (prints ready) and "quit" (exits 0).
void addBasicCommands(ClientDriver& driver);
void addAccountCommands(ClientDriver& driver);  // sign up, sign in, account, log out, restart
// Key state, seal and open, safety number, approval, identity changes and backups.
void addKeyCommands(ClientDriver& driver);
void addMemberCommands(ClientDriver& driver);   // PINs, friend requests, friends
void addMessageCommands(ClientDriver& driver);  // seal and send texts, send control lines, poll
// The chat engine's line actions: open (seen), react, edit, delete, history, silent pings.
void addChatMarksCommands(ClientDriver& driver);
// Start the chat engine, send, list, wait for lines, keep the store; each line as an event.
void addChatCommands(ClientDriver& driver);
void addChatMediaCommands(ClientDriver& driver);  // the chat engine: files, groups, what a chat holds
void addCallCommands(ClientDriver& driver);       // the call engine: place, state, decline
void addNotesCommands(ClientDriver& driver);      // the notes store: write, sync, list
void addCreateCommands(ClientDriver& driver);     // create drafts: make, list, wait, fetch back
void addReportCommands(ClientDriver& driver);     // members' reports to the staff
void addPostCommands(ClientDriver& driver);       // the posts service: post, sync, fetch, reply, react
void addSessionCommands(ClientDriver& driver);    // sessions: contacts from a file, host, join, state, leave
void addVoiceCommands(ClientDriver& driver);      // the voice auto-responder: install, wait for a voice note
void addTranscriptCommands(ClientDriver& driver); // shared transcription: take part as one more device
void addLocateCommands(ClientDriver& driver);     // locating a friend's devices: trust, ask, approve, release, list
void addFindCommands(ClientDriver& driver);       // one's own devices: answer own silent pings as start-up does

}  // namespace velto
