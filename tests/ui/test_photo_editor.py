"""The photo editor in the real program. Anna sends Ben a picture, opens it in the viewer from her
chat and presses "Edit"; she draws a red line across it, presses Done and picks "Send in this
chat", and Ben's window shows the edited picture with the line. On her own profile "Choose a
photo" picks a generated picture through the computer's file dialog and opens the profile
editor, whose crop stands on the square ratio; Done makes it her profile picture, and the test
service keeps a square JPEG."""

import ctypes
import ctypes.util
import os
import struct
import subprocess
import tempfile
import unittest
import urllib.request

from test_chat_send import png
from velto_driver import (ControlNotFound, DEFAULT_WAIT, _accessibility, bring_to_front, choose_file, choose_in_profile_menu, click, drag_through, _name, open_chat, press, pressable, _pump, _role, screenshot, _showing,
                          start_keyring, tree, UiTestCase, wait_for, wait_for_alert, wait_named, wait_until, _wait_until,
                          _walk)

ROW = "list item"
PHOTO_COLOUR = (30, 140, 120)



def rows_from(window, prefix):
    """The showing rows of the open chat whose name starts with the prefix, top to bottom."""
    _pump()
    window.clear_cache()
    return [node for node, _ in _walk(window) if _role(node) == ROW and _name(node).startswith(prefix) and _showing(node)]


def wait_for_rows(window, prefix, count, timeout=60):
    """The showing rows starting with the prefix, once there are `count` of them."""
    def look():
        found = rows_from(window, prefix)
        return found if len(found) >= count else None
    return _wait_until(look, f"{count} rows starting {prefix!r}", window, timeout)


def photos_in(words):
    """The photos a row's words name: "Photo, …", or for an album "Album of 2: Photo, Photo, …"."""
    words = words.split(", ")
    if words[0].startswith("Album of "):
        return int(words[0].split(":")[0][len("Album of "):])
    return 1 if words[0] == "Photo" else 0


def box_of(control):
    pyatspi = _accessibility()
    return control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def tap(x_at, y_at):
    """A real mouse click at a point of the screen."""
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    xtest = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    try:
        xtest.XTestFakeMotionEvent(display, -1, int(x_at), int(y_at), 0)
        for down in (True, False):
            xtest.XTestFakeButtonEvent(display, 1, down, 0)
        x.XSync(display, False)
    finally:
        x.XCloseDisplay(display)


def drag(control, start, end, steps=12):
    """A real mouse drag over the control, from one screen point to another."""
    drag_through(control, [[start[i] + (end[i] - start[i]) * step / steps for i in (0, 1)] for step in range(steps + 1)])


def red_pixels(box):
    """How many pixels of the screen within the box are the pen's red, however scaled and encoded."""
    shot = subprocess.run(["import", "-window", "root", "-crop", f"{box.width}x{box.height}+{box.x}+{box.y}", "+repage",
                           "-depth", "8", "rgb:-"], capture_output=True, timeout=30, check=True).stdout
    count = 0
    for at in range(0, len(shot) - 2, 3):
        r, g, b = shot[at], shot[at + 1], shot[at + 2]
        if r > 180 and g < 120 and b < 110 and r - g > 90:
            count += 1
    return count


def jpeg_frame(data):
    """(width, height, [sampling byte of each component]) of a baseline or progressive JPEG."""
    if data[:2] != b"\xff\xd8":
        return None
    at = 2
    while at + 4 <= len(data):
        if data[at] != 0xFF:
            return None
        marker = data[at + 1]
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            height, width, count = struct.unpack(">HHB", data[at + 5:at + 10])
            sampling = [data[at + 10 + 3 * i + 1] for i in range(count)]
            return width, height, sampling
        at += 2 + length
    return None


class PhotoEditorTest(UiTestCase):
    time_limit = 290

    def test_a_picture_edited_from_the_viewer_reaches_the_friend_with_its_line(self):
        folder = tempfile.TemporaryDirectory(prefix="velto-photo-")
        self.addCleanup(folder.cleanup)
        picture = os.path.join(folder.name, "harbour.png")
        with open(picture, "wb") as out:
            out.write(png(640, 480, PHOTO_COLOUR))

        service = self.start_service()
        anna_member, ben_member, anna_app, anna, ben_app, ben = self.friends_at_chats(service)

        # Anna sends the picture, as the attach flow does.
        bring_to_front(anna_app)
        open_chat(anna, ben_member.pin)
        press(wait_for(anna, "push button", "Actions"))
        click(wait_for(anna, "check box", "Attach file"))
        click(pressable(anna, "Any file"))
        choose_file(anna_app, picture, "Attach")
        wait_for(anna, "label", "Attach this photo?")
        press(wait_for(anna, "push button", "Attach"))
        press(wait_for(anna, "push button", "Send"))
        wait_for_rows(anna, "You: Photo", 1)

        # A tap on her picture, at the right of its line, opens the viewer once the picture shows
        # (the line's own press opens its menu); the viewer's Edit opens the editor on it. A tap
        # before the picture shows opens nothing, so she taps again.
        def viewer():
            line = box_of(rows_from(anna, "You: Photo")[-1])
            tap(line.x + line.width - 100, line.y + line.height // 2)
            try:
                return wait_for(anna, "push button", "Edit", timeout=5)
            except ControlNotFound:
                return None
        press(wait_until(viewer, "the viewer of Anna's picture", timeout=DEFAULT_WAIT))
        press(wait_for(anna, "push button", "Paint"))
        canvas = wait_named(anna, lambda role, name: name == "Photo being edited", "the editor's photo")
        area = box_of(canvas)
        middle_y = area.y + area.height / 2
        for offset in (-6, 0, 6):
            before = red_pixels(area)
            drag(canvas, (area.x + area.width * 0.25, middle_y + offset), (area.x + area.width * 0.75, middle_y + offset))
            wait_until(lambda: red_pixels(area) > before, "the stroke drawn on the photo")
        # The paint sub-editor's Done, then the editor's own.
        press(wait_for(anna, "push button", "Done"))
        wait_for(anna, "push button", "Paint")
        press(wait_for(anna, "push button", "Done"))
        wait_for(anna, "label", "Edited picture", timeout=60)
        press(pressable(anna, "Send in this chat"))
        wait_for_alert(anna, "Edited picture sent.", timeout=60)

        # Ben's chat with Anna shows both pictures (one after the other, or as an album of two)
        # with the red line in them.
        bring_to_front(ben_app)
        open_chat(ben, anna_member.pin)
        mine = f"{anna_member.pin}: "

        def both():
            found = rows_from(ben, mine)
            return found if sum(photos_in(_name(row)[len(mine):]) for row in found) >= 2 else None
        _wait_until(both, "both of Anna's pictures", ben, 60)
        bring_to_front(ben_app)

        # The pictures download and draw, and then the line shows in them.
        def red():
            found = sum(red_pixels(box_of(row)) for row in rows_from(ben, mine) if photos_in(_name(row)[len(mine):]))
            return found if found > 150 else None
        try:
            wait_until(red, "the red line drawn", timeout=DEFAULT_WAIT)
        except AssertionError:
            shot = screenshot(ben, "edited picture")
            self.fail(f"no red line in Ben's pictures (screenshot {shot}):\n{tree(ben)}")

    def test_choose_a_photo_makes_a_square_profile_picture_through_the_profile_editor(self):
        folder = tempfile.TemporaryDirectory(prefix="velto-profile-photo-")
        self.addCleanup(folder.cleanup)
        picture = os.path.join(folder.name, "portrait.png")
        with open(picture, "wb") as out:
            out.write(png(640, 400, PHOTO_COLOUR))

        service = self.start_service()
        start_keyring(self)
        anna_member, app, window = self.member_at_home(service, "anna")

        choose_in_profile_menu(window, "Velto One Settings")
        press(wait_named(window, lambda role, name: role == "push button" and name.endswith("Profile, privacy and login"),
                         "the profile card"))
        press(wait_for(window, "push button", "Change picture"))
        press(pressable(window, "Choose a photo"))
        choose_file(app, picture, "Choose")

        # The profile editor: crop and rotate, then tune, and no paint; its crop opens square.
        crop = wait_for(window, "push button", "Crop/ Rotate", timeout=60)
        wait_for(window, "push button", "Tune")
        self.assertFalse([node for node, _ in _walk(window) if _name(node) == "Paint" and _showing(node)],
                         "the profile editor offers no paint")
        press(crop)
        wait_named(window, lambda role, name: name == "1*1", "the square ratio")
        # The crop's Done, then the editor's own.
        press(wait_for(window, "push button", "Done"))
        wait_for(window, "push button", "Tune")
        press(wait_for(window, "push button", "Done"))
        wait_for_alert(window, "Picture saved", timeout=60)

        asking = urllib.request.Request(f"{service.url}/api/users/{anna_member.user_id}/picture",
                                        headers={"Authorization": f"Bearer {anna_member.token}"})
        with urllib.request.urlopen(asking, timeout=10) as answer:
            stored = answer.read()
        frame = jpeg_frame(stored)
        self.assertIsNotNone(frame, "the stored picture is a JPEG")
        width, height, sampling = frame
        self.assertEqual((width, height), (400, 400), "the centred square of the 640 × 400 picture")
        self.assertEqual(sampling, [0x11, 0x11, 0x11], "no chroma subsampling")


if __name__ == "__main__":
    unittest.main()
