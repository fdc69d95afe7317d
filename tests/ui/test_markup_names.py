"""Names other members chose in markup, read through the accessibility bus in real program
windows: Ben, Anna's friend, names himself in markup, Cleo, a stranger so named, asks to be her
friend, and Ben invites her to a group whose name is markup too; Cleo's request and page, Ben's
chat and page and the group's invitation show each name with its tags, as the literal text it
is, never as rich text (where a screen reader would read it without them). And Anna, named in
markup too, beams Ben a file whose name is markup: his offer and his dialog name both
literally."""

import os
import tempfile
import unittest

from velto_driver import (UiTestCase, _name, _pump, _showing, _walk, bring_to_front, call_service, choose_file,
                          click, greet, log_in, log_in_at_chats, make_friends, press, register_member,
                          set_environment, start_keyring, use_default_recovery_pin, wait_for, wait_for_home,
                          wait_for_starting, wait_until)

# A 300-letter word at the end: it must not push a page apart either.
LONG = "W" * 300
BEN = '<b>Ben</b> <img src=file:///etc/hostname> ' + LONG
CLEO = '<i>Cleo</i> <a href="http://127.0.0.1:9/">y</a>'
GROUP = '<b>Crew</b> <img src=file:///etc/hostname>'
ANNA = '<b>Anna</b> <img src=file:///etc/hostname>'
BEAM = "<b>Beam <img src=hostname>.txt"  # a file's name holds no "/", so no closing tag
BEAM_SIZE = 60 * 1024 * 1024  # too big for a chat: it goes directly


def rename(service, member, nickname):
    """The member's own choice of the name others see, as their device sets it."""
    call_service(service, "/api/user", {"public_nickname": nickname}, token=member.token, method="PATCH")


def wait_for_text(root, words, timeout=20):
    """The first showing control whose accessible name holds the words."""
    def look():
        _pump()
        root.clear_cache()
        for node, _ in _walk(root):
            if words in _name(node) and _showing(node):
                return node
        return None
    return wait_until(look, f"nothing showing reads '{words}'", timeout)


class MarkupNamesTest(UiTestCase):
    time_limit = 240

    def test_names_groups_and_requests_in_markup_read_as_their_literal_text(self):
        start_keyring(self)
        service = self.start_service()
        anna, ben, cleo = (register_member(service, handle) for handle in ("anna", "ben", "cleo"))
        rename(service, ben, BEN)
        rename(service, cleo, CLEO)
        make_friends(service, anna, ben)
        greet(service, ben, anna)
        call_service(service, "/api/friendrequests", {"pin": anna.pin}, token=cleo.token)
        call_service(service, "/api/groups", {"name": GROUP, "kind": "open", "members": [anna.user_id]}, token=ben.token)

        window = self.start_app(service).window()
        log_in(window, anna)
        wait_for_home(window, timeout=30)
        use_default_recovery_pin(window, service, anna)

        # The stranger's request, and their page from it.
        press(wait_for(window, "push button", f"{CLEO} wants to be your friend. Show to accept or decline"))
        press(wait_for(window, "push button", "Profile"))
        wait_for(window, "label", f"{CLEO} wants to be your friend.")
        wait_for(window, "label", CLEO)
        press(wait_for(window, "push button", "Back"))

        # Ben's chat in the chats list, and his page from its title.
        press(wait_for(window, "push button", "Chat"))
        click(wait_for_starting(window, BEN, "list item"))
        click(wait_for(window, "label", BEN))
        wait_for(window, "push button", "End the friendship")
        wait_for(window, "label", BEN)
        press(wait_for(window, "push button", "Back"))
        press(wait_for(window, "push button", "Back"))

        # The group's invitation in the chats list, and its chat.
        click(wait_for_starting(window, GROUP, "list item"))
        wait_for_text(window, f"No messages in {GROUP} yet.")

    def test_a_file_beamed_with_a_name_in_markup_is_offered_and_received_under_its_literal_name(self):
        # Both programs offer only 127.0.0.1 and ask no public STUN server.
        set_environment(self, "VELTO_CALLS_LOOPBACK", "1")
        folder = tempfile.TemporaryDirectory(prefix="velto-beam-")
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.name, BEAM)
        with open(path, "wb") as out:
            out.truncate(BEAM_SIZE)

        start_keyring(self)
        service = self.start_service()
        anna, ben = register_member(service, "anna"), register_member(service, "ben")
        rename(service, anna, ANNA)
        make_friends(service, anna, ben)
        greet(service, ben, anna)
        ben_app = self.start_app(service)
        ben_window = log_in_at_chats(ben_app, ben)
        anna_app = self.start_app(service)
        anna_window = log_in_at_chats(anna_app, anna)

        bring_to_front(anna_app)
        click(wait_for_starting(anna_window, ben.pin, "list item"))
        press(wait_for(anna_window, "push button", "Photos and videos"))
        choose_file(anna_app, path, "Attach")
        wait_for(anna_window, "label", "Too big to send the usual way")
        press(wait_for(anna_window, "push button", "Connect and send"))

        # Ben's offer names Anna and the file literally; so does the dialog once he accepts.
        bring_to_front(ben_app)
        wait_for(ben_window, "label", f"{ANNA} wants to send you a file", timeout=40)
        wait_for_text(ben_window, f'{ANNA} wants to send "{BEAM}" (60.0 MB) directly to your phone.')
        press(wait_for(ben_window, "push button", "Accept"))
        wait_for(ben_window, "label", f"Receiving from {ANNA}")
        wait_for(ben_window, "label", BEAM)
        press(wait_for(ben_window, "push button", "Cancel"))


if __name__ == "__main__":
    unittest.main()
