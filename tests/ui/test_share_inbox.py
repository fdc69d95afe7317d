"""The share inbox, as a member meets it: what Anna sent to her account from a phone is offered
in her window when it comes back to the front. "A chat" with Ben opens his chat with her words in
the composer and the photo dialog for her picture, and once they went they are gone from the
service; a send to Yourself that the service refuses tells her so and keeps them there."""

import base64
import unittest

from test_chat_send import png
from velto_driver import (UiTestCase, _accessibility, _pump, _text_of, bring_to_front, call_service, click,
                          press, pressable, wait_for, wait_for_starting, wait_until)


def put_in_inbox(service, member, name, mime, data):
    call_service(service, "/test/share-inbox",
                 {"userId": member.user_id, "name": name, "mime": mime, "data": base64.b64encode(data).decode()})


def waiting_in_inbox(service, member):
    return [item["name"] for item in call_service(service, "/api/share-inbox", token=member.token)["items"]]


def wait_for_inbox(service, member, wanted, timeout=20):
    """The names of the items waiting for the member, once they are `wanted`."""
    try:
        wait_until(lambda: waiting_in_inbox(service, member) == wanted, "the inbox never held what was wanted", timeout)
    except AssertionError:
        pass  # the caller compares and says what the inbox holds
    return waiting_in_inbox(service, member)


def is_active(window):
    pyatspi = _accessibility()
    _pump()
    return window.getState().contains(pyatspi.STATE_ACTIVE)


def check_again(friends, timeout=20):
    """Anna's window goes behind Ben's and comes back to the front, which has her share inbox
    checked."""
    bring_to_front(friends.ben_app)
    wait_until(lambda: not is_active(friends.anna), "Anna's window never went behind Ben's", timeout)
    bring_to_front(friends.anna_app)


class ShareInboxTest(UiTestCase):
    time_limit = 240

    def test_what_was_shared_from_a_phone_reaches_a_chat_and_a_refused_send_keeps_it(self):
        service = self.start_service()
        friends = self.friends_at_chats(service)
        anna_member, ben_member, anna = friends.anna_member, friends.ben_member, friends.anna

        put_in_inbox(service, anna_member, "first.txt", "text/plain", b"Lunch at noon?")
        put_in_inbox(service, anna_member, "second.txt", "text/plain", b"Bring the map")
        put_in_inbox(service, anna_member, "file", "image/png", png(64, 48, (30, 140, 120)))
        check_again(friends)

        # The sheet offers them; "A chat" and Ben open his chat with both texts in the composer
        # and the photo dialog for the picture, which is called only "file".
        wait_for_starting(anna, "Sent from your iPhone")
        click(pressable(anna, "A chat"))
        click(wait_for_starting(anna, ben_member.pin, "check box"))
        wait_for(anna, "label", "Attach this photo?")
        self.assertEqual(_text_of(wait_for(anna, "text", "Message")), "Lunch at noon?\nBring the map")
        press(wait_for(anna, "push button", "Cancel"))
        self.assertEqual(wait_for_inbox(service, anna_member, []), [])

        # With the upload refused, "Yourself" says what went wrong and the picture stays.
        put_in_inbox(service, anna_member, "harbour.png", "image/png", png(64, 48, (200, 80, 40)))
        call_service(service, "/test/fault", {"method": "POST", "path": "/api/messages", "kind": "status", "status": 500})
        check_again(friends)
        wait_for_starting(anna, "Sent from your iPhone")
        click(pressable(anna, "Yourself"))
        wait_for_starting(anna, "Not shared: ", timeout=40)
        self.assertEqual(waiting_in_inbox(service, anna_member), ["harbour.png"])


if __name__ == "__main__":
    unittest.main()
