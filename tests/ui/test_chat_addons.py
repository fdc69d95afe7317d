"""Real program windows on one local test service, with the chat add-ons. Two friends: Anna sends
Ben a link to a page served on this machine, and Ben's bubble shows its preview card; then Anna
sends Ben a snapshot of their chat from the chat menu, and Ben opens it read-only. Alone: Anna
records a voice note in Yourself (from a private sound server that speaks), it shows as a
recording card, and the card's Edit opens the sound editor, where twice the speed, undone and
done again, sends a voice note half as long. With Ben and Cleo on devices without a window:
"Mark as seen" on Ben's line tells Ben, "Send a copy of this chat" of Cleo's chat for the last
7 days sends Ben a snapshot, and on Ben's member page the notifications card's "1 hour" mutes
his chat and keeps the focus while his next line arrives."""

import ctypes
import ctypes.util
import http.server
import os
import shutil
import subprocess
import tempfile
import threading
import unittest

from velto_driver import (ControlNotFound, DEFAULT_WAIT, _accessibility, bring_to_front, find, call_service, click, go_back, log_in_at_chats, _name,
                          once_enabled, open_chat, open_chat_row, press, pressable, _pump, register_member, _safe,
                          set_environment, _showing, start_keyring, type, UiTestCase, wait_for, wait_for_starting,
                          wait_until, _wait_until, _walk)

ROW = "list item"
END_KEY = 115  # the X key code of End
SPACE_KEY = 65  # the X key code of the space bar


def focus(control):
    """Gives the control the keyboard focus, once it says it has it."""
    control.queryComponent().grabFocus()
    wait_until(lambda: has_focus(control), f"'{_name(control)}' took no keyboard focus")


def has_focus(control):
    pyatspi = _accessibility()
    return _safe(lambda: control.getState().contains(pyatspi.STATE_FOCUSED), False)


def press_key(code):
    """One key where the focus is; the caller waits for what it does."""
    pyatspi = _accessibility()
    pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_PRESSRELEASE)

PAGE = b"""<!doctype html><html><head>
<meta property="og:title" content="Harbour festival returns this weekend">
<meta property="og:description" content="Boats, bands on the pier and stalls along the quay.">
<meta property="og:site_name" content="Harbour News">
<title>Harbour News</title></head><body>The festival.</body></html>"""


class PageServer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):  # noqa: N802 - the handler's own name
        if self.path != "/festival":
            self.send_error(404)
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(PAGE)))
        self.end_headers()
        self.wfile.write(PAGE)

    def log_message(self, *args):
        pass


def wait_for_containing(root, part, timeout):
    """The first showing control whose accessible name holds `part`."""
    def look():
        _pump()
        root.clear_cache()
        for node, _ in _walk(root):
            if part in _name(node) and _showing(node):
                return node
        return None
    return _wait_until(look, f"control holding '{part}'", root, timeout)


def sound_lengths(folder):
    """The length in seconds of each sound in `folder` that ffprobe reads, oldest file first."""
    lengths = []
    paths = [os.path.join(folder, name) for name in os.listdir(folder)] if os.path.isdir(folder) else []
    for path in sorted(paths, key=os.path.getmtime):
        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path],
                               capture_output=True, text=True)
        if probe.returncode == 0 and probe.stdout.strip():
            lengths.append(float(probe.stdout.strip()))
    return lengths


def tap_bubble_of(row, button=1):
    """A real tap (or, with button 3, a secondary touch) on a friend's bubble: near the row's
    left end, where their bubbles sit (the middle of a wide row is empty space)."""
    pyatspi = _accessibility()
    box = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    xtest = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    try:
        xtest.XTestFakeMotionEvent(display, -1, box.x + min(100, box.width // 2), box.y + box.height // 2, 0)
        for down in (True, False):
            xtest.XTestFakeButtonEvent(display, button, down, 0)
        x.XSync(display, False)
    finally:
        x.XCloseDisplay(display)


def start_speaking_microphone(test, sentence):
    """A private PulseAudio daemon whose default source speaks `sentence` over and over (as
    tests/support/private_pulseaudio.sh makes one); programs started afterwards hear it."""
    if not (shutil.which("pulseaudio") and shutil.which("espeak-ng") and shutil.which("pactl")):
        test.skipTest("needs pulseaudio, pactl and espeak-ng")
    folder = tempfile.mkdtemp(prefix="velto-pulse-")
    test.addCleanup(shutil.rmtree, folder, True)
    run = os.path.join(folder, "run")
    os.makedirs(run, mode=0o700)
    env = dict(os.environ, HOME=folder, XDG_RUNTIME_DIR=run, PULSE_SERVER=f"unix:{run}/native")
    said, speech, fifo = (os.path.join(folder, name) for name in ("said.wav", "speech.wav", "speech.fifo"))
    subprocess.run(["espeak-ng", "-v", "en-us", "-w", said, sentence], check=True, env=env)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", said, "-af", "apad=pad_dur=1", "-ar", "48000", "-ac", "1",
                    speech], check=True, env=env)
    daemon = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
         f"--log-target=file:{folder}/pulse.log",
         "-L", f"module-native-protocol-unix socket={run}/native auth-anonymous=1",
         "-L", f"module-pipe-source source_name=speech file={fifo} format=s16le rate=48000 channels=1",
         "-L", "module-null-sink"], env=env)
    test.addCleanup(daemon.wait)
    test.addCleanup(daemon.terminate)
    wait_until(lambda: subprocess.run(["pactl", "info"], env=env, capture_output=True).returncode == 0,
               "the private sound server did not start", 60)
    subprocess.run(["pactl", "set-default-source", "speech"], env=env, check=True)
    with open(os.devnull, "rb") as nothing:
        feeder = subprocess.Popen(f'ffmpeg -loglevel error -re -stream_loop -1 -i "{speech}" -f s16le -ar 48000 -ac 1 - > "{fifo}"',
                                  shell=True, stdin=nothing, env=env)
    test.addCleanup(feeder.wait)
    test.addCleanup(feeder.terminate)
    set_environment(test, "PULSE_SERVER", env["PULSE_SERVER"])


class ChatAddOnsTest(UiTestCase):
    time_limit = 290

    def test_a_link_shows_its_card_and_a_snapshot_opens_read_only(self):
        pages = http.server.ThreadingHTTPServer(("127.0.0.1", 0), PageServer)
        threading.Thread(target=pages.serve_forever, daemon=True).start()
        self.addCleanup(pages.server_close)
        self.addCleanup(pages.shutdown)
        port = pages.server_address[1]
        # The programs may fetch links from this one loopback port, and from no other.
        set_environment(self, "VELTO_LINKS_LOOPBACK_PORT", str(port))

        service = self.start_service()
        anna_member, ben_member, anna_app, anna, ben_app, ben = self.friends_at_chats(service)

        # Anna sends the link; Ben's bubble of it shows the page's card.
        bring_to_front(anna_app)
        box = open_chat(anna, ben_member.pin)
        link = f"http://127.0.0.1:{port}/festival"
        type(box, f"Look: {link}")
        press(wait_for_starting(anna, "Send.", "push button"))
        wait_for_starting(anna, f"You: Look: {link}")

        bring_to_front(ben_app)
        open_chat(ben, anna_member.pin)
        wait_for_starting(ben, f"{anna_member.pin}: Look: {link}", ROW, timeout=40)
        title = wait_for(ben, "label", "Link title", timeout=40)
        # A title too long for its lines is cut; its whole words are its description.
        self.assertEqual(_safe(lambda: title.description, ""), "Harbour festival returns this weekend")

        # Anna sends a snapshot of the whole chat to Ben from the chat menu.
        bring_to_front(anna_app)
        press(wait_for(anna, "push button", "More"))
        click(pressable(anna, "Share this conversation…"))
        click(wait_for_starting(anna, "Send to "))
        click(pressable(anna, "All of it"))
        wait_for_starting(anna, "You: File · ", ROW, timeout=40)

        # Ben taps the file in his chat and reads the conversation in its read-only page.
        bring_to_front(ben_app)
        snapshot = wait_for_starting(ben, f"{anna_member.pin}: File · ", ROW, timeout=40)
        self.assertIn(".veltochat", _name(snapshot))
        tap_bubble_of(snapshot)
        wait_for_containing(ben, "Shared conversation", timeout=30)
        wait_for_containing(ben, "Look: ", timeout=15)
        self.assertIsNone(self.find_message_box(ben))

    def test_an_own_voice_note_is_a_recording_card_whose_edit_at_twice_the_speed_sends_one_half_as_long(self):
        start_speaking_microphone(self, "the weather today is cold and windy")
        service = self.start_service()
        start_keyring(self)
        anna_member = register_member(service, "anna")
        anna_app = self.start_app(service)
        anna = log_in_at_chats(anna_app, anna_member)
        bring_to_front(anna_app)
        click(wait_for_starting(anna, "Yourself", ROW))
        click(wait_for_starting(anna, "To Your Other Devices"))
        # The page is built once its composer shows.
        wait_for_starting(anna, "Message", "text")
        press(wait_for(anna, "push button", "Actions"))
        click(wait_for(anna, "check box", "Voice note"))
        # A few seconds of the spoken sentence (the clock reads "Recording, 0:07").
        clock = wait_for_starting(anna, "Recording, ", timeout=40)

        def seconds_recorded():
            minutes, _, seconds = _name(clock).removeprefix("Recording, ").partition(":")
            return int(minutes or 0) * 60 + int(seconds or 0) if seconds.isdigit() else 0
        _wait_until(lambda: True if seconds_recorded() >= 3 else None, "three seconds recorded", anna, 60)
        press(wait_for(anna, "push button", "Send it, or attach it to your message"))

        # The sent note is a recording card; its Edit opens the sound editor on it.
        press(wait_for(anna, "push button", "Edit", timeout=60))
        wait_for(anna, "push button", "Done", timeout=60)
        wait_for_containing(anna, "Edit sound", timeout=30)

        # Twice the speed on the whole sound, undone and done again; Done sends the result.
        press(wait_for(anna, "push button", "Effects"))
        press(wait_for(anna, "push button", "Speed"))
        speed = wait_for(anna, "slider", "Play the whole sound at, the pitch kept")
        focus(speed)
        press_key(END_KEY)
        value = speed.queryValue()
        wait_until(lambda: (speed.clear_cache(), value.currentValue == value.maximumValue)[1], "the speed slider at its end")
        press(wait_for(anna, "push button", "Apply"))
        press(once_enabled(anna, "push button", "Undo", timeout=120))
        press(once_enabled(anna, "push button", "Redo", timeout=60))
        once_enabled(anna, "push button", "Undo", timeout=60)
        press(once_enabled(anna, "push button", "Done", timeout=60))

        # The new voice note lasts half as long as the one it was made from.
        media = os.path.join(anna_app.home, "support", "chat_media")
        lengths = _wait_until(lambda: (lambda found: found if len(found) >= 2 else None)(sound_lengths(media)),
                              "the edited voice note stored", anna, 60)
        self.assertAlmostEqual(lengths[1], lengths[0] / 2, delta=0.2)

    def friend_on_a_device(self, service, member, handle):
        """A friend of `member` on a device without a window, its chat started: the device.
        It asks by the member's pin, and the member accepts on another device of theirs."""
        device = self.start_client_driver(service)
        device.start()
        user = device.sign_up(handle)["userId"]
        device.friend_send_pin(member.pin)
        for request in call_service(service, "/api/friendrequests", token=member.token)["incoming"]:
            if request["userId"] == user:
                call_service(service, f"/api/friendrequests/{request['id']}/accept", {}, token=member.token)
        device.chat_start()
        return device

    def line_menu(self, window, row, action):
        """The menu of the chat's row that starts so, by a secondary touch on it, and one of its
        actions."""
        # A chat still laying out its lines can move the bubble from under the touch: the member
        # touches it again.
        def menu_action():
            tap_bubble_of(wait_for_starting(window, row, ROW), button=3)
            try:
                return wait_for(window, "push button", action, timeout=15)
            except ControlNotFound:
                return None
        press(wait_until(menu_action, f"'{action}' in the menu of the line '{row}…'"))

    def test_message_actions_and_the_notifications_card_reach_ben(self):
        start_keyring(self)
        service = self.start_service()
        anna_member = register_member(service, "anna")
        ben = self.friend_on_a_device(service, anna_member, "ben")
        cleo = self.friend_on_a_device(service, anna_member, "cleo")
        anna_key = f"u{anna_member.user_id}"
        anna_app = self.start_app(service)
        anna = log_in_at_chats(anna_app, anna_member)
        bring_to_front(anna_app)

        # "Mark as seen" on Ben's line: his device reads it as seen.
        ben.chat_send(anna_member.user_id, "Lake at noon?")
        open_chat_row(anna, "Ben, Lake at noon?")
        self.line_menu(anna, "Ben: Lake at noon?", "Mark as seen")

        def ben_line_seen():
            lines = ben.run("chat_lines", {"key": anna_key}, "chat_lines")["lines"]
            return any(line["fromMe"] and line["text"] == "Lake at noon?" and line["read"] for line in lines)
        wait_until(ben_line_seen, "Ben's line read as seen", 60)

        # From Cleo's chat, a copy of the last 7 days goes to Ben, who receives the snapshot.
        cleo.chat_send(anna_member.user_id, "Picnic on Sunday")
        go_back(anna)
        open_chat_row(anna, "Cleo, Picnic on Sunday")
        self.line_menu(anna, "Cleo: Picnic on Sunday", "Send a copy of this chat")
        click(pressable(anna, "Whole chat"))
        click(pressable(anna, "The last 7 days"))
        click(wait_for(anna, "check box", "Ben"))  # one viewer: the tap picks him

        def ben_has_snapshot():
            lines = ben.run("chat_holds", {"key": anna_key, "from": anna_member.user_id}, "chat_holds")["lines"]
            return any(line.get("attachment", {}).get("name", "").endswith(".veltochat") for line in lines)
        wait_until(ben_has_snapshot, "the snapshot at Ben's device", 60)

        # Ben's member page, from his chat's title: "1 hour" mutes the chat, and his next line
        # arrives while the focus stays on that chip.
        go_back(anna)
        open_chat_row(anna, "Ben, ")

        # A click on the title while the new chat still lays itself out can land beside it: the
        # member clicks again while the title still shows.
        def member_page():
            title = find(anna, "label", "Ben")
            if title is not None:
                click(title)
            try:
                return wait_for_starting(anna, "Notifications", timeout=5)
            except ControlNotFound:
                return None
        press(wait_until(member_page, "Ben's page from his chat's title", timeout=DEFAULT_WAIT))
        hour = wait_for(anna, "filler", "1 hour")
        focus(hour)
        press_key(SPACE_KEY)
        wait_for_containing(anna, "Muted until ", timeout=30)
        hour = wait_for(anna, "filler", "1 hour")
        self.assertTrue(has_focus(hour), "the chip keeps the focus")
        ben.chat_send(anna_member.user_id, "Still on for noon")
        # The line reaches Ben's chat page, under the member page; the chip keeps the focus.
        def arrived():
            _pump()
            anna.clear_cache()
            return True if any("Still on for noon" in _name(node) for node, _ in _walk(anna)) else None
        _wait_until(arrived, "Ben's next line in his chat", anna, 30)
        self.assertTrue(has_focus(wait_for(anna, "filler", "1 hour")), "the chip keeps the focus")

    def find_message_box(self, window):
        """The snapshot page is read-only: no composer shows on it."""
        _pump()
        window.clear_cache()
        for node, _ in _walk(window):
            if _name(node) == "Message" and _showing(node):
                return node
        return None


if __name__ == "__main__":
    unittest.main()
