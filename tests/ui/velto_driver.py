"""Drives the real Velto One program from outside, through the accessibility bus, the way a
screen reader does: find a control by its role and accessible name, type into it, press it, and
read the texts that show.

CTest runs each test file under `tests/support/virtual_display.sh` and `dbus-run-session`, so every
file has a display and a session bus of its own. A test starts the local test service and one or
more instances of the program (each with its own VELTO_HOME) and drives them:

    class SignUpTest(UiTestCase):
        def test_welcome_offers_log_in(self):
            window = self.start_app(self.start_service()).window()
            press(wait_for(window, "push button", "Log in"))
            type(wait_for(window, "text", "Login number"), "42")

Roles are AT-SPI role names ("push button", "text", "label", "frame"). A wait that runs out
raises ControlNotFound with the window's accessible tree and a screenshot of it, and a press the
program does not answer raises PressNotAnswered. Everything a test starts is stopped when it
ends, also when it fails or the runner dies.
"""

import atexit
import collections
import ctypes
import ctypes.util
import json
import os
import queue
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
import urllib.request
import uuid

BUILD_DIR = os.environ.get("VELTO_BUILD_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build")
PROGRAM = os.path.join(BUILD_DIR, "velto_rorid_zavevid")
SERVICE = os.path.join(BUILD_DIR, "tests", "support", "velto_test_service")
# The headless client driver: one more device, without a window, on the same service.
CLIENT_DRIVER = os.path.join(BUILD_DIR, "tests", "support", "velto_client_driver")
# A small Qt window, for the driver's own checks.
FIXTURE = os.path.join(BUILD_DIR, "tests", "ui", "velto_driver_fixture")
FAILURES_DIR = os.path.join(BUILD_DIR, "ui-failures")

WINDOW_TITLE = "Velto One"
# What shows once the program has opened its root screen: the account gate's welcome page.
ROOT_SCREEN_MARKS = [("push button", "Log in")]

# Generous: a wait ends as soon as its control shows, and a loaded two-core machine takes many
# times longer than a quiet one to build a page and answer the bus.
DEFAULT_WAIT = 60.0  # seconds for a control to show
START_WAIT = 90.0  # seconds for a program to start and show its window
ALERT_DEPTH = 6  # how deep under a window the banners stand
STOP_WAIT = 5.0  # seconds a program gets to end after SIGTERM


class ControlNotFound(AssertionError):
    """A control did not show in time. The message holds the window's accessible tree."""

    def __init__(self, message, screenshot=None):
        super().__init__(message)
        self.screenshot = screenshot


class TimeLimitExceeded(AssertionError):
    pass


# --- processes -----------------------------------------------------------------------------

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL("libc.so.6", use_errno=True)


def _die_with_parent():
    # Runs in the child before exec: the kernel ends it when this Python process goes, so a
    # killed test run leaves no program behind.
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def _stop(process, wait=STOP_WAIT):
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(wait)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


_bus_launcher = None


def _accessibility():
    """The pyatspi module, once the accessibility bus of this session runs."""
    global _bus_launcher
    if _bus_launcher is None:
        _bus_launcher = subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
        atexit.register(_stop, _bus_launcher)
        _wait_for_bus_name("org.a11y.Bus")
    import pyatspi  # after the bus runs: importing it connects to the bus
    return pyatspi


def _wait_for_bus_name(name, timeout=10.0):
    from gi.repository import Gio, GLib
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    deadline = time.monotonic() + timeout
    while True:
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "NameHasOwner", GLib.Variant("(s)", (name,)), None,
                              Gio.DBusCallFlags.NONE, -1, None)
        if reply.unpack()[0]:
            return
        if time.monotonic() > deadline:
            raise RuntimeError(f"{name} did not come up on the session bus within {timeout} s")
        time.sleep(0.05)


class TestService:
    """The local test service on a free port of 127.0.0.1, its data in memory."""

    def __init__(self):
        self.process = subprocess.Popen([SERVICE, "--port", "0"], stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True,
                                        preexec_fn=_die_with_parent)
        # The first line it prints is its base address.
        self.url = self.process.stdout.readline().strip()
        if not self.url.startswith("http://"):
            _stop(self.process)
            raise RuntimeError(f"the test service did not say its address (said {self.url!r})")

    def stop(self):
        _stop(self.process)


class ClientDriver:
    """A device without a window (the client driver program) on the service: the other side of
    a test, told what to do one command at a time. `run` sends "name {json}" and gives the
    fields of the event it waits for; an error event fails the test with its message."""

    def __init__(self, service_url, home):
        env = dict(os.environ, VELTO_SERVICE_URL=service_url, VELTO_HOME=home, QT_QPA_PLATFORM="offscreen")
        self.process = subprocess.Popen([CLIENT_DRIVER], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, preexec_fn=_die_with_parent)
        self._events = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            try:
                self._events.put(json.loads(line))
            except ValueError:
                continue  # a stray line that is not an event
        self._events.put(None)

    def run(self, name, arguments=None, wanted=None, timeout=DEFAULT_WAIT * 2):
        line = name if arguments is None else f"{name} {json.dumps(arguments)}"
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        deadline = time.monotonic() + timeout
        while True:
            try:
                event = self._events.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                raise AssertionError(f"the client driver gave no '{wanted}' event for '{line}' within {timeout} s")
            if event is None:
                raise AssertionError(f"the client driver ended during '{line}'")
            if event.get("event") == "error":
                raise AssertionError(f"the client driver failed '{line}': {event.get('message')}")
            if event.get("event") == wanted:
                return event

    # The commands tests use, typed: each gives the fields of the event it ends with.
    def start(self):
        return self.run("start", wanted="ready")

    def sign_up(self, handle, password=None):
        """A new member "<handle>@example.com" named after the handle, with the password
        "<handle> pw 1" unless one is given."""
        return self.run("signup", {"email": f"{handle}@example.com", "name": handle.title(),
                                   "password": password or f"{handle} pw 1", "handle": handle}, "signed_in")

    def sign_in(self, number, handle, password):
        return self.run("signin", {"number": number, "handle": handle, "password": password}, "signed_in")

    def pins(self):
        return self.run("pins", wanted="pins")

    def friend_send_pin(self, pin):
        return self.run("friend_send_pin", {"pin": pin}, "friend_sent")

    def chat_start(self):
        return self.run("chat_start", {}, "chat_started")

    def chat_send(self, to, text):
        return self.run("chat_send", {"to": to, "text": text}, "chat_sent")

    def chat_send_location(self, to, latitude, longitude, accuracy=None):
        args = {"to": to, "latitude": latitude, "longitude": longitude}
        if accuracy is not None:
            args["accuracy"] = accuracy
        return self.run("chat_send_location", args, "chat_location_sent")

    def chat_wait(self, key, text, timeout=DEFAULT_WAIT * 2):
        """Waits until the chat under `key` holds a line with this text."""
        return self.run("chat_wait", {"key": key, "text": text}, "chat_waited", timeout=timeout)

    def accept_group(self, group_id):
        return self.run("chat_accept_group", {"groupId": group_id}, "group_accepted")

    def stop(self):
        _stop(self.process)


class App:
    """One instance of the program, with a home of its own."""

    def __init__(self, service, home, program=PROGRAM):
        if not os.access(program, os.X_OK):
            raise AssertionError(f"{program} is not built")
        self.service = service
        self.home = home
        self.log_path = os.path.join(home, "program.log")
        env = dict(os.environ)
        env.update({
            "VELTO_HOME": home,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
        })
        if service:
            env["VELTO_SERVICE_URL"] = service.url
        pyatspi = _accessibility()
        self._desktop = pyatspi.Registry.getDesktop(0)
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT,
                                            preexec_fn=_die_with_parent)

    def stop(self):
        # A program that ended before the test stopped it crashed or quit on its own: its
        # output is what explains the failure that follows.
        if self.process.poll() is not None:
            sys.stderr.write(f"\nthe program ended by itself with {self.process.returncode}; its output:\n"
                             f"{self.log()[-20000:]}\n")
        _stop(self.process)

    def log(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def accessible(self, timeout=START_WAIT):
        """The program's application object on the accessibility bus."""
        deadline = time.monotonic() + timeout
        while True:
            if self.process.poll() is not None:
                raise AssertionError(f"the program ended with {self.process.returncode}:\n{self.log()}")
            _pump()
            self._desktop.clear_cache()
            for index in range(self._desktop.childCount):
                application = _safe(lambda: self._desktop.getChildAtIndex(index))
                if application is not None and _safe(application.get_process_id) == self.process.pid:
                    return application
            if time.monotonic() > deadline:
                raise AssertionError(f"the program did not join the accessibility bus within {timeout} s:\n"
                                     f"{self.log()}")
            time.sleep(0.1)

    def window(self, title=WINDOW_TITLE, timeout=START_WAIT):
        """The program's showing top-level window with this title."""
        application = self.accessible(timeout)

        def look():
            _pump()
            application.clear_cache()
            return next((window for window in _children(application)
                         if _name(window) == title and _showing(window)), None)
        return _wait_until(look, f"window '{title}'", application, timeout)


# --- finding and driving controls ------------------------------------------------------------

def _pump():
    # Lets the bus client take in the events that keep its picture of the program current.
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def _safe(call, default=None):
    # A control may go away between two questions about it; it then counts as not there.
    try:
        return call()
    except Exception:  # noqa: BLE001 - GLib errors of a vanished object have no common type
        return default


def _showing(node):
    pyatspi = _accessibility()
    return _safe(lambda: node.getState().contains(pyatspi.STATE_SHOWING), False)


def _children(node):
    count = _safe(lambda: node.childCount, 0)
    for index in range(count):
        child = _safe(lambda: node.getChildAtIndex(index))
        if child is not None:
            yield child


def _walk(node, depth=0, max_depth=None):
    yield node, depth
    if max_depth is not None and depth >= max_depth:
        return
    for child in _children(node):
        yield from _walk(child, depth + 1, max_depth)


def _role(node):
    return _safe(node.getRoleName, "?")


# Every look walks the whole tree, and a third of its questions to the program asked each
# control's role again. A control keeps its role while it lives and a new one gets a path of
# its own, so a walk asks a role once and remembers it; a control whose remembered role matches
# is asked again before it counts, in case it is not what it was.
_roles = {}


def _has_role(node, role):
    remembered = _roles.get(node)
    if remembered is None:
        remembered = _roles[node] = _role(node)
        return remembered == role
    if remembered != role:
        return False
    _roles[node] = _role(node)
    return _roles[node] == role


def _name(node):
    return _safe(lambda: node.name, "") or ""


def _text_of(node):
    text = _safe(node.queryText)
    return _safe(lambda: text.getText(0, -1)) if text is not None else None


def find(root, role, name):
    """The first showing control under root (root included) with this role and accessible name,
    or None."""
    found = _find(root, role, name)
    _remember(found, root, f"{role} '{name}'", lambda: _find(root, role, name))
    return found


def _find(root, role, name):
    # find, without taking note of how the control was found: for the driver's own looks, whose
    # caller takes note of its own way.
    _pump()
    root.clear_cache()
    for node, _ in _walk(root):
        if _has_role(node, role) and _name(node) == name and _showing(node):
            return node
    return None


# How each control the driver last found was found, under which root: a press on a control gone
# by then (made again as its page settled, or moved) presses the one found the same way now.
_found_by = {}


def _remember(found, root, what, look):
    from gi.repository import Atspi
    if isinstance(found, Atspi.Accessible):
        _found_by[found] = (root, what, look)


# A new account is told how its key backup is protected a few seconds after its keys are ready,
# unless the backup was kept by then: a slow machine gets the notice, a fast one does not, and
# it stands over the page until it is answered. While this is on, every wait answers it as a
# member who keeps the default would, once a second; a wait for the notice itself finds it first.
# A test that answers the notice its own way turns this off.
answer_recovery_notice = True
RECOVERY_NOTICE_DEPTH = 10
# The programs, by process id, whose notice a wait answered.
_recovery_notices_answered = set()


def _answer_recovery_notice(root):
    if not answer_recovery_notice or _role(root) == "application":
        return
    for node, _ in _walk(root, max_depth=RECOVERY_NOTICE_DEPTH):
        if _has_role(node, "push button") and _name(node) == "Use the default" and _showing(node):
            press(node)
            _recovery_notices_answered.add(_safe(root.get_process_id))
            return


def _wait_until(look, what, root, timeout):
    # Asks look() until it finds something; past the time limit, fails with root's tree.
    deadline = time.monotonic() + timeout
    next_notice_look = time.monotonic() + 1.0
    while True:
        found = look()
        if found is not None:
            _remember(found, root, what, look)
            return found
        if time.monotonic() > deadline:
            break
        if time.monotonic() > next_notice_look:
            _answer_recovery_notice(root)
            next_notice_look = time.monotonic() + 1.0
        time.sleep(0.1)
    shot = screenshot(root, what)
    raise ControlNotFound(
        f"No {what} showed in {_role(root)} '{_name(root)}' within {timeout} s.\n"
        f"Screenshot: {shot or 'none could be taken'}\n"
        f"The accessible tree:\n{tree(root)}", shot)


def wait_until(condition, what, timeout=DEFAULT_WAIT, detail=None):
    """The first truthy answer of condition(), asked again and again until the time limit; past
    it, an AssertionError that says what never came, followed by what detail() says of the state
    it was left in."""
    deadline = time.monotonic() + timeout
    while True:
        answer = condition()
        if answer:
            return answer
        if time.monotonic() > deadline:
            raise AssertionError(f"{what} within {timeout} s" + (f"; {detail()}" if detail else ""))
        time.sleep(0.1)


def wait_named(window, wanted, what, timeout=DEFAULT_WAIT):
    """The first showing control for whose role and accessible name `wanted` answers true."""
    def look():
        _pump()
        window.clear_cache()
        for node, _ in _walk(window):
            if wanted(_role(node), _name(node)) and _showing(node):
                return node
        return None
    return _wait_until(look, what, window, timeout)


def wait_for_any(root, wanted, timeout=DEFAULT_WAIT):
    """Waits for the first of several (role, name) pairs to show; returns (pair, control)."""
    def look():
        for role, name in wanted:
            found = _find(root, role, name)
            if found is not None:
                return (role, name), found
        return None
    what = " or ".join(f"{role} '{name}'" for role, name in wanted)
    pair, found = _wait_until(look, what, root, timeout)
    _remember(found, root, what, lambda: (look() or (None, None))[1])
    return pair, found


def wait_for(root, role, name, timeout=DEFAULT_WAIT):
    """The showing control with this role and name, once it is there; ControlNotFound with the
    tree and a screenshot when it does not come within the time limit."""
    return wait_for_any(root, [(role, name)], timeout)[1]


def wait_for_alert(window, starts_with, timeout=DEFAULT_WAIT):
    """The text of the first showing banner (an alert near the top of the window) that starts
    with `starts_with`. Banners leave after a few seconds, so only the window's top levels are
    read on each look, never the whole tree, and a loaded machine still sees a short one."""
    return _wait_until(lambda: alert_showing(window, starts_with), f"banner '{starts_with}'", window, timeout)


def alert_showing(window, starts_with):
    """The text of the first showing banner that starts with `starts_with`, or None."""
    _pump()
    window.clear_cache()
    for node, depth in _walk(window, max_depth=ALERT_DEPTH):
        if _has_role(node, "alert") and _name(node).startswith(starts_with) and _showing(node):
            return _name(node)
    return None


def wait_for_root_screen(window, timeout=START_WAIT):
    """The control that shows the program's root screen is up (see ROOT_SCREEN_MARKS)."""
    return wait_for_any(window, ROOT_SCREEN_MARKS, timeout)[1]


def type(control, text):  # noqa: A001 - the driver's verb, as a test reads it
    """Puts the text in a field through its editable-text interface."""
    editable = _safe(control.queryEditableText)
    if editable is None:
        raise AssertionError(f"{_role(control)} '{_name(control)}' takes no text")
    if not editable.setTextContents(text):
        raise AssertionError(f"{_role(control)} '{_name(control)}' refused the text {text!r}")


# libatspi's own reply times in ms: for a call, and for a call to a program that joined the bus
# less than that long ago. A press sets its own for its calls and puts these back.
_BUS_REPLY_TIME, _BUS_START_TIME = 800, 15000
# Seconds a program gets to answer a press: one busy building a page answers once it is done.
PRESS_ANSWER_WAIT = DEFAULT_WAIT


class PressNotAnswered(AssertionError):
    """The program gave no answer to a press in time: it may take the press late or never."""


def press(control, timeout=PRESS_ANSWER_WAIT):
    """Presses a control through its action interface (its press or click action) and waits for
    the program's answer; PressNotAnswered when none comes within the time limit. A control made
    again between the look and the press (a bar rebuilt as its page settles, a row moved) is gone
    from the bus: the one that shows now, found the way the driver found the first, is pressed,
    as a member would."""
    from gi.repository import GLib
    way = _found_by.get(control) or _way_of(control)
    what = way[1] if way else "a control already gone"
    try:
        _press_action(control, what, timeout)
    except (GLib.GError, AssertionError) as error:
        if isinstance(error, PressNotAnswered) or way is None or _safe(control.getRoleName) is not None:
            raise
        root, what, look = way
        _press_action(_wait_until(look, what, root, DEFAULT_WAIT), what, timeout)


def _way_of(control):
    # How to find again a control the driver did not find itself: by its window, role and name.
    role, name, window = _role(control), _name(control), _window_of(control)
    if role == "?" or window is None:
        return None
    return window, f"{role} '{name}'", lambda: _find(window, role, name)


def _press_action(control, what, timeout):
    from gi.repository import Atspi, GLib
    wait = int(timeout * 1000)
    Atspi.set_timeout(wait, wait)
    try:
        # A question that fails when it goes unanswered: the questions about the actions below
        # read a program that gave no answer as a control without any.
        control.clear_cache()
        control.get_role()
        try:
            action = control.queryAction()
        except NotImplementedError:
            action = None
        names = [action.getName(i) for i in range(action.nActions)] if action is not None else []
        for index, name in enumerate(names):
            if name.lower() in ("press", "click", "activate", "toggle"):
                action.doAction(index)
                return
    except GLib.GError as error:
        if "Did not receive a reply" in str(error):
            raise PressNotAnswered(f"the press of {what} got no answer from the program within {timeout} s") from None
        raise
    finally:
        Atspi.set_timeout(_BUS_REPLY_TIME, _BUS_START_TIME)
    raise AssertionError(f"{what} cannot be pressed (its actions: {names})")


def texts(root):
    """What a member reads under root, in reading order: the labels' texts and the fields'
    contents of every showing control."""
    _pump()
    root.clear_cache()
    found = []
    for node, _ in _walk(root):
        if not _showing(node):
            continue
        role = _role(node)
        if role == "label" and _name(node):
            found.append(_name(node))
        elif role in ("text", "entry", "password text", "paragraph"):
            content = _text_of(node)
            if content:
                found.append(content)
    return found


def tree(root):
    """The accessible tree under root, one control a line: role 'name', then what else matters."""
    pyatspi = _accessibility()
    lines = []
    for node, depth in _walk(root):
        line = f"{'  ' * depth}{_role(node)} '{_name(node)}'"
        state = _safe(node.getState)
        if state is not None:
            if not state.contains(pyatspi.STATE_SHOWING):
                line += " (hidden)"
            if not state.contains(pyatspi.STATE_SENSITIVE):
                line += " (unavailable)"
        if _role(node) in ("text", "entry", "password text"):
            line += f" text={_text_of(node)!r}"
        description = _safe(lambda: node.description, "")
        if description:
            line += f" [{description}]"
        lines.append(line)
    return "\n".join(lines)


def _window_of(control):
    # The top-level window that holds the control (the control itself when it is one); None
    # for an application.
    if _role(control) == "application":
        return None
    node = control
    while True:
        parent = _safe(lambda: node.parent)
        if parent is None or _role(parent) == "application":
            return node
        node = parent


def screenshot(control, label="window"):
    """Saves a picture of the control's window (the whole screen for an application) under
    FAILURES_DIR; its path, or None."""
    pyatspi = _accessibility()
    window = _window_of(control)
    box = _safe(lambda: window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)) if window else None
    os.makedirs(FAILURES_DIR, exist_ok=True)
    stem = re.sub(r"[^A-Za-z0-9]+", "-", label).strip("-")[:60] or "window"
    path = os.path.join(FAILURES_DIR, f"{stem}-{os.getpid()}-{time.monotonic_ns()}.png")
    command = ["import", "-window", "root"]
    if box is not None and box.width > 0 and box.height > 0:
        command += ["-crop", f"{box.width}x{box.height}+{max(box.x, 0)}+{max(box.y, 0)}", "+repage"]
    result = subprocess.run(command + [path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=30)
    return path if result.returncode == 0 and os.path.exists(path) else None


# --- members and windows -------------------------------------------------------------------

def call_service(service, path, body=None, token=None, method=None):
    """One call to the service's API, as a device would make it; its JSON answer (None for an
    empty one). Without a method, a call with a body is a POST and one without a GET."""
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = f"Bearer {token}"
    request = urllib.request.Request(f"{service.url}{path}", headers=headers, method=method,
                                     data=json.dumps(body).encode() if body is not None else None)
    with urllib.request.urlopen(request, timeout=10) as answer:
        text = answer.read()
        return json.loads(text) if text else None


def service_requests(service, method, path):
    """The calls the service logged of this method whose path matches the pattern (":id" for
    any segment), oldest first: each {"method", "path", "status", "userId", "deviceId", "body"},
    the caller's fields only when its token was a device's, "status" 0 while unanswered."""
    query = urllib.parse.urlencode({"method": method, "path": path})
    return call_service(service, f"/test/requests?{query}")["requests"]


def tiles_served(service):
    """The map tiles the service handed out, oldest first ("/tiles/15/16169/10914.png")."""
    return call_service(service, "/tiles-served")["tiles"]


def wait_for_tile(service, tile, timeout=DEFAULT_WAIT):
    """Waits until a program asked the service for the map tile."""
    wait_until(lambda: tile in tiles_served(service), f"the map tile {tile} asked for", timeout,
               lambda: f"the tiles asked for end {tiles_served(service)[-8:]}")


Member = collections.namedtuple("Member", "number handle password pin user_id token")


def map_from(test, service):
    """The programs the test starts from now on take their map tiles and found places from the
    test service."""
    for name, path in (("VELTO_TILE_URL", "/tiles"), ("VELTO_GEOCODER_URL", "/geocoder")):
        set_environment(test, name, service.url + path)


def register_member(service, handle):
    """A member made on the service directly, by a device of theirs that holds no keys, so the
    first program window they log in on becomes their first device with keys."""
    password = f"pw-{handle}"
    made = call_service(service, "/api/device/register",
                        {"androidId": f"ui-{uuid.uuid4()}", "publicHandle": handle, "password": password})
    pin = call_service(service, "/api/user/pins", token=made["deviceToken"])["pins"][0]["pin"]
    return Member(made["loginNumber"], handle, password, pin, made["userId"], made["deviceToken"])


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


PRESSABLE = ("push button", "list item", "panel", "filler")


def wait_for_description(control, wanted, timeout=DEFAULT_WAIT):
    """Waits until the control's accessible description reads `wanted` (what its badge says, for
    one); returns the control."""
    def look():
        return control if _safe(lambda: control.description, "") == wanted else None
    return _wait_until(look, f"description '{wanted}' of '{_name(control)}'", _window_of(control), timeout)


def pressable(window, name, timeout=DEFAULT_WAIT):
    """A control of this name that takes a press, whatever role the toolkit gives it (rows and
    buttons alike)."""
    return wait_for_any(window, [(role, name) for role in PRESSABLE], timeout)[1]


def log_in(window, member):
    """Fills the welcome page's login form with the member's details and presses Log in."""
    wait_for_root_screen(window)
    press(wait_for(window, "push button", "Log in"))
    type(wait_for(window, "text", "Login number"), member.number)
    type(wait_for(window, "text", "Login handle"), member.handle)
    type(wait_for(window, "password text", "Password"), member.password)
    press(wait_for(window, "push button", "Log in"))


def log_in_to_home(app, member):
    """Logs the member in on the program's welcome page and waits for the home screen, answering
    the recovery PIN notice a new account gets, and opens the chats; the window."""
    window = app.window()
    log_in(window, member)
    wait_for_home(window)
    use_default_recovery_pin(window, app.service, member)
    # The home opens on its first place, Connect; the chats are where most roads begin.
    press(wait_for(window, "push button", "Chat"))
    wait_for(window, "push button", "New chat")
    return window


def set_environment(test, name, value):
    """Sets an environment variable for the programs the test starts from now on; it is as it
    was once the test ends."""
    before = os.environ.get(name)
    os.environ[name] = value
    test.addCleanup(lambda: os.environ.pop(name, None) if before is None else os.environ.__setitem__(name, before))


def log_in_at_chats(app, member):
    """Logs the member in on the program's window and opens the chats list; the window."""
    window = app.window()
    log_in(window, member)
    # The home opens on its first place, Connect.
    press(wait_for(window, "push button", "Chat"))
    wait_for(window, "list", "Chats")
    return wait_ready(window)


def open_chat(window, name):
    """Opens the chat whose row starts with `name` (a nickname, or the pin of a member without
    one); the conversation's message box."""
    return open_chat_row(window, name)


# The home's profile icon: its name starts so, followed by any badge it reads out.
PROFILE_ICON = "Profile and more"


def wait_for_home(window, timeout=DEFAULT_WAIT):
    """The home screen's profile icon, once the home is there."""
    return wait_for_starting(window, PROFILE_ICON, role="push button", timeout=timeout)


def choose_in_profile_menu(window, entry, timeout=DEFAULT_WAIT):
    """Opens the home's profile menu and chooses one of its entries ("Add friend", "My code",
    "Velto One Settings")."""
    press(wait_for_home(window, timeout))
    press(pressable(window, entry))


def make_friends(service, first, second):
    """Two members made friends on the service directly: each asks the other by pin."""
    for asking, asked in ((first, second), (second, first)):
        call_service(service, "/api/friendrequests", {"pin": asked.pin}, token=asking.token)


def wait_for_starting(root, prefix, role=None, timeout=DEFAULT_WAIT):
    """The first showing control (of the role, when one is given) whose accessible name starts
    with the prefix: rows name their title and then what they show."""
    def look():
        _pump()
        root.clear_cache()
        for node, _ in _walk(root):
            if (role is None or _has_role(node, role)) and _name(node).startswith(prefix) and _showing(node):
                return node
        return None
    return _wait_until(look, f"{role or 'control'} '{prefix}…'", root, timeout)


def click(control, button=1):
    """A real mouse click in the middle of the control, through the display's test extension, as
    a member's tap (button 1) or secondary touch (button 3); a list row's own action only selects
    it, as arrow keys do."""
    pyatspi = _accessibility()
    box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    xtest = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    try:
        xtest.XTestFakeMotionEvent(display, -1, box.x + box.width // 2, box.y + box.height // 2, 0)
        for down in (True, False):
            xtest.XTestFakeButtonEvent(display, button, down, 0)
        x.XSync(display, False)
    finally:
        x.XCloseDisplay(display)


def drag_through(control, points):
    """A real mouse drag through the display's test extension over the control: held down at the
    first screen point, moved through the others and let go at the last. The program answers a
    call on the bus between the steps, so it has taken each move before the next comes (moves
    still waiting in its queue would fold into one)."""
    pyatspi = _accessibility()
    x = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    xtest = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xtst"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    try:
        xtest.XTestFakeMotionEvent(display, -1, int(points[0][0]), int(points[0][1]), 0)
        xtest.XTestFakeButtonEvent(display, 1, True, 0)
        for point_x, point_y in points[1:]:
            x.XSync(display, False)
            control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            xtest.XTestFakeMotionEvent(display, -1, int(point_x), int(point_y), 0)
        x.XSync(display, False)
        control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        xtest.XTestFakeButtonEvent(display, 1, False, 0)
        x.XSync(display, False)
    finally:
        x.XCloseDisplay(display)


def use_default_recovery_pin(window, service, member, timeout=DEFAULT_WAIT * 2):
    """A new account is told, a few seconds after its keys are ready, how its key backup is
    protected, unless the backup was kept by then; the notice stands over the page until it is
    answered, so answer it as a member would who keeps the default. The program reads the
    backup from the service before it decides: once the service's log shows a read by one of
    the member's devices that found the backup kept, no notice comes. Whether a notice was
    answered, here or by an earlier wait."""
    program = _safe(window.get_process_id)

    def look():
        notice = find(window, "push button", "Use the default")
        if notice is not None:
            return notice
        if program in _recovery_notices_answered:
            return "answered"
        reads = service_requests(service, "GET", "/api/device/key-backup")
        kept = any(read.get("userId") == member.user_id and read["status"] == 200 for read in reads)
        return "kept" if kept else None
    found = wait_until(look, "neither the recovery PIN notice nor a read of a kept key backup came", timeout)
    if found == "kept":
        if find(window, "push button", "Use the default") is not None:
            raise AssertionError("the recovery PIN notice showed over a key backup the service keeps")
        return False
    if found != "answered":
        press(found)
        _recovery_notices_answered.add(program)
    return True


# --- the test case ---------------------------------------------------------------------------

# Two friends at their chats lists: each member, their program and its window.
Friends = collections.namedtuple("Friends", "anna_member ben_member anna_app anna ben_app ben")


def greet(service, writer, reader):
    """The chats list shows chats, so the writer greets the reader from the device that made
    the writer."""
    call_service(service, "/api/messages", {"to": reader.user_id, "body": "Hello!"}, token=writer.token)


def choose_file(app, path, confirm):
    """Types a path into the computer's file dialog, a window of its own, and confirms it."""
    chooser = app.accessible()
    type(wait_for(chooser, "text", "File name:"), path)
    press(wait_for(chooser, "push button", confirm))


def write_cards(test, text):
    """A contacts file of the given vCard text in a folder of the test's own, gone when it ends."""
    folder = tempfile.TemporaryDirectory(prefix="velto-contacts-")
    test.addCleanup(folder.cleanup)
    cards = os.path.join(folder.name, "phone.vcf")
    with open(cards, "w", encoding="utf-8") as out:
        out.write(text)
    return cards


def open_friend_from_contacts(test, app, window, pin):
    """Opens a friend's page from the friends list in the Contacts place. The place first asks
    for a contacts file while there is no backup: the member picks one with a single card."""
    cards = write_cards(test, "BEGIN:VCARD\nVERSION:3.0\nFN:Ann Lee\nTEL;TYPE=CELL:+1 555 010 0001\nEND:VCARD\n")
    press(wait_for(window, "push button", "Contacts"))
    choose_file(app, cards, "Compare these contacts")
    press(wait_for(window, "push button", "Velto One members"))

    # The member page is there once its "Report" is (it may stand below the page's fold).
    def member_page():
        _pump()
        window.clear_cache()
        return True if any(_has_role(node, "push button") and _name(node) == "Report" for node, _ in _walk(window)) else None
    tap_row_until(window, lambda name: name == pin, member_page, pin)


class UiTestCase(unittest.TestCase):
    """A test that starts the service and the program; each test has a time limit and stops
    everything it started, in reverse order, however it ends."""

    time_limit = 120  # seconds

    def setUp(self):
        def over_time(signum, frame):
            raise TimeLimitExceeded(f"{self.id()} took longer than {self.time_limit} s")
        signal.signal(signal.SIGALRM, over_time)
        signal.alarm(self.time_limit)
        self.addCleanup(signal.alarm, 0)

    def start_service(self):
        service = TestService()
        self.addCleanup(service.stop)
        return service

    def start_app(self, service=None, home=None, program=PROGRAM):
        """Starts an instance of the program against the service; a fresh home unless given."""
        if home is None:
            holder = tempfile.TemporaryDirectory(prefix="velto-home-")
            self.addCleanup(holder.cleanup)
            home = holder.name
        app = App(service, home, program)
        self.addCleanup(app.stop)
        return app

    def start_client_driver(self, service):
        """A device without a window on the service, with a fresh home."""
        holder = tempfile.TemporaryDirectory(prefix="velto-driver-")
        self.addCleanup(holder.cleanup)
        driver = ClientDriver(service.url, holder.name)
        self.addCleanup(driver.stop)
        return driver

    def member_at_home(self, service, handle):
        """A member made on the service and logged in on a window of the program, at its home and
        in front: (the member, the program, the window)."""
        member = register_member(service, handle)
        app = self.start_app(service)
        window = log_in_to_home(app, member)
        bring_to_front(app)
        return member, app, window

    def friends_with_anna_at_home(self, service):
        """Anna and Ben, friends on the service, and Anna logged in on a window of the program, at
        its home and in front: (Anna, Ben, her program, her window)."""
        anna_member, ben_member = (register_member(service, name) for name in ("anna", "ben"))
        make_friends(service, anna_member, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_to_home(anna_app, anna_member)
        bring_to_front(anna_app)
        return anna_member, ben_member, anna_app, anna

    def member_at_chats(self, service, handle):
        """A member made on the service and logged in on a window of the program that shows
        their chats list: (the member, the window)."""
        member = register_member(service, handle)
        window = self.start_app(service).window()
        log_in(window, member)
        # The home opens on its first place, Connect.
        press(wait_for(window, "push button", "Chat"))
        wait_for(window, "push button", "New chat")
        return member, wait_ready(window)

    def friends_at_chats(self, service):
        """Anna and Ben, friends on the service, Ben having greeted Anna so that their chat is
        listed, each logged in at the chats list of a program of their own (Ben's first)."""
        start_keyring(self)
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        make_friends(service, anna_member, ben_member)
        greet(service, ben_member, anna_member)
        ben_app = self.start_app(service)
        ben = log_in_at_chats(ben_app, ben_member)
        anna_app = self.start_app(service)
        anna = log_in_at_chats(anna_app, anna_member)
        return Friends(anna_member, ben_member, anna_app, anna, ben_app, ben)

    def chat_member(self, service, handle):
        """A member signed up on a device without a window, its chat started: (the device, the
        member's user id)."""
        device = self.start_client_driver(service)
        user = device.sign_up(handle)["userId"]
        # The device publishes its key in the background after sign-up; a line sealed before
        # that reaches its reader as from a device its sender hasn't approved.
        device.run("keys", None, "keys")
        device.chat_start()
        return device, user

    def friend_on_driver(self, service, member, handle):
        """A new member on a device without a window who asks to be the member's friend, and
        whom the member accepts on the service: their device."""
        device, user = self.chat_member(service, handle)
        device.friend_send_pin(member.pin)
        for request in call_service(service, "/api/friendrequests", token=member.token)["incoming"]:
            if request["userId"] == user:
                call_service(service, f"/api/friendrequests/{request['id']}/accept", {}, token=member.token)
        return device


def make_group_from_chats(app, window, kind, name, people):
    """From the Chat place: the New chat sheet's "New group" or "New circle" (kind "group" or
    "circle"), the name, a tick for each of the first `people` friends offered, and the make
    button. The program's window once the new page has it."""
    press(wait_for(window, "push button", "New chat"))
    press(wait_for(window, "push button", f"New {kind}"))
    field = wait_until(lambda: find(app.window(), "text", f"{kind.capitalize()} name"), f"the New {kind} page")
    window = app.window()
    type(field, name)

    def offered():
        _pump()
        window.clear_cache()
        boxes = [node for node, _ in _walk(window) if _has_role(node, "check box") and _showing(node)]
        return boxes if len(boxes) >= people else None
    for box in wait_until(offered, f"{people} friends offered")[:people]:
        press(box)
    press(wait_for(window, "push button", f"Make the {kind} ({people})"))
    return window


def find_all(root, role, name):
    """Every showing control under root with this role and accessible name, in reading order
    (rows of a form that share a label)."""
    found = _find_all(root, role, name)
    for at, node in enumerate(found):
        _remember(node, root, f"{role} '{name}' number {at + 1}",
                  lambda at=at: next(iter(_find_all(root, role, name)[at:at + 1]), None))
    return found


def _find_all(root, role, name):
    _pump()
    root.clear_cache()
    return [node for node, _ in _walk(root) if _has_role(node, role) and _name(node) == name and _showing(node)]


def names_of(root, role):
    """The accessible names of every showing control under root with this role, in reading
    order (the rows of a list as it is sorted)."""
    _pump()
    root.clear_cache()
    return [_name(node) for node, _ in _walk(root) if _has_role(node, role) and _showing(node)]


def wait_gone(root, role, name, timeout=DEFAULT_WAIT):
    """Waits until no showing control under root has this role and name (a popup closing)."""
    deadline = time.monotonic() + timeout
    while _find(root, role, name) is not None:
        if time.monotonic() > deadline:
            raise AssertionError(f"{role} '{name}' still shows after {timeout} s")
        time.sleep(0.2)


def is_enabled(control):
    """Whether the control takes input now."""
    pyatspi = _accessibility()
    return _safe(lambda: control.getState().contains(pyatspi.STATE_ENABLED), False)


def start_keyring(test):
    """Starts the session's secret store with an unlocked keyring of the test's own, so the
    program keeps its secrets across a restart as on a desktop; stopped when the test ends."""
    holder = tempfile.TemporaryDirectory(prefix="velto-keyring-")
    test.addCleanup(holder.cleanup)
    env = dict(os.environ, XDG_DATA_HOME=holder.name)
    # The keyring unlocked below is the default one, so nothing asks for a new keyring.
    os.makedirs(os.path.join(holder.name, "keyrings"))
    with open(os.path.join(holder.name, "keyrings", "default"), "w") as default:
        default.write("login")
    process = subprocess.Popen(["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
                               stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=env, preexec_fn=_die_with_parent)
    process.stdin.write(b"velto-test")  # the throwaway keyring's password
    process.stdin.close()
    test.addCleanup(_stop, process)
    _wait_for_bus_name("org.freedesktop.secrets")


# --- the road through the pages --------------------------------------------------------------

# X keycode of Return on the virtual display's keyboard.
RETURN_KEY = 36


def _busy_page(node, pyatspi):
    # The first showing control under node that says it is busy (a page whose first load runs, a
    # list whose first rows are not in); what does not show is not read further.
    state = _safe(node.getState)
    if state is None or not state.contains(pyatspi.STATE_SHOWING):
        return None
    if state.contains(pyatspi.STATE_BUSY):
        return node
    for child in _children(node):
        found = _busy_page(child, pyatspi)
        if found is not None:
            return found
    return None


def wait_ready(window, timeout=DEFAULT_WAIT):
    """Waits until no page or list showing in the window says it is busy (its first load runs,
    its first rows are not in), so what it shows is what it has. Returns the window."""
    pyatspi = _accessibility()

    def look():
        _pump()
        window.clear_cache()
        return window if _busy_page(window, pyatspi) is None else None
    return _wait_until(look, "ready page (a page stayed busy)", window, timeout)


def press_and_settle(control):
    """Presses a control that changes the whole page, then waits until the new page is ready.
    A press is answered before the program acts on it, so the program's next answer already
    counts the new page."""
    window = _window_of(control)
    press(control)
    wait_ready(window)


def once_enabled(window, role, name, timeout=DEFAULT_WAIT):
    """The showing control, once it takes input."""
    def look():
        for node in _find_all(window, role, name):
            if is_enabled(node):
                return node
        return None
    return _wait_until(look, f"{role} '{name}' taking input", window, timeout)


def sign_up(window, service, name, handle, password):
    """Signs a new member up from the welcome page, as they would by hand: the form, both steps
    of the login-ID drill, then the page after it; ends on the home screen, with the key backup's
    notice answered if it came."""
    wait_for_root_screen(window)
    press(wait_for(window, "push button", "Sign up"))
    type(wait_for(window, "text", "Your name *"), name)
    type(wait_for(window, "text", "Login handle *"), handle)
    wait_for(window, "label", "That works. Don’t share it with anyone: it’s for logging in.")
    type(wait_for(window, "password text", "Password *"), password)
    press_and_settle(wait_for(window, "push button", "Sign up"))

    wait_for(window, "label", "Your login number (step 1 of 2)")
    shown = texts(window)
    number = shown[shown.index("Login number") + 1]
    for row in range(1, 6):
        type(wait_for(window, "text", f"Your login number, time {row} of 5"), number)
        press(once_enabled(window, "push button", "OK"))
    press_and_settle(once_enabled(window, "push button", "Next: your login handle"))
    wait_for(window, "label", "Your login handle (step 2 of 2)")
    for row in range(1, 4):
        type(find_all(window, "text", "Login number")[row - 1], number)
        type(wait_for(window, "text", f"Your login handle, time {row} of 3"), handle)
        press(once_enabled(window, "push button", "OK"))
    press_and_settle(once_enabled(window, "push button", "Next: a test login"))

    practise_log_in(window, number, handle, password)
    wait_for(window, "label", "Your public pin")
    press_and_settle(wait_for(window, "push button", "Start using Velto One"))
    wait_for_home(window)
    user_id = call_service(service, f"/test/account/handle/{urllib.parse.quote(handle)}")["userId"]
    use_default_recovery_pin(window, service, Member(number, handle, password, None, user_id, None))


def practise_log_in(window, number, handle, password):
    """The practice log-in after the drill, filled with what the drill showed; it must work."""
    wait_for(window, "label", "Practice: you stay logged in")
    type(wait_for(window, "text", "Login number"), number)
    type(wait_for(window, "text", "Login handle"), handle)
    type(wait_for_any(window, [("password text", "Password"), ("text", "Password")])[1], password)
    press(once_enabled(window, "push button", "Check it"))
    wait_for(window, "label", "You've got it: that would log you in.")
    press_and_settle(wait_for_starting(window, "Continue", role="push button"))


def go_back(window):
    """Presses the Back of the page in front (pages under it keep theirs, hidden or disabled)."""
    press_and_settle(once_enabled(window, "push button", "Back"))


def own_pin(window):
    """The member's public pin, as their "My code" page shows it; back on the home afterwards."""
    choose_in_profile_menu(window, "My code")
    wait_ready(window)
    caption = "Your public pin. Your login number stays private."
    wait_for(window, "label", caption)

    def pin():
        shown = texts(window)
        at = shown.index(caption) if caption in shown else -1
        return shown[at - 1] if at > 0 and re.fullmatch(r"[A-Z]\d+", shown[at - 1]) else None
    found = _wait_until(pin, "the pin over its caption", window, DEFAULT_WAIT)
    go_back(window)
    wait_for_home(window)
    return found


def press_enter_in(field):
    """Gives the field the keyboard focus and presses Return in it, as a member does to send;
    the field's window must be in front (bring_to_front)."""
    pyatspi = _accessibility()
    field.queryComponent().grabFocus()
    wait_until(lambda: _safe(lambda: field.getState().contains(pyatspi.STATE_FOCUSED), False),
               f"{_role(field)} '{_name(field)}' took no keyboard focus")
    pyatspi.Registry.generateKeyboardEvent(RETURN_KEY, None, pyatspi.KEY_PRESSRELEASE)


# Seconds after a click on a chat's row that opened nothing, while the row still shows, before
# it is clicked again.
TAP_AGAIN_AFTER = 15.0


def tap_row_until(window, check, arrived, what, timeout=DEFAULT_WAIT, tries=3):
    """Taps the list row whose name passes `check` until `arrived()` gives what the tap opens,
    and gives that. A row's own action only selects it: a member taps it. A banner that comes
    down while the row is tapped moves the list under the pointer, so a tap that opened nothing
    is made again on the row where it stands now, as a member would tap again; while the row is
    gone what it opens is on its way and is waited for."""
    click(wait_named(window, lambda role, name: role == "list item" and check(name), f"list item {what}", timeout))
    clicked, clicks = time.monotonic(), 1

    def look():
        nonlocal clicked, clicks
        found = arrived()
        if found is not None:
            return found
        if clicks < tries and time.monotonic() - clicked > TAP_AGAIN_AFTER:
            _pump()
            window.clear_cache()
            again = next((node for node, _ in _walk(window) if _has_role(node, "list item")
                          and check(_name(node)) and _showing(node)), None)
            if again is not None:
                click(again)
                clicked, clicks = time.monotonic(), clicks + 1
        return None
    return _wait_until(look, f"what a tap on {what} opens", window, timeout + TAP_AGAIN_AFTER * (tries - 1))


def open_chat_row(window, starts_with, timeout=DEFAULT_WAIT, tries=3):
    """Opens a chat by a tap on its row in the chats list; the chat's message box. The row is
    the one whose name starts with `starts_with`, or for whose name it answers true when it is a
    check."""
    check = starts_with if callable(starts_with) else (lambda name: name.startswith(starts_with))
    what = "the row" if callable(starts_with) else f"'{starts_with}…'"

    def message_box():
        return find(window, "text", "Message") if wait_ready(window) else None
    return tap_row_until(window, check, message_box, what, timeout, tries)


def chat_lines(messages):
    """The rows of an open chat's line list ("list" "Messages"), top to bottom, as a screen
    reader reads them."""
    _pump()
    messages.clear_cache()
    return [_name(node) for node in _children(messages) if _role(node) == "list item"]


def wait_for_line(window, check, what, timeout=DEFAULT_WAIT):
    """The open chat's rows, once one of them passes the check."""
    messages = wait_for(window, "list", "Messages", timeout=timeout)
    deadline = time.monotonic() + timeout
    while True:
        rows = chat_lines(messages)
        if any(check(row) for row in rows):
            return rows
        if time.monotonic() > deadline:
            raise AssertionError(f"no line {what}; the rows read {rows}")
        time.sleep(0.3)
