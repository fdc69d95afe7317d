"""The call page's control drawer in the real program: Anna calls Ben from her chat (two program
windows on one local test service, the call kept on this machine, each program with a private
sound server whose microphone speaks). On her running call the handle under the controls reads
"Hide call controls"; pressing it tucks the controls away, out of the accessibility tree too, and
the handle then reads "Show call controls"; pressing it again brings them back. With the real
mouse, a drag down on the handle tucks them, and a tap on it brings them out again."""

import ctypes
import ctypes.util
import unittest

from velto_driver import (bring_to_front, _accessibility, click, greet, log_in_at_chats, make_friends, _name,
                          open_chat_row, press, _pump, register_member, set_environment, _showing, start_keyring,
                          UiTestCase, wait_for, wait_for_starting, wait_until, _walk)
from private_sound import start_private_sound

CALL_PAGE = "Velto call"
CONTROLS = ("Mute your microphone", "Switch to speaker", "Turn your camera on", "More", "Hang up")


def shown_names(root):
    """The accessible names of the showing controls under root."""
    _pump()
    root.clear_cache()
    return {_name(node) for node, _ in _walk(root) if _showing(node)}


def drag(control, dy, steps=6, every=20):
    """A real mouse drag from the middle of the control, dy pixels down (up when negative), in
    steps the display's test extension spaces `every` milliseconds apart."""
    pyatspi = _accessibility()
    box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x0, y0 = box.x + box.width // 2, box.y + box.height // 2
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    xtest = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    try:
        xtest.XTestFakeMotionEvent(display, -1, x0, y0, 0)
        xtest.XTestFakeButtonEvent(display, 1, True, 0)
        for step in range(1, steps + 1):
            xtest.XTestFakeMotionEvent(display, -1, x0, y0 + dy * step // steps, every)
        xtest.XTestFakeButtonEvent(display, 1, False, 0)
        x.XSync(display, False)
    finally:
        x.XCloseDisplay(display)


class CallDrawerTest(UiTestCase):
    time_limit = 290

    def setUp(self):
        super().setUp()
        set_environment(self, "VELTO_CALLS_LOOPBACK", "1")

    def assert_tucked(self, page, tucked):
        """The handle's name says where the controls are, and the bus holds them only while out."""
        handle = wait_for(page, "push button", "Show call controls" if tucked else "Hide call controls")
        if tucked:
            wait_until(lambda: not set(CONTROLS) & shown_names(page), "the controls leave the accessibility tree", 20)
        else:
            wait_until(lambda: set(CONTROLS) <= shown_names(page), "the controls come back", 20)
        return handle

    def test_the_handle_tucks_the_controls_away_and_brings_them_back(self):
        service = self.start_service()
        start_keyring(self)
        start_private_sound(self, "The lake is calm at noon.")
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        greet(service, anna_member, ben_member)
        ben_app = self.start_app(service)
        ben = log_in_at_chats(ben_app, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_at_chats(anna_app, anna_member)

        bring_to_front(anna_app)
        open_chat_row(anna, ben_member.pin)
        press(wait_for(anna, "push button", "Velto call"))
        press(wait_for_starting(anna, "Velto call ", "push button"))
        bring_to_front(ben_app)
        press(wait_for(ben, "push button", "Accept", timeout=60))
        bring_to_front(anna_app)
        page = wait_for(anna, "filler", CALL_PAGE)
        wait_for_starting(page, "0:0", "label", timeout=60)  # connected: the talk time runs

        # Through the handle's own press, as a screen reader or the keyboard would.
        press(self.assert_tucked(page, False))
        press(self.assert_tucked(page, True))
        handle = self.assert_tucked(page, False)

        # With the mouse: a drag down on the handle tucks the controls, a tap brings them out.
        drag(handle, 60)
        handle = self.assert_tucked(page, True)
        click(handle)
        self.assert_tucked(page, False)

        press(wait_for(page, "push button", "Hang up"))
        wait_for(anna, "text", "Message")


if __name__ == "__main__":
    unittest.main()
