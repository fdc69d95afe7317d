"""Two friends in two real program windows on one local test service, their calls kept on this
machine: Anna picks a 60 MB file in her chat with Ben, which is too big for a chat, and confirms
sending it directly; Ben accepts in the beam dialog; both dialogs follow the transfer to its end,
Ben's chat shows the file's line, and the file he keeps is Anna's byte for byte."""

import glob
import hashlib
import os
import tempfile
import unittest

from velto_driver import (bring_to_front, ControlNotFound, _name, open_chat_row, press, _pump, set_environment,
                          _showing, type, UiTestCase, wait_for, wait_for_starting, wait_until, _walk)

ROW = "list item"
SIZE = 60 * 1024 * 1024


def digest(path):
    hashed = hashlib.sha256()
    with open(path, "rb") as source:
        for block in iter(lambda: source.read(1 << 20), b""):
            hashed.update(block)
    return hashed.hexdigest()


def holding(root, words):
    """The name of a showing control that holds the words, whatever the peer's name before them,
    or None."""
    _pump()
    root.clear_cache()
    return next((_name(node) for node, _ in _walk(root) if words in _name(node) and _showing(node)), None)


def shown_with(root, words, timeout):
    return wait_until(lambda: holding(root, words), f"something showing that holds '{words}'", timeout)


def gone(root, words, timeout):
    wait_until(lambda: holding(root, words) is None, f"nothing left showing that holds '{words}'", timeout)


class FileBeamTest(UiTestCase):
    time_limit = 290

    def setUp(self):
        super().setUp()
        # Both programs offer only 127.0.0.1 and ask no public STUN server.
        set_environment(self, "VELTO_CALLS_LOOPBACK", "1")

    def test_a_file_too_big_for_a_chat_goes_directly_to_the_friend(self):
        folder = tempfile.TemporaryDirectory(prefix="velto-beam-")
        self.addCleanup(folder.cleanup)
        film = os.path.join(folder.name, "holiday.mp4")
        with open(film, "wb") as out:
            block = bytes(range(256)) * 4096
            for at in range(0, SIZE, len(block)):
                out.write(block[:min(len(block), SIZE - at)])

        service = self.start_service()
        anna_member, ben_member, anna_app, anna, ben_app, ben = self.friends_at_chats(service)

        bring_to_front(anna_app)
        open_chat_row(anna, ben_member.pin)

        def file_dialog():
            # A composer still settling lets a press go by: the member presses again.
            press(wait_for(anna, "push button", "Photos and videos"))
            try:
                return wait_for(anna_app.accessible(), "text", "File name:", timeout=5)
            except ControlNotFound:
                return None
        type(wait_until(file_dialog, "the file dialog of 'Photos and videos'", timeout=45), film)
        press(wait_for(anna_app.accessible(), "push button", "Attach"))

        # The question before the file goes phone to phone.
        wait_for(anna, "label", "Too big to send the usual way")
        press(wait_for(anna, "push button", "Connect and send"))
        shown_with(anna, "Sending to ", 20)

        # Ben's dialog rings with the offer; he accepts.
        bring_to_front(ben_app)
        shown_with(ben, " wants to send you a file", 40)
        press(wait_for(ben, "push button", "Accept"))
        shown_with(ben, "Receiving from ", 20)

        # Both dialogs close at the end, and the banners say how it went.
        gone(ben, "Receiving from ", 150)
        shown_with(ben, "\"holiday.mp4\" arrived from ", 10)
        gone(anna, "Sending to ", 60)

        # Ben keeps the file byte for byte, and his chat with Anna shows its line.
        kept = glob.glob(os.path.join(ben_app.home, "**", "chat_beams", "*_holiday.mp4"), recursive=True)
        self.assertEqual(len(kept), 1, kept)
        self.assertEqual(digest(kept[0]), digest(film))
        wait_for_starting(ben, anna_member.pin, ROW)


if __name__ == "__main__":
    unittest.main()
