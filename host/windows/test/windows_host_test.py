#!/usr/bin/env python3
"""Runs the Windows program under Wine with the test engine beside it and checks, from what the
engine and the stand-in dwmapi.dll recorded, the main window, the arguments, the plugins, the
frame theme and the exit codes.

    windows_host_test.py BIN_FOLDER WORK_FOLDER

BIN_FOLDER holds velto_rorid_zavevid.exe, velto_engine.dll, the plugin libraries, dwmapi.dll and launch_host.exe;
WORK_FOLDER gets the
Wine prefix and one folder per run. Needs an X display (xvfb-run) and wine64."""
import json
import os
import shutil
import subprocess
import sys
import time

WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"
RUN_TIMEOUT = 60

PERSONALIZE = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"
DESKTOP = r"HKEY_CURRENT_USER\Control Panel\Desktop"

PLUGINS = [
    "AudioPlayerPlugin", "BatteryStatePlugin", "CameraCapturePlugin", "FfmpegRunnerPlugin",
    "FileDialogsPlugin", "FirebaseCorePlugin", "SecureStoragePlugin", "WebRtcPlugin",
    "GeolocationPlugin", "ClipboardPicturesPlugin", "AudioRecorderPlugin", "ScreenBrightnessPlugin",
    "ShareSheetPlugin", "SpeechToTextPlugin", "UrlOpenerPlugin", "VideoPlayerPlugin", "ZstdPlugin",
]

# The plugins in libraries of their own, named after the plugin in lower case; the Firebase core
# plugin is linked into the program.
LIBRARY_PLUGINS = [name for name in PLUGINS if name != "FirebaseCorePlugin"]

VERSION = {
    "CompanyName": "Velto Rorid", "FileDescription": "Velto One", "FileVersion": "0.1.0+16",
    "InternalName": "velto_rorid_zavevid", "OriginalFilename": "velto_rorid_zavevid.exe",
    "ProductName": "Velto One", "ProductVersion": "0.1.0+16", "fixed": "0.1.0.16",
}


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"  ok    {name}")
        else:
            self.failed += 1
            print(f"  FAIL  {name} {detail}")


class Wine:
    def __init__(self, work):
        self.prefix = os.path.join(work, "prefix")
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEARCH="win64", WINEDEBUG="-all",
                        LC_ALL="C.UTF-8", WINEDLLOVERRIDES="mscoree,mshtml=")

    def start(self):
        if not os.path.isdir(os.path.join(self.prefix, "drive_c")):
            print("windows host: making the Wine prefix (once)")
            os.makedirs(os.path.dirname(self.prefix), exist_ok=True)
            subprocess.run([WINE, "wineboot", "-i"], env=self.env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=180)
        # One server for all runs keeps each start quick; it starts once wineboot's has ended.
        subprocess.run(["wineserver", "-w"], env=self.env, check=True)
        subprocess.run(["wineserver", "-p"], env=self.env, check=True)

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env)

    def set_registry(self, folder, values):
        """values: (key, name, DWORD or None to delete)."""
        lines = ["Windows Registry Editor Version 5.00", ""]
        for key, name, value in values:
            lines += [f"[{key}]", f'"{name}"=' + ("-" if value is None else f"dword:{value:08x}"), ""]
        with open(os.path.join(folder, "settings.reg"), "w", encoding="utf-16") as out:
            out.write("\r\n".join(lines))
        subprocess.run([WINE, "regedit", "/S", "settings.reg"], cwd=folder, env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT)

    def run_host(self, program, folder, arguments, extra_env):
        env = dict(self.env, WINEDLLOVERRIDES="mscoree,mshtml=;dwmapi=n", **extra_env)
        started = time.monotonic()
        try:
            result = subprocess.run([WINE, program, *arguments], cwd=folder, env=env, timeout=RUN_TIMEOUT,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            code = result.returncode
        except subprocess.TimeoutExpired:
            code = None
        events = []
        path = os.path.join(folder, "host_record.jsonl")
        if os.path.exists(path):
            with open(path, encoding="utf-8") as record:
                events = [json.loads(line) for line in record if line.strip()]
        return code, events, time.monotonic() - started


def first(events, kind):
    return next((e for e in events if e["event"] == kind), None)


def kinds(events):
    return [e["event"] for e in events]


def run_case(wine, program, work, name, registry, arguments=(), extra_env=None):
    folder = os.path.join(work, "runs", name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    wine.set_registry(folder, registry)
    code, events, seconds = wine.run_host(program, folder, list(arguments), extra_env or {})
    print(f"{name}: exit {code} after {seconds:.1f} s")
    return code, events


def check_normal_start(checks, wine, program, work):
    code, events = run_case(wine, program, work, "normal_start",
                            [(PERSONALIZE, "AppsUseLightTheme", 0), (DESKTOP, "LogPixels", 96)],
                            arguments=["a", "b c", "grüße"])
    frame = first(events, "frame") or {}
    shown = first(events, "shown") or {}
    create = first(events, "create") or {}
    order = kinds(events)
    checks.check("closing the window ends the program with 0", code == 0, f"(exit {code})")
    checks.check('the window is titled "Velto One"', frame.get("title") == "Velto One", frame.get("title"))
    checks.check("it is created at 10,10 with 1280 by 720", frame.get("rect") == [10, 10, 1280, 720],
                 frame.get("rect"))
    checks.check("it is hidden until the engine's first frame and shown by it",
                 frame.get("visible") is False and shown.get("visible") is True, (frame.get("visible"), shown))
    checks.check("the view fills the client area as a child of the window",
                 frame.get("view_is_child") is True and frame.get("view") == frame.get("client")
                 and [0, 0, create.get("width"), create.get("height")] == frame.get("client"),
                 (frame.get("view"), frame.get("client"), create.get("width"), create.get("height")))
    checks.check("the arguments after the program name reach the engine in UTF-8",
                 create.get("arguments") == ["a", "b c", "grüße"], create.get("arguments"))
    checks.check("the engine is started on the data folder's assets, ICU data and library",
                 (create.get("assets"), create.get("icu"), create.get("library"), create.get("entry_point"))
                 == ("data\\velto_assets", "data\\icudtl.dat", "data\\app.so", ""), create)
    registered = [e["name"] for e in events if e["event"] == "registrar"]
    checks.check("the seventeen plugins are registered in order", registered == PLUGINS, registered)
    engine_registrars = {e["name"]: e["registrar"] for e in events if e["event"] == "registrar"}
    handed = [(e["name"], e["registrar"] == engine_registrars.get(e["name"])) for e in events if e["event"] == "plugin"]
    checks.check("each plugin library gets its own registrar, in order",
                 handed == [(name, True) for name in LIBRARY_PLUGINS], handed)
    checks.check("plugins are registered before the frame callback is set and the view redrawn",
                 order.index("registrar") < order.index("next_frame_callback") < order.index("force_redraw")
                 if {"registrar", "next_frame_callback", "force_redraw"} <= set(order) else False, order)
    attributes = [(e["attribute"], e.get("value"), e["title"]) for e in events if e["event"] == "window_attribute"]
    checks.check('"AppsUseLightTheme" 0 sets the dark frame attribute',
                 attributes[:1] == [(20, 1, "Velto One")], attributes)
    switched = order.index("theme_switched") if "theme_switched" in order else len(order)
    checks.check("a switch to the light theme clears it on the next colorization message",
                 attributes[1:] == [(20, 0, "Velto One")] and order[switched + 1:].count("window_attribute") == 1,
                 attributes)
    checks.check("a font change is offered to the engine, which then reloads the fonts",
                 "offered" in order and "reload_fonts" in order and order.index("offered") < order.index("reload_fonts"),
                 order)
    moved = first(events, "dpi_changed") or {}
    checks.check("a DPI change moves the window to the suggested rectangle and the view follows",
                 moved.get("rect") == [100, 50, 1600, 900] and moved.get("view") == moved.get("client"), moved)
    checks.check("the message loop ran and the engine was released on close",
                 "loop" in order and order[-1] == "destroy", order)
    checks.check("the resources hold icon 101 and the version block",
                 frame.get("icon_group_101") is True and frame.get("class_icon") is True
                 and frame.get("version") == VERSION, (frame.get("class_icon"), frame.get("version")))
    checks.check("the manifest makes the program per-monitor DPI aware", frame.get("dpi_awareness") == 2,
                 frame.get("dpi_awareness"))


def check_high_dpi(checks, wine, program, work):
    code, events = run_case(wine, program, work, "high_dpi",
                            [(PERSONALIZE, "AppsUseLightTheme", 1), (DESKTOP, "LogPixels", 144)])
    frame = first(events, "frame") or {}
    create = first(events, "create") or {}
    checks.check("at 144 DPI the window is created at 15,15 with 1920 by 1080",
                 frame.get("rect") == [15, 15, 1920, 1080], frame.get("rect"))
    checks.check("no arguments after the program name give the engine none", create.get("arguments") == [],
                 create.get("arguments"))
    attributes = [(e["attribute"], e.get("value")) for e in events if e["event"] == "window_attribute"]
    checks.check('"AppsUseLightTheme" 1 clears the dark frame attribute at creation', attributes[:1] == [(20, 0)],
                 attributes)
    checks.check("at 144 DPI it still ends with 0", code == 0, f"(exit {code})")


def check_failing_engine(checks, wine, program, work):
    code, events = run_case(wine, program, work, "failing_engine",
                            [(PERSONALIZE, "AppsUseLightTheme", None), (DESKTOP, "LogPixels", 96)],
                            extra_env={"VELTO_TEST_ENGINE_FAIL": "1"})
    order = kinds(events)
    checks.check("a failing engine ends the program with 1", code == 1, f"(exit {code})")
    checks.check("without a message loop, plugins or frame, and the engine is released",
                 "create" in order and "loop" not in order and "registrar" not in order
                 and "frame" not in order and order[-1] == "destroy", order)
    checks.check("without the theme setting no frame attribute is set", "window_attribute" not in order, order)


def check_missing_plugin(checks, wine, program, work):
    """The program with one plugin library taken away from beside it."""
    folder = os.path.join(work, "without_plugin")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(os.path.dirname(program), folder)
    missing = LIBRARY_PLUGINS[-1].lower() + ".dll"
    os.remove(os.path.join(folder, missing))
    code, events = run_case(wine, os.path.join(folder, os.path.basename(program)), work, "missing_plugin",
                            [(PERSONALIZE, "AppsUseLightTheme", 1), (DESKTOP, "LogPixels", 96)])
    checks.check(f"without {missing} the program does not start", code not in (0, None) and events == [],
                 (code, kinds(events)))


def check_unconvertible_arguments(checks, wine, program, work):
    launcher = os.path.join(os.path.dirname(program), "launch_host.exe")
    code, events = run_case(wine, launcher, work, "unconvertible_arguments",
                            [(PERSONALIZE, "AppsUseLightTheme", 1), (DESKTOP, "LogPixels", 96)])
    create = first(events, "create") or {}
    checks.check("empty arguments and ones with unpaired surrogates reach the engine as empty strings",
                 create.get("arguments") == ["", "", "", "x"] and code == 0, (code, create.get("arguments")))


def main():
    bin_folder, work = (os.path.abspath(p) for p in sys.argv[1:3])
    program = os.path.join(bin_folder, "velto_rorid_zavevid.exe")
    wine = Wine(work)
    checks = Checks()
    wine.start()
    try:
        for case in (check_normal_start, check_high_dpi, check_failing_engine,
                     check_unconvertible_arguments, check_missing_plugin):
            case(checks, wine, program, work)
    finally:
        wine.stop()
    print(f"windows host: {checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
