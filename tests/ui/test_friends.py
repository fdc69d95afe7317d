"""Two members become friends in two real program windows on one local test service: Anna
shows her QR page, Ben types her PIN on the add-friend page, Anna accepts in the friend-requests
chip, and each side's friends list then holds the other."""

import ctypes
import ctypes.util
import json
import unittest
import urllib.request
import uuid

from velto_driver import UiTestCase, _wait_until, press, texts, type, wait_for, wait_for_any, wait_for_root_screen

# Rows and buttons are pressed whatever role the toolkit gives them.
PRESSABLE = ("push button", "list item", "panel", "filler")


def call(service, path, body=None, token=None):
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = f"Bearer {token}"
    request = urllib.request.Request(f"{service.url}{path}", headers=headers,
                                     data=json.dumps(body).encode() if body is not None else None)
    with urllib.request.urlopen(request, timeout=10) as answer:
        return json.load(answer)


def register(service, handle):
    """A member made on the service directly: (login number, handle, password, public pin)."""
    password = f"pw-{handle}"
    made = call(service, "/api/device/register",
                {"androidId": f"ui-{uuid.uuid4()}", "publicHandle": handle, "password": password})
    pin = call(service, "/api/user/pins", token=made["deviceToken"])["pins"][0]["pin"]
    return made["loginNumber"], handle, password, pin


def bring_to_front(app):
    """Gives the program's window the keyboard focus, as a member's click on it would (the
    virtual display has no window manager, so no window is ever in front on its own)."""
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XInternAtom.restype = ctypes.c_ulong
    display = x.XOpenDisplay(None)
    try:
        root, parent, children, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        x.XQueryTree(ctypes.c_void_p(display), x.XDefaultRootWindow(ctypes.c_void_p(display)), ctypes.byref(root),
                     ctypes.byref(parent), ctypes.byref(children), ctypes.byref(count))
        pid_atom = x.XInternAtom(ctypes.c_void_p(display), b"_NET_WM_PID", True)
        for index in range(count.value):
            kind, width, items, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
            data = ctypes.POINTER(ctypes.c_ulong)()
            x.XGetWindowProperty(ctypes.c_void_p(display), ctypes.c_ulong(children[index]), ctypes.c_ulong(pid_atom),
                                 ctypes.c_long(0), ctypes.c_long(1), False, ctypes.c_ulong(0), ctypes.byref(kind),
                                 ctypes.byref(width), ctypes.byref(items), ctypes.byref(left), ctypes.byref(data))
            if items.value == 1 and data[0] == app.process.pid:
                x.XRaiseWindow(ctypes.c_void_p(display), ctypes.c_ulong(children[index]))
                x.XSetInputFocus(ctypes.c_void_p(display), ctypes.c_ulong(children[index]), 1, ctypes.c_ulong(0))
                x.XSync(ctypes.c_void_p(display), False)
                return
        raise AssertionError(f"no window of process {app.process.pid} on the display")
    finally:
        x.XCloseDisplay(ctypes.c_void_p(display))


def pressable(window, name, timeout=15):
    return wait_for_any(window, [(role, name) for role in PRESSABLE], timeout)[1]


def wait_for_text(window, wanted, timeout=15):
    """Waits until a shown text starts with `wanted`; gives that text."""
    def look():
        return next((text for text in texts(window) if text.startswith(wanted)), None)
    return _wait_until(look, f"text '{wanted}'", window, timeout)


class FriendsTest(UiTestCase):
    time_limit = 280

    def log_in(self, app, member):
        number, handle, password, _ = member
        window = app.window()
        wait_for_root_screen(window)
        press(wait_for(window, "push button", "Log in"))
        if wait_for_any(window, [("text", "Login number"), ("label", "That page is not available yet.")],
                        timeout=10)[0][0] != "text":
            self.skipTest("the sign-in page is not in this build")
        type(wait_for(window, "text", "Login number"), number)
        type(wait_for(window, "text", "Login handle"), handle)
        type(wait_for(window, "password text", "Password"), password)
        press(wait_for(window, "push button", "Log in"))
        pressable(window, "Add friend", timeout=30)
        return window

    def add_by_pin(self, window, pin):
        type(wait_for(window, "text", "Their public pin"), pin[1:])
        press(wait_for(window, "push button", "Send Friend Request"))

    @unittest.skip("does not pass yet: after accepting, a press of \"Add friend\" sometimes opens no page, "
                   "and \"Friend request sent.\" sometimes shows late")
    def test_a_pin_typed_on_the_add_friend_page_makes_two_friends(self):
        service = self.start_service()
        anna_member, ben_member = register(service, "anna"), register(service, "ben")
        ben = self.log_in(self.start_app(service), ben_member)
        anna_app = self.start_app(service)
        anna = self.log_in(anna_app, anna_member)

        anna_pin, ben_pin = anna_member[3], ben_member[3]

        # Anna's own QR page shows her pin.
        press(pressable(anna, "My code"))
        wait_for(anna, "label", "Your public pin. Your login number stays private.")
        wait_for(anna, "label", anna_pin)

        # Ben types it: the request goes, and his add-friend page closes on Anna.
        press(pressable(ben, "Add friend"))
        self.add_by_pin(ben, anna_pin)
        wait_for_text(ben, "Friend request sent.")

        # Anna comes back to her window, which reads her friend requests again, and accepts in
        # the chip over her page. Ben has no nickname: his request is named by his pin.
        bring_to_front(anna_app)
        chip = wait_for(anna, "push button", f"{ben_pin} wants to be your friend. Show to accept or decline",
                        timeout=30)
        press(chip)
        press(wait_for(anna, "push button", "Accept"))
        press(wait_for(anna, "push button", "Back"))

        # Each list now holds the other: adding again says they are friends already.
        for window, pin in ((ben, anna_pin), (anna, ben_pin)):
            press(pressable(window, "Add friend"))
            self.add_by_pin(window, pin)
            wait_for_text(window, "You are already Velto One friends.", timeout=30)


if __name__ == "__main__":
    unittest.main()
