"""A video call between two real program windows, each with a test camera of its own colour,
kept on this machine and each hearing a spoken sentence through a private sound server as its
microphone. Anna places a "Velto video call" from her chat with Ben; he accepts; each call page
shows the other's moving picture, and Anna's round self view her own. Anna has a second camera:
the call's camera switch ("Flip", among the controls shown over the picture) sends its picture
instead, and Ben's page and her self view show it."""

import subprocess
import time
import unittest

from private_sound import start_private_sound
from test_call import CALL_PAGE, counts_on
from velto_driver import (UiTestCase, _accessibility, _name, _pump, _role, _showing, _walk, bring_to_front, greet,
                          log_in_at_chats, make_friends, open_chat_row, press, pressable, register_member,
                          set_environment, start_keyring, wait_for, wait_for_starting, wait_until)


def ball(background):
    """A test camera: a moving ball on a background of this colour (0xAARRGGBB)."""
    return f"videotestsrc is-live=true pattern=ball background-color={background:#010x}"


GREEN, BLUE, RED = 0xFF00C000, 0xFF0000C0, 0xFFC00000


def grab(page):
    """The page as the display shows it: (width, height, RGB bytes)."""
    pyatspi = _accessibility()
    box = page.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    shown = subprocess.run(["import", "-window", "root", "-crop", f"{box.width}x{box.height}+{box.x}+{box.y}",
                            "+repage", "-depth", "8", "ppm:-"], capture_output=True, timeout=30, check=True).stdout
    # P6, width, height, 255, then the pixels.
    fields, at = [], 0
    while len(fields) < 4:
        while shown[at:at + 1].isspace():
            at += 1
        end = at
        while not shown[end:end + 1].isspace():
            end += 1
        fields.append(shown[at:end])
        at = end
    return int(fields[1]), int(fields[2]), shown[at + 1:]


def share_of(pixels, colour):
    """The share of the pixels near the colour's hue: its one strong channel, the others low."""
    wanted = [(colour >> shift) & 0xFF > 0 for shift in (16, 8, 0)]
    near = 0
    for at in range(0, len(pixels) - 2, 3 * 7):  # every seventh pixel is plenty
        if all((pixels[at + channel] > 120) == strong and (strong or pixels[at + channel] < 90)
               for channel, strong in enumerate(wanted)):
            near += 1
    return near / max(1, len(pixels) // (3 * 7))


def changed_share(first, second):
    """The share of pixels that differ clearly between two grabs of one page."""
    changed = sum(1 for at in range(0, min(len(first), len(second)) - 2, 3 * 7)
                  if max(abs(first[at + c] - second[at + c]) for c in range(3)) > 60)
    return changed / max(1, len(first) // (3 * 7))


def shows_picture(app, page, colour, timeout=60):
    """The page shows a moving picture mostly of this colour: the other side's camera. Each look
    grabs the page once and compares it with the look before, between which the ball moved on."""
    last, seen = [], []

    def moving_picture():
        bring_to_front(app)
        _, _, picture = grab(page)
        previous, last[:] = (last or [None])[0], [picture]
        if previous is None:
            return False
        share, moved = share_of(picture, colour), changed_share(previous, picture)
        seen.append((round(share, 3), round(moved, 4)))
        return share > 0.25 and moved > 0.001
    try:
        wait_until(moving_picture, f"a moving picture of colour {colour:#x}", timeout)
    except AssertionError as error:
        raise AssertionError(f"{error}: (share, moved) read {seen[-5:]}") from None


def self_view(page):
    """The round view of the member's own camera on the call page."""
    _pump()
    page.clear_cache()
    return next((node for node, _ in _walk(page) if _name(node) == "Your camera" and _showing(node)), None)


def self_view_shows(app, page, colour, without=None):
    """The self view shows mostly this colour (and next to none of `without`)."""
    bring_to_front(app)
    view = self_view(page)
    if view is None:
        return False
    _, _, shown = grab(view)
    return share_of(shown, colour) > 0.25 and (without is None or share_of(shown, without) < 0.05)


def video_call(test, anna_app, anna, ben_app, ben, ben_member):
    """Anna places a video call to Ben from their chat and Ben accepts; both call pages."""
    bring_to_front(anna_app)
    open_chat_row(anna, ben_member.pin)
    press(wait_for(anna, "push button", "More"))
    press(pressable(anna, "Velto video call"))
    press(wait_for_starting(anna, "Velto video call ", "push button"))
    bring_to_front(ben_app)
    press(wait_for(ben, "push button", "Accept", timeout=60))
    ben_page = wait_for(ben, "filler", CALL_PAGE)
    counts_on(ben_page, 60)
    anna_page = wait_for(anna, "filler", CALL_PAGE)
    counts_on(anna_page, 60)
    return anna_page, ben_page


def _controls_on(page, name):
    """The page's push buttons of this name, shown or tucked away (other forms of the page have
    their own)."""
    _pump()
    page.clear_cache()
    return [node for node, _ in _walk(page) if _role(node) == "push button" and _name(node) == name]


def call_control(page, name, timeout=60):
    """Presses one of the call page's controls, which hide over a video picture: "Show call
    controls" brings them out when they are tucked, again when they tucked themselves away
    before the press, as a member taps again. The controls and the handle are found once and
    then only asked whether they show, since a loaded machine answers a search of the page too
    slowly for the five seconds the controls stay out."""
    deadline = time.monotonic() + timeout
    controls = handles = []

    def shown(nodes):
        return next((node for node in nodes if _showing(node)), None)
    while True:
        if not controls or not all(_name(node) for node in controls):
            controls = _controls_on(page, name)
        if not handles or not all(_name(node) for node in handles):
            handles = _controls_on(page, "Show call controls") + _controls_on(page, "Hide call controls")
        control = shown(controls)
        if control is not None:
            press(control)
            return
        handle = shown(handles)
        if handle is not None and _name(handle) == "Show call controls":
            press(handle)
        try:
            wait_until(lambda: shown(controls), f"the call's '{name}' out", timeout=3)
        except AssertionError:
            pass  # tucked again before it was seen: the next turn taps again
        if time.monotonic() > deadline:
            raise AssertionError(f"the call's '{name}' never showed to be pressed within {timeout} s")


def friends(test, service):
    anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
    make_friends(service, anna_member, ben_member)
    greet(service, ben_member, anna_member)
    greet(service, anna_member, ben_member)
    return anna_member, ben_member


class VideoCallCase(UiTestCase):
    """Video calls between two program windows on the loopback call service, with the private
    sound server's speaking microphone."""
    time_limit = 290

    def setUp(self):
        super().setUp()
        set_environment(self, "VELTO_CALLS_LOOPBACK", "1")

    def video_callers(self, ben_camera, anna_camera, anna_second_camera=None):
        """Anna and Ben, friends who have greeted each other, each on a window of the program at
        their chats, with these test camera pipelines (None: that computer has no camera):
        (Anna, Ben, her program, her window, his program, his window)."""
        service = self.start_service()
        start_keyring(self)
        start_private_sound(self, "The lake is calm at noon.")
        anna_member, ben_member = friends(self, service)
        apps = []
        for cameras in ((ben_camera, None), (anna_camera, anna_second_camera)):
            for setting, pipeline in zip(("VELTO_CAMERA_PIPELINE", "VELTO_CAMERA_PIPELINE_2"), cameras):
                if pipeline:
                    set_environment(self, setting, pipeline)
            apps.append(self.start_app(service))
        ben_app, anna_app = apps
        ben = log_in_at_chats(ben_app, ben_member)
        anna = log_in_at_chats(anna_app, anna_member)
        return anna_member, ben_member, anna_app, anna, ben_app, ben


class VideoCallTest(VideoCallCase):
    def test_both_pages_show_the_other_s_moving_picture_and_flip_sends_the_second_camera(self):
        red = f"videotestsrc is-live=true pattern=solid-color foreground-color={RED:#010x}"
        anna_member, ben_member, anna_app, anna, ben_app, ben = self.video_callers(ball(BLUE), ball(GREEN), red)

        anna_page, ben_page = video_call(self, anna_app, anna, ben_app, ben, ben_member)
        shows_picture(ben_app, ben_page, GREEN)
        shows_picture(anna_app, anna_page, BLUE)
        wait_until(lambda: self_view_shows(anna_app, anna_page, GREEN), "Anna's self view showing her green camera", 60)

        # Flip moves Anna's sent picture to her second camera; Ben's page and her self view show it.
        bring_to_front(anna_app)
        call_control(anna_page, "Switch camera")
        def second_camera_shown():
            bring_to_front(ben_app)
            _, _, shown = grab(ben_page)
            return share_of(shown, RED) > 0.25 and share_of(shown, GREEN) < 0.05
        wait_until(second_camera_shown, "Ben's page showing Anna's second camera, red with no green", 60)
        wait_until(lambda: self_view_shows(anna_app, anna_page, RED, without=GREEN),
                   "Anna's self view showing her second camera, red with no green", 60)
        bring_to_front(anna_app)
        call_control(anna_page, "Hang up")


if __name__ == "__main__":
    unittest.main()
