"""A group made in the real program window: Anna, whose friends Ben and Cleo are on headless
devices of their own, makes a group of the three on the New group page and writes its first
line; Ben and Cleo accept the invitation and each gets that line."""

import time
import unittest

from velto_driver import (UiTestCase, _name, _pump, _role, _showing, _walk, call_service, click, find_all, is_enabled,
                          log_in, press, register_member, start_keyring, type, wait_for)


# The composer's send button, as a screen reader names it.
SEND = "Send. Hold for more ways to send."


def showing(window, role):
    _pump()
    window.clear_cache()
    return [node for node, _ in _walk(window) if _role(node) == role and _showing(node)]


def wait_for_showing(window, role, count, what, timeout=20):
    deadline = time.monotonic() + timeout
    while True:
        found = showing(window, role)
        if len(found) >= count:
            return found
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: {[_name(node) for node in found]}")
        time.sleep(0.3)


class NewGroupTest(UiTestCase):
    time_limit = 280

    accepted = set()

    def friend(self, service, handle, anna_pin, anna_token):
        """A member on a headless device, made Anna's friend: their device."""
        device, _ = self.chat_member(service, handle)
        device.friend_send_pin(anna_pin)
        for request in call_service(service, "/api/friendrequests", token=anna_token)["incoming"]:
            if request["id"] not in self.accepted:
                call_service(service, f"/api/friendrequests/{request['id']}/accept", {}, token=anna_token)
                self.accepted.add(request["id"])
        return device

    def test_a_group_made_on_the_new_group_page_reaches_both_friends(self):
        start_keyring(self)
        service = self.start_service()
        anna = register_member(service, "anna")
        friends = [self.friend(service, handle, anna.pin, anna.token) for handle in ("ben", "cleo")]

        app = self.start_app(service)
        self.addCleanup(lambda: print(app.log()[-3000:]) if app.process.poll() is not None else None)
        window = app.window()
        log_in(window, anna)
        # The home opens on its first place, Connect.
        press(wait_for(window, "push button", "Chat", timeout=30))

        # The bridge is read only once each new sheet or page stands.
        press(wait_for(window, "push button", "New chat", timeout=30))
        time.sleep(2)
        press(wait_for(window, "push button", "New group"))
        time.sleep(2)
        window = app.window()
        type(wait_for(window, "text", "Group name"), "Climbers")
        for box in wait_for_showing(window, "check box", 2, "both friends are offered"):
            press(box)
        press(wait_for(window, "push button", "Make the group (2)"))

        # The group's chat opens; the friends accept and Anna writes its first line.
        time.sleep(6)
        window = app.window()
        wait_for(window, "push button", SEND, timeout=20)
        for device in friends:
            device.accept_group(1)
        type(wait_for(window, "text", "Message"), "first climb on Sunday")
        time.sleep(1)
        click(next(button for button in find_all(window, "push button", SEND) if is_enabled(button)))
        for device in friends:
            device.chat_wait("g1", "first climb on Sunday", timeout=40)


if __name__ == "__main__":
    unittest.main()
