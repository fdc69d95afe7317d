"""The main road of the suite, in two real program windows on one local test service, through
the pages alone: Anna and Ben sign up (with the practice log-in), Ben adds Anna by the pin her "My code" page shows, Anna
accepts in the friend-requests chip, opens the chat with Ben from his row in her chats list and
sends a line with Enter, Ben reads it and answers, Anna reads the answer and her own line's
tick, and after Anna restarts the program the chat and both lines are still there."""

import unittest

from velto_driver import (DEFAULT_WAIT, START_WAIT, UiTestCase, _wait_until, bring_to_front, choose_in_profile_menu, find, open_chat_row, own_pin,
                          press, press_and_settle, press_enter_in, sign_up, start_keyring, type, wait_for,
                          wait_for_alert, wait_for_any, wait_for_line, wait_for_starting)

ANNA, BEN = "Anna Berg", "Ben Cole"
QUESTION, ANSWER = "Lake at noon?", "Yes, see you there"
# A line Ben has read or received; "Sent" alone would pass before it ever reached him.
TICKS = ("Seen", "Delivered")


def said(words):
    """A check for a row that reads these words as a line of its own."""
    return lambda row: f": {words}, " in row


def own_line_with_tick(words):
    """A check for the member's own line that reads a delivered or seen tick after its time."""
    return lambda row: row.startswith(f"You: {words}, ") and row.rsplit(", ", 1)[-1] in TICKS


class MainRoadTest(UiTestCase):
    time_limit = 280

    def signed_up(self, service, name, handle):
        app = self.start_app(service)
        window = app.window()
        sign_up(window, service, name, handle, f"{handle} has a good password")
        return app, window

    def test_two_members_meet_chat_and_the_chat_outlives_a_restart(self):
        start_keyring(self)
        service = self.start_service()
        anna_app, anna = self.signed_up(service, ANNA, "anna.berg")
        ben_app, ben = self.signed_up(service, BEN, "ben.cole")

        # Ben asks Anna by the pin her own code page shows.
        bring_to_front(anna_app)
        anna_pin = own_pin(anna)
        bring_to_front(ben_app)
        choose_in_profile_menu(ben, "Add friend")
        type(wait_for(ben, "text", "Their public pin"), anna_pin[1:])
        press(wait_for(ben, "push button", "Send Friend Request"))
        wait_for_alert(ben, "Friend request sent.")

        # The request reaches Anna's window at once, though it is not in front; she accepts it
        # in the chip over her page.
        chip = wait_for_starting(anna, f"{BEN} wants to be your friend", "push button")
        chip_name = chip.name
        bring_to_front(anna_app)
        press(chip)
        press(wait_for(anna, "push button", "Accept"))
        _wait_until(lambda: None if find(anna, "push button", chip_name) else True, "the chip gone", anna, DEFAULT_WAIT)
        # A new friend comes with the question whether they are a trusted one.
        wait_for(anna, "label", f"Is {BEN} a trusted friend?")
        press_and_settle(wait_for(anna, "push button", "No"))

        # Her friends are read again as she accepts, so her chats list offers Ben at once; she
        # opens the chats (the home opens on Connect), then the chat with him from his row, and
        # sends a line with Enter.
        press(wait_for(anna, "push button", "Chat"))
        box = open_chat_row(anna, f"{BEN}, ")
        type(box, QUESTION)
        press_enter_in(box)
        wait_for_line(anna, said(QUESTION), "reads Anna's line in her chat")

        # Ben's request left him in his chat with Anna: it reads her line, and he answers.
        bring_to_front(ben_app)
        wait_for_line(ben, said(QUESTION), "reads Anna's line in Ben's chat")
        box = wait_for(ben, "text", "Message")
        type(box, ANSWER)
        press_enter_in(box)
        wait_for_line(ben, said(ANSWER), "reads Ben's answer in his chat")

        # Anna reads the answer, and her own line its tick.
        bring_to_front(anna_app)
        wait_for_line(anna, said(ANSWER), "reads Ben's answer in Anna's chat")
        wait_for_line(anna, own_line_with_tick(QUESTION), "shows Anna's own line with its tick")

        # Anna quits and starts again: the chat and its lines are still there.
        home = anna_app.home
        anna_app.stop()
        anna_app = self.start_app(service, home=home)
        anna = anna_app.window()
        # The program opens again on the page it was left on, or else on the home.
        found, _ = wait_for_any(anna, [("list", "Messages"), ("push button", "New chat")], timeout=START_WAIT)
        if found == ("push button", "New chat"):
            open_chat_row(anna, f"{BEN}, ")
        rows = wait_for_line(anna, said(ANSWER), "reads Ben's answer after the restart")
        self.assertTrue(any(said(QUESTION)(row) for row in rows), f"Anna's line is gone after the restart: {rows}")


if __name__ == "__main__":
    unittest.main()
