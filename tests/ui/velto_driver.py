"""Drives the real Velto One program from outside, through the accessibility bus, the way a
screen reader does: find a control by its role and accessible name, type into it, press it, and
read the texts that show.

CTest runs each test file under `xvfb-run -a dbus-run-session`, so every file has a display and a
session bus of its own. A test starts the local test service and one or more instances of the
program (each with its own VELTO_HOME) and drives them:

    class SignUpTest(UiTestCase):
        def test_welcome_offers_log_in(self):
            window = self.start_app(self.start_service()).window()
            press(wait_for(window, "push button", "Log in"))
            type(wait_for(window, "text", "Login number"), "42")

Roles are AT-SPI role names ("push button", "text", "label", "frame"). A wait that runs out
raises ControlNotFound with the window's accessible tree and a screenshot of it. Everything a
test starts is stopped when it ends, also when it fails or the runner dies.
"""

import atexit
import ctypes
import os
import re
import signal
import subprocess
import tempfile
import time
import unittest

BUILD_DIR = os.environ.get("VELTO_BUILD_DIR") or os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "build")
PROGRAM = os.path.join(BUILD_DIR, "velto_rorid_zavevid")
SERVICE = os.path.join(BUILD_DIR, "tests", "support", "velto_test_service")
# A small Qt window, for the driver's own checks.
FIXTURE = os.path.join(BUILD_DIR, "tests", "ui", "velto_driver_fixture")
FAILURES_DIR = os.path.join(BUILD_DIR, "ui-failures")

WINDOW_TITLE = "Velto One"
# What shows once the program has opened its root screen: the account gate's welcome page.
ROOT_SCREEN_MARKS = [("push button", "Log in")]

DEFAULT_WAIT = 15.0  # seconds for a control to show
START_WAIT = 30.0  # seconds for a program to start and show its window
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


class App:
    """One instance of the program, with a home of its own."""

    def __init__(self, service_url, home, program=PROGRAM):
        if not os.access(program, os.X_OK):
            raise AssertionError(f"{program} is not built")
        self.home = home
        self.log_path = os.path.join(home, "program.log")
        env = dict(os.environ)
        env.update({
            "VELTO_HOME": home,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_QPA_PLATFORM": "xcb",
        })
        if service_url:
            env["VELTO_SERVICE_URL"] = service_url
        pyatspi = _accessibility()
        self._desktop = pyatspi.Registry.getDesktop(0)
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([program], env=env, stdout=log, stderr=subprocess.STDOUT,
                                            preexec_fn=_die_with_parent)

    def stop(self):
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


def _walk(node, depth=0):
    yield node, depth
    for child in _children(node):
        yield from _walk(child, depth + 1)


def _role(node):
    return _safe(node.getRoleName, "?")


def _name(node):
    return _safe(lambda: node.name, "") or ""


def _text_of(node):
    text = _safe(node.queryText)
    return _safe(lambda: text.getText(0, -1)) if text is not None else None


def find(root, role, name):
    """The first showing control under root (root included) with this role and accessible name,
    or None."""
    _pump()
    root.clear_cache()
    for node, _ in _walk(root):
        if _role(node) == role and _name(node) == name and _showing(node):
            return node
    return None


def _wait_until(look, what, root, timeout):
    # Asks look() until it finds something; past the time limit, fails with root's tree.
    deadline = time.monotonic() + timeout
    while True:
        found = look()
        if found is not None:
            return found
        if time.monotonic() > deadline:
            break
        time.sleep(0.1)
    shot = screenshot(root, what)
    raise ControlNotFound(
        f"No {what} showed in {_role(root)} '{_name(root)}' within {timeout} s.\n"
        f"Screenshot: {shot or 'none could be taken'}\n"
        f"The accessible tree:\n{tree(root)}", shot)


def wait_for_any(root, wanted, timeout=DEFAULT_WAIT):
    """Waits for the first of several (role, name) pairs to show; returns (pair, control)."""
    def look():
        for role, name in wanted:
            found = find(root, role, name)
            if found is not None:
                return (role, name), found
        return None
    return _wait_until(look, " or ".join(f"{role} '{name}'" for role, name in wanted), root, timeout)


def wait_for(root, role, name, timeout=DEFAULT_WAIT):
    """The showing control with this role and name, once it is there; ControlNotFound with the
    tree and a screenshot when it does not come within the time limit."""
    return wait_for_any(root, [(role, name)], timeout)[1]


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


def press(control):
    """Presses a control through its action interface (its press or click action)."""
    action = _safe(control.queryAction)
    count = _safe(lambda: action.nActions, 0) if action is not None else 0
    names = [_safe(lambda: action.getName(i), "") for i in range(count)]
    for index, name in enumerate(names):
        if name.lower() in ("press", "click", "activate", "toggle"):
            action.doAction(index)
            return
    raise AssertionError(f"{_role(control)} '{_name(control)}' cannot be pressed (its actions: {names})")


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


# --- the test case ---------------------------------------------------------------------------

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
        app = App(service.url if service else None, home, program)
        self.addCleanup(app.stop)
        return app


def find_all(root, role, name):
    """Every showing control under root with this role and accessible name, in reading order
    (rows of a form that share a label)."""
    _pump()
    root.clear_cache()
    return [node for node, _ in _walk(root) if _role(node) == role and _name(node) == name and _showing(node)]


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
