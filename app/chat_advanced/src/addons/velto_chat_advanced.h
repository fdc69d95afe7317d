#pragma once
// The one entry of the chat add-ons: fills the conversation page's extension seam and slots with
// the add-ons' tools and hooks, once per process (a second call registers nothing twice). Start-up
// runs it from its wiring table, before the first page opens.
namespace velto {

class VeltoChatAdvanced {
public:
    static void install();
    static bool installed();
};

}  // namespace velto
