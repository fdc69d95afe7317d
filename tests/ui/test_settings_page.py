"""The settings page's own cards in the real program window: Anna opens Settings from the profile
menu, unfolds "Attached videos" and chooses another size with the arrow keys and Space, and the
focus stays on her choice; the choice is kept when she leaves and comes back; and the Profile card
opens her profile page."""

import ctypes
import ctypes.util
import unittest

import velto_driver
from velto_driver import (ControlNotFound, UiTestCase, choose_in_profile_menu, go_back,
                          press, pressable, start_keyring, wait_for)


def key(name):
    """One press and release of a key on the keyboard, through the display's test extension."""
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    xtest = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XStringToKeysym.restype = ctypes.c_ulong
    x.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    try:
        code = x.XKeysymToKeycode(display, x.XStringToKeysym(name.encode()))
        for down in (True, False):
            xtest.XTestFakeKeyEvent(display, code, down, 0)
        x.XSync(display, False)
    finally:
        x.XCloseDisplay(display)


def has(control, state_name):
    pyatspi = velto_driver._accessibility()
    return velto_driver._safe(lambda: control.getState().contains(getattr(pyatspi, state_name)), False)


def wait_for_radio(window, name, *states, timeout=20):
    """The showing radio of this name once it is in every one of the states."""
    def look():
        radio = velto_driver.find(window, "radio button", name)
        return radio if radio is not None and all(has(radio, state) for state in states) else None
    return velto_driver._wait_until(look, f"radio button '{name}' ({', '.join(states)})", window, timeout)


def open_attached_videos(window):
    choose_in_profile_menu(window, "Velto One Settings")
    wait_for(window, "label", "Settings")
    # The card remembers that it was left open.
    if velto_driver.find(window, "radio button", "Original") is not None:
        return
    # The page lays out its cards after it shows; a press on a fold still being built can be
    # lost, so unfold until the card's rows show.
    for _ in range(3):
        press(pressable(window, "Attached videos"))
        try:
            wait_for(window, "radio button", "Original", timeout=5)
            return
        except ControlNotFound:
            continue
    wait_for(window, "radio button", "Original")


class SettingsPageTest(UiTestCase):
    time_limit = 200

    def test_a_size_chosen_from_the_keyboard_keeps_the_focus_and_is_kept(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, app, anna = self.member_at_home(service, "anna")

        open_attached_videos(anna)
        # The focus goes to the chosen size, as a screen reader puts it there.
        wait_for_radio(anna, "Data saver", "STATE_CHECKED").queryComponent().grabFocus()
        wait_for_radio(anna, "Data saver", "STATE_FOCUSED")
        key("Down")
        key("space")
        wait_for_radio(anna, "Smaller", "STATE_CHECKED", "STATE_FOCUSED")

        go_back(anna)
        open_attached_videos(anna)
        wait_for_radio(anna, "Smaller", "STATE_CHECKED")

        # The Profile card is named by the member's name and its line.
        def profile_card():
            for node, _ in velto_driver._walk(anna):
                if velto_driver._role(node) == "push button" and velto_driver._name(node).endswith(
                        "Profile, privacy and login") and velto_driver._showing(node):
                    return node
            return None
        press(velto_driver._wait_until(profile_card, "the Profile card", anna, 20))
        wait_for(anna, "push button", "Change picture")


if __name__ == "__main__":
    unittest.main()
