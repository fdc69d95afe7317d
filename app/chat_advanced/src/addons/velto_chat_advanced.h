#pragma once
// The one entry of the chat add-ons: fills the conversation page's extension seam and slots with
// the add-ons' tools and hooks, once per process (a second call registers nothing twice). Start-up
// runs it from its wiring table, before the first page opens.
namespace velto {

struct ChatMenuItem;

class VeltoChatAdvanced {
public:
    static void install();
    static bool installed();
    // Puts an action into the chat bar in the bar's order, whichever wiring adds it first: Velto
    // call, Video note, Voice note, Live location; any other after them, in the order added.
    static void addBarAction(ChatMenuItem item);
};

}  // namespace velto
