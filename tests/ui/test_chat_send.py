"""Two members chat in two real program windows on one local test service: Anna types a line
in her chat with Ben and presses Enter, and Ben sees it; Anna pastes a picture file into the
box and sends it, and Ben sees the picture."""

import os
import struct
import subprocess
import tempfile
import unittest
import zlib

from velto_driver import (_accessibility, bring_to_front, BUILD_DIR, open_chat, press, type, UiTestCase, wait_for,
                          wait_for_starting, wait_until)

CLIPBOARD = os.path.join(BUILD_DIR, "tests", "ui", "velto_clipboard_picture")
# X keycodes of the virtual display's keyboard.
CONTROL, RETURN, V = 37, 36, 55
ROW = "list item"


def png(width, height, colour):
    """A picture of one colour, as PNG bytes."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + bytes(colour) * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def key(code, kind):
    pyatspi = _accessibility()
    pyatspi.Registry.generateKeyboardEvent(code, None, kind)


def press_key(code, with_control=False):
    pyatspi = _accessibility()
    if with_control:
        key(CONTROL, pyatspi.KEY_PRESS)
    key(code, pyatspi.KEY_PRESSRELEASE)
    if with_control:
        key(CONTROL, pyatspi.KEY_RELEASE)


def focus(control):
    """Gives the control the keyboard focus, once it says it has it."""
    pyatspi = _accessibility()
    control.queryComponent().grabFocus()
    wait_until(lambda: control.getState().contains(pyatspi.STATE_FOCUSED), f"'{control.name}' took no focus")


class ChatSendTest(UiTestCase):
    time_limit = 280

    def picture_on_clipboard(self):
        folder = tempfile.TemporaryDirectory(prefix="velto-picture-")
        self.addCleanup(folder.cleanup)
        path = os.path.join(folder.name, "lake.png")
        with open(path, "wb") as out:
            out.write(png(16, 12, (40, 120, 200)))
        # On the test's display, whatever platform the test itself was started with.
        holder = subprocess.Popen([CLIPBOARD, path], stdout=subprocess.PIPE, text=True,
                                  env=dict(os.environ, QT_QPA_PLATFORM="xcb"))
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), "ready")

    def test_a_typed_line_and_a_pasted_picture_reach_the_friend(self):
        service = self.start_service()
        anna_member, ben_member, anna_app, anna, ben_app, ben = self.friends_at_chats(service)

        # Anna writes to Ben and presses Enter.
        bring_to_front(anna_app)
        # Neither has a nickname: each row is named by the other's pin.
        box = open_chat(anna, ben_member.pin)
        type(box, "Lunch at noon?")
        focus(box)
        press_key(RETURN)

        # Ben's chat with Anna reads it, in his chats list.
        wait_for_starting(ben, f"{anna_member.pin}, Lunch at noon?", ROW)

        # Anna pastes a picture into the box and sends it.
        self.picture_on_clipboard()
        bring_to_front(anna_app)
        focus(wait_for(anna, "text", "Message"))
        press_key(V, with_control=True)
        wait_for_starting(anna, "Remove pasted-", "push button")
        press(wait_for(anna, "push button", "Send"))

        # Ben's chat with Anna now ends with her picture.
        wait_for_starting(ben, f"{anna_member.pin}, Photo", ROW)


if __name__ == "__main__":
    unittest.main()
