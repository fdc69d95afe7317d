"""Two friends in two real program windows on one local test service: Anna writes Ben two
lines, edits the first and deletes the second through the message menu, and Ben's window shows
the edit and not the removed line. Ben logs in only afterwards: a line that has reached him can
no longer be edited once read, nor deleted for both."""

import unittest

from velto_driver import (_text_of, bring_to_front, call_service, click, log_in_to_home, make_friends, names_of,
                          open_chat, press, register_member, start_keyring, type, UiTestCase, wait_for, wait_for_home,
                          wait_for_starting, wait_until)


class ChatMenuTest(UiTestCase):
    time_limit = 280

    def send(self, window, box, text):
        type(box, text)
        press(wait_for_starting(window, "Send.", "push button"))
        wait_for_starting(window, f"You: {text}")

    def test_an_edit_and_a_delete_through_the_menu_reach_the_friend(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        # Ben opens Velto One once, so that lines can be sealed for his device, and closes it.
        ben_app = self.start_app(service)
        log_in_to_home(ben_app, ben_member)
        ben_home = ben_app.home
        ben_app.stop()

        anna_app = self.start_app(service)
        anna = log_in_to_home(anna_app, anna_member)
        bring_to_front(anna_app)
        box = open_chat(anna, ben_member.pin)
        self.send(anna, box, "Lake at noon")
        self.send(anna, box, "Wrong chat, sorry")

        # The first line: its menu's Edit puts it in the box, and sending saves the edit.
        click(wait_for_starting(anna, "You: Lake at noon"), button=3)
        press(wait_for(anna, "push button", "Edit"))
        message = wait_for(anna, "text", "Message")
        wait_until(lambda: _text_of(message) == "Lake at noon", "the line to edit in the box")
        type(message, "Lake at one")
        press(wait_for_starting(anna, "Send.", "push button"))
        wait_for_starting(anna, "You: Lake at one")

        # The second line: Delete, and the question's Delete.
        click(wait_for_starting(anna, "You: Wrong chat, sorry"), button=3)
        press(wait_for(anna, "push button", "Delete"))
        wait_for(anna, "label", "Delete it?")
        wait_for(anna, "label", "Deleted for both of you (it hasn't reached them yet).")
        press(wait_for(anna, "push button", "Delete"))
        wait_until(lambda: not any(name.startswith("You: Wrong chat") for name in names_of(anna, "list item")),
                   "the deleted line leaving Anna's chat")
        # Gone from the service too, not only from Anna's window: of the two sealed lines Anna
        # wrote, Ben's devices are given only the first (its edit and the delete come as notices).
        sealed = [message["id"] for message in call_service(service, "/api/messages?after=0", token=ben_member.token)["messages"]
                  if message.get("fromUserId") == anna_member.user_id and message.get("body", "").startswith("BWE2E1 ")]
        self.assertEqual(len(sealed), 1, sealed)

        # Ben's window shows the edited line and not the deleted one.
        ben_app = self.start_app(service, home=ben_home)
        ben = ben_app.window()
        wait_for_home(ben, timeout=30)
        bring_to_front(ben_app)
        open_chat(ben, anna_member.pin)
        wait_for_starting(ben, f"{anna_member.pin}: Lake at one", "list item", timeout=40)
        shown = names_of(ben, "list item")
        self.assertFalse(any(name.startswith(f"{anna_member.pin}: Wrong chat") for name in shown), shown)
        self.assertFalse(any(name.startswith(f"{anna_member.pin}: Lake at noon") for name in shown), shown)

if __name__ == "__main__":
    unittest.main()
