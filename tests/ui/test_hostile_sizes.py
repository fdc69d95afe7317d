"""A friend's devices that skip their own cuts: Ben posts lines whose place, thread and quote
are nested 40,000 deep, then sends a sealed line of 10 MB from a device of his that leaves out
the composer's cut. Anna's program refuses the deep lines and stays alive, as does Ben's own
device; it keeps answering the accessibility bus within a second while the large line arrives,
shows that line cut at 4,000 code points, and after a restart opens the chat as before."""

import tempfile
import threading
import time
import unittest
import urllib.request

from velto_driver import (UiTestCase, _children, _name, _pump, _role, _showing, _wait_until, _walk, click, log_in_at_chats,
                          register_member, start_keyring, wait_for, wait_for_any, wait_until)

ROW = "list item"
START = "Hostile start"


def huge_text():
    """About 10 MB of words, its first 4,000 code points the line as it shows cut."""
    words = " words of a line far past its bound"
    return START + words * (10_000_000 // len(words))


def shown_cut(text):
    return text[:4000].rstrip()


def nested(levels):
    """JSON text of an object nested `levels` deep, written out by hand: the encoder recurses."""
    return '{"a":' * levels + "1" + "}" * levels


def post_raw(service, token, text):
    request = urllib.request.Request(f"{service.url}/api/messages", data=text.encode(), method="POST",
                                     headers={"Content-Type": "application/json", "Authorization": f"Bearer {token}"})
    with urllib.request.urlopen(request, timeout=60) as answer:
        return answer.status


def bus_answer_seconds(window):
    """How long one question to the program over the accessibility bus takes."""
    started = time.monotonic()
    window.clear_cache()
    _name(window)
    return time.monotonic() - started


def row_reading(root, words, timeout=60, slowest=None):
    """The first showing list row that reads the words; while waiting, the slowest answer of the
    bus is kept in `slowest` (a one-element list)."""
    def look():
        _pump()
        if slowest is not None:
            slowest[0] = max(slowest[0], bus_answer_seconds(root))
        root.clear_cache()
        for node, _ in _walk(root):
            if _role(node) == ROW and words in _name(node) and _showing(node):
                return node
        return None
    return wait_until(look, f"no row reads '{words}'", timeout)


def showing_messages(root):
    root.clear_cache()
    return next((node for node, _ in _walk(root) if _role(node) == "list" and _name(node) == "Messages" and _showing(node)),
                None)


def open_chat_reading(window, words, slowest=None):
    """Opens the chat whose row reads the words, as a member taps it; on a loaded machine the
    list may lay its rows out again between finding a row and the tap, so the row is found anew
    and tapped again while no chat has opened for a few seconds."""
    tapped = [0.0]

    def look():
        _pump()
        if showing_messages(window) is not None:
            return True
        if time.monotonic() - tapped[0] > 5:
            click(row_reading(window, words, slowest=slowest))
            tapped[0] = time.monotonic()
        return None
    _wait_until(look, f"chat of the row reading '{words}'", window, 60)


def message_rows(window):
    messages = wait_for(window, "list", "Messages")
    _pump()
    messages.clear_cache()
    return [_name(node) for node in _children(messages) if _role(node) == ROW]


class HostileSizesTest(UiTestCase):
    time_limit = 290

    def test_deep_and_huge_lines_neither_stop_nor_stall_the_program_now_or_after_a_restart(self):
        start_keyring(self)
        service = self.start_service()
        holder = tempfile.TemporaryDirectory(prefix="velto-home-")
        self.addCleanup(holder.cleanup)
        anna, ben = register_member(service, "anna"), register_member(service, "ben")
        app = self.start_app(service, home=holder.name)
        window = log_in_at_chats(app, anna)
        ben_device = self.start_client_driver(service)
        ben_device.sign_in(ben.number, ben.handle, ben.password)
        ben_device.chat_start()

        # Lines nested 40,000 deep under the place, the thread and the quote; a plain one after them.
        deep = nested(40000)
        for field in (f'"location":{{"latitude":1,"longitude":2,"a":{deep}}}', f'"thread":{{"id":"t1","a":{deep}}}',
                      f'"replyTo":{{"a":{deep}}}'):
            self.assertEqual(post_raw(service, ben.token, f'{{"to":{anna.user_id},"body":"deep line",{field}}}'), 200)
        post_raw(service, ben.token, f'{{"to":{anna.user_id},"body":"after the deep lines"}}')
        row_reading(window, "after the deep lines")
        ben_device.chat_wait(f"u{anna.user_id}", "after the deep lines")
        self.assertIsNone(app.process.poll(), "the program ended")

        # The sealed 10 MB line, sent while the bus is asked again and again.
        text = huge_text()
        ben_device.run("message_keys", wanted="message_keys")
        sent = {}
        sending = threading.Thread(target=lambda: sent.update(ben_device.run("send_text", {"to": anna.user_id, "body": text},
                                                                             "sent", timeout=200)))
        sending.start()
        slowest = [0.0]
        row_reading(window, START, timeout=200, slowest=slowest)
        sending.join()
        self.assertTrue(sent.get("id"), "the large line was not sent")
        self.assertLess(slowest[0], 1.0, "the program left the bus unanswered for a second or more")
        open_chat_reading(window, START, slowest)
        self.assertLess(slowest[0], 1.0, "the program left the bus unanswered for a second or more")
        cut = shown_cut(text)
        wait_until(lambda: any(cut in line for line in message_rows(window)), "the line does not show cut", 30)
        read = next(line for line in message_rows(window) if cut in line)
        self.assertLess(len(read), len(cut) + 200, "more than the cut text is read out")
        self.assertFalse(any("deep line" in line for line in message_rows(window)), "a deep line was taken")

        # Started again on the same home: it opens on the chat it was left on (or on the chats
        # list, the chat a click away) as before, the line cut, and answers the bus meanwhile.
        app.stop()
        again = self.start_app(service, home=holder.name)
        window = again.window()
        found, _ = wait_for_any(window, [("list", "Messages"), ("push button", "New chat")], timeout=60)
        self.assertLess(bus_answer_seconds(window), 1.0)
        if found == ("push button", "New chat"):
            slowest = [0.0]
            open_chat_reading(window, START, slowest)
            self.assertLess(slowest[0], 1.0)
        wait_until(lambda: any(cut in line for line in message_rows(window)),
                   "after the restart the line does not show cut", 30)
        self.assertIsNone(again.process.poll(), "the program ended after its restart")


if __name__ == "__main__":
    unittest.main()
