"""The text tools in the real program: Anna, in her chat with Ben, reacts to his line through the
message menu's emoji picker, and the reaction reaches the service on his line, sealed (a line's
spoken name on the bus does not read its reactions, so his window's badge is not checked here); then she opens
"Select text" on the same long line, selects its first word with the dialog's selection mode and
arrow buttons, and Copy closes the dialog with that word on the display's clipboard."""

import subprocess
import unittest

from velto_driver import (_name, _showing, _walk, bring_to_front, call_service, click, log_in_to_home, make_friends,
                          open_chat, press, register_member, start_keyring, type, UiTestCase, wait_for,
                          wait_for_starting, wait_until)

LINE = "Lake at noon, then the long walk round the north shore and back by the old mill before dark"
FIRST_WORD = "Lake"
# The last of the picker's own quick row.
PARTY = "\U0001F389"


def clipboard():
    answer = subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True, text=True, timeout=10)
    return answer.stdout if answer.returncode == 0 else None


def menu_group(window, holding):
    """The message menu's "More" group whose entries include `holding`, once it shows."""
    window.clear_cache()
    for node, _ in _walk(window):
        if _name(node) == "More" and holding in (node.description or "") and _showing(node):
            return node
    return None


class TextToolsTest(UiTestCase):
    time_limit = 280

    def test_a_reaction_from_the_picker_and_a_word_copied_from_the_select_text_dialog(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_to_home(anna_app, anna_member)

        # Ben writes Anna a long line from his own window.
        ben_app = self.start_app(service)
        ben = log_in_to_home(ben_app, ben_member)
        bring_to_front(ben_app)
        box = open_chat(ben, anna_member.pin)
        type(box, LINE)
        press(wait_for_starting(ben, "Send.", "push button"))
        wait_for_starting(ben, f"You: {LINE}")

        bring_to_front(anna_app)
        open_chat(anna, ben_member.pin)
        theirs = wait_for_starting(anna, f"{ben_member.pin}: {LINE}", "list item", timeout=40)

        # The menu's "More emojis" opens the picker; an emoji and Send react with it.
        click(theirs, button=3)
        press(wait_for(anna, "push button", "More emojis"))
        click(wait_for(anna, "check box", f"React {PARTY}"))
        press(wait_for(anna, "push button", "Send"))

        def reacted():
            history = call_service(service, f"/api/messages/history?with={anna_member.user_id}&limit=10",
                                   token=ben_member.token)
            for message in history["messages"]:
                held = call_service(service, f"/api/messages/{message['id']}/reactions", token=ben_member.token)
                for reaction in held["reactions"]:
                    # Sealed for Ben's devices: the service holds no emoji it could read.
                    sealed = reaction.get("emoji", "").startswith("BWE2E1 ")
                    theirs_held = message["fromUserId"] == ben_member.user_id
                    if reaction.get("userId") == anna_member.user_id and sealed and theirs_held:
                        return True
            return False
        wait_until(reacted, "Anna's reaction on Ben's line")

        # "Select text": the dialog's selection mode and four steps right select the first word.
        click(wait_for_starting(anna, f"{ben_member.pin}: {LINE}", "list item"), button=3)
        press(wait_until(lambda: menu_group(anna, "Select text"), "the menu's More group"))
        press(wait_for(anna, "push button", "Select text"))
        field = wait_for(anna, "text", "Text to select")
        press(wait_for(anna, "push button", "Start Selection"))
        wait_for(anna, "push button", "Copy selection")
        right = wait_for(anna, "push button", "Right")
        for _ in FIRST_WORD:
            press(right)
        press(wait_for(anna, "push button", "Copy"))
        wait_until(lambda: not _showing(field), "the dialog to close on Copy")
        self.assertEqual(wait_until(lambda: clipboard() == FIRST_WORD and FIRST_WORD, "the word on the clipboard"),
                         FIRST_WORD)


if __name__ == "__main__":
    unittest.main()
