#!/usr/bin/env python3
"""Checks the Windows program and its plugin libraries from outside (imports, exports and
resources), then runs it under Wine with the test engine beside it, checking, from what the
engine and the stand-in dwmapi.dll recorded, the main window, the arguments, the plugins, the
data folder, the frame theme, the console, the package and the exit codes; last it runs the unit
tests through CTest in the same Wine prefix.

    windows_host_test.py BUILD_FOLDER

BUILD_FOLDER is the cross build: bin/ holds velto_rorid_zavevid.exe, velto_engine.dll, the
plugin stand-ins, dwmapi.dll, launch_host.exe and the data folder; package/ the laid-out package;
wine/ gets the Wine prefix and one folder per run. Needs an X display (xvfb-run) and wine64."""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
from xml.etree import ElementTree

WINE = shutil.which("wine64") or "/usr/lib/wine/wine64"
OBJDUMP = "x86_64-w64-mingw32-objdump"
WINDRES = "x86_64-w64-mingw32-windres"
RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
WINDOWS_10 = "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
RUN_TIMEOUT = 60

PERSONALIZE = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize"
DESKTOP = r"HKEY_CURRENT_USER\Control Panel\Desktop"
X11_DRIVER = r"HKEY_CURRENT_USER\Software\Wine\X11 Driver"

PLUGINS = [
    "AudioPlayerPlugin", "BatteryStatePlugin", "CameraCapturePlugin", "FfmpegRunnerPlugin",
    "FileDialogsPlugin", "FirebaseCorePlugin", "SecureStoragePlugin", "WebRtcPlugin",
    "GeolocationPlugin", "ClipboardPicturesPlugin", "AudioRecorderPlugin", "ScreenBrightnessPlugin",
    "ShareSheetPlugin", "SpeechToTextPlugin", "UrlOpenerPlugin", "VideoPlayerPlugin", "ZstdPlugin",
]

# The plugins in libraries of their own, named after the plugin in lower case; the Firebase core
# plugin is linked into the program.
LIBRARY_PLUGINS = [name for name in PLUGINS if name != "FirebaseCorePlugin"]

# The libraries of Windows itself that the program may import, in lower case.
SYSTEM_LIBRARIES = {"advapi32.dll", "dwmapi.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll", "ole32.dll",
                    "shell32.dll", "user32.dll"}

VERSION = {
    "CompanyName": "Velto Rorid", "FileDescription": "Velto One", "FileVersion": "0.1.0+16",
    "InternalName": "velto_rorid_zavevid", "OriginalFilename": "velto_rorid_zavevid.exe",
    "ProductName": "Velto One", "ProductVersion": "0.1.0+16", "fixed": "0.1.0.16",
}


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0
        self.skipped = 0

    def skip(self, name, reason):
        self.skipped += 1
        print(f"  skip  {name} ({reason})")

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
        # Windows that no window manager handles are shown at once; Xvfb has no window manager
        # for Wine to wait for.
        self.set_registry(os.path.dirname(self.prefix), [(X11_DRIVER, "Managed", "N")])

    def run_unit_tests(self, build, checks):
        """The GoogleTest programs, through CTest with Wine as its emulator, in this prefix."""
        report = os.path.join(build, "unit_tests.xml")
        started = time.monotonic()
        result = subprocess.run(["ctest", "--test-dir", build, "--output-junit", report, "--timeout", str(RUN_TIMEOUT)],
                                env=self.env, capture_output=True, text=True)
        print(f"unit tests: exit {result.returncode} after {time.monotonic() - started:.1f} s")
        cases = ElementTree.parse(report).getroot().iter("testcase") if os.path.exists(report) else []
        ran = 0
        for case in cases:
            ran += 1
            checks.check(f"unit test {case.get('name')}", case.get("status") == "run",
                         (case.findtext("system-out") or "")[-2000:])
        checks.check("the unit tests ran and CTest found no failure", ran > 0 and result.returncode == 0,
                     result.stdout[-2000:] + result.stderr[-2000:])

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env)

    def set_registry(self, folder, values):
        """values: (key, name, DWORD, string or None to delete)."""
        lines = ["Windows Registry Editor Version 5.00", ""]
        for key, name, value in values:
            data = "-" if value is None else f'"{value}"' if isinstance(value, str) else f"dword:{value:08x}"
            lines += [f"[{key}]", f'"{name}"={data}', ""]
        with open(os.path.join(folder, "settings.reg"), "w", encoding="utf-16") as out:
            out.write("\r\n".join(lines))
        subprocess.run([WINE, "regedit", "/S", "settings.reg"], cwd=folder, env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT)

    def run_host(self, program, folder, arguments, extra_env):
        env = dict(self.env, WINEDLLOVERRIDES="mscoree,mshtml=;dwmapi=n", **extra_env)
        path = os.path.join(folder, "host_record.jsonl")
        # Now and then Wine itself fails to start a program: it ends at once with 1, and the program
        # records nothing. A program that truly cannot start fails the same way the second time.
        for attempt in (1, 2):
            started = time.monotonic()
            try:
                result = subprocess.run([WINE, program, *arguments], cwd=folder, env=env, timeout=RUN_TIMEOUT,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                code = result.returncode
                wine_said = result.stderr.decode(errors="replace").strip()
            except subprocess.TimeoutExpired:
                code, wine_said = None, ""
            seconds = time.monotonic() - started
            if code != 1 or os.path.exists(path) or seconds > 1 or attempt == 2:
                break
            print(f"wine did not start {os.path.basename(program)} (exit {code}): {wine_said[-300:]}; once more")
        events = []
        if os.path.exists(path):
            with open(path, encoding="utf-8") as record:
                events = [json.loads(line) for line in record if line.strip()]
        return code, events, seconds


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
    checks.check("started from another working folder, the engine finds the library beside the program",
                 create.get("library_found") is True
                 and create.get("resolved_library", "").lower().endswith("\\bin\\data\\app.so"), create)
    checks.check("started detached without a debugger, the program has no console",
                 create.get("console") is False and create.get("debugger") is False, create)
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
    missing = LIBRARY_PLUGINS[-1].lower() + ".dll"
    copy_program(os.path.dirname(program), folder, leave_out=(missing,))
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


def check_console(checks, wine, program, work):
    launcher = os.path.join(os.path.dirname(program), "launch_host.exe")
    registry = [(PERSONALIZE, "AppsUseLightTheme", 1), (DESKTOP, "LogPixels", 96)]
    name = "started from a console, a line the engine writes to standard output reaches that console"
    code, events = run_case(wine, launcher, work, "from_console", registry, arguments=["console"])
    shown = (first(events, "console_text") or {}).get("text", "")
    if first(events, "console_unavailable"):
        checks.skip(name, "this Wine cannot give the launcher a console of its own")
    else:
        checks.check(name, code == 0 and "velto test engine: started" in shown.splitlines(), (code, shown[-500:]))
    code, events = run_case(wine, launcher, work, "under_debugger", registry, arguments=["debug"])
    create = first(events, "create") or {}
    order = kinds(events)
    checks.check("started under a debugger with no console, the program opens its own and the engine resyncs",
                 code == 0 and create.get("debugger") is True and create.get("console") is True
                 and "resync_output_streams" in order and order.index("resync_output_streams") < order.index("create"),
                 (code, create, order))


def check_dpi_table(checks, wine, program, work):
    """More monitor scales, among them ones whose scaled place and size are not whole numbers."""
    for dpi in (120, 110, 130, 168):
        code, events = run_case(wine, program, work, f"dpi_{dpi}",
                                [(PERSONALIZE, "AppsUseLightTheme", 1), (DESKTOP, "LogPixels", dpi)])
        frame = first(events, "frame") or {}
        # Times dpi/96, cut toward zero.
        x, y, width, height = (value * dpi // 96 for value in (10, 10, 1280, 720))
        checks.check(f"at {dpi} DPI the window is created at {x},{y} with {width} by {height}",
                     frame.get("rect") == [x, y, width, height] and code == 0, (code, frame.get("rect")))


def copy_program(bin_folder, folder, leave_out=()):
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(bin_folder, folder, ignore=lambda _, names: [n for n in names if n in leave_out])


def check_without_data(checks, wine, program, work):
    """The program with no data folder beside it: the engine finds no library and starts no view."""
    folder = os.path.join(work, "without_data")
    copy_program(os.path.dirname(program), folder, leave_out=("data",))
    code, events = run_case(wine, os.path.join(folder, os.path.basename(program)), work, "without_data",
                            [(PERSONALIZE, "AppsUseLightTheme", 1), (DESKTOP, "LogPixels", 96)])
    order = kinds(events)
    create = first(events, "create") or {}
    checks.check("without a data folder beside the program it ends with 1 and runs no message loop",
                 code == 1 and create.get("library_found") is False and "loop" not in order
                 and "registrar" not in order, (code, order))


def check_package(checks, wine, program, work, package):
    """The package as it ships, with the test engine and the test data folder put into it."""
    shipped = sorted(os.listdir(package))
    expected = sorted(["velto_rorid_zavevid.exe", "MISSING.txt", "data"]
                      + [name.lower() + ".dll" for name in LIBRARY_PLUGINS])
    checks.check("the package holds the program, the sixteen plugin libraries, data and MISSING.txt",
                 shipped == expected, shipped)
    with open(os.path.join(package, "MISSING.txt"), encoding="utf-8") as missing:
        text = missing.read()
    checks.check("MISSING.txt names the engine library and the application library",
                 "velto_engine.dll" in text and "data\\app.so" in text, text)
    folder = os.path.join(work, "package")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(package, folder)
    bin_folder = os.path.dirname(program)
    for name in ("velto_engine.dll", "dwmapi.dll"):
        shutil.copy(os.path.join(bin_folder, name), folder)
    shutil.copy(os.path.join(bin_folder, "data", "app.so"), os.path.join(folder, "data"))
    code, events = run_case(wine, os.path.join(folder, os.path.basename(program)), work, "package",
                            [(PERSONALIZE, "AppsUseLightTheme", 1), (DESKTOP, "LogPixels", 96)])
    registered = [e["name"] for e in events if e["event"] == "registrar"]
    checks.check("the packaged program registers the seventeen plugins in order and ends with 0",
                 registered == PLUGINS and code == 0, (code, registered))


def imported_libraries(program):
    """The libraries a program imports when it is loaded, and those it imports later, by objdump."""
    dump = subprocess.run([OBJDUMP, "-p", program], check=True, capture_output=True, text=True).stdout
    at_load, delayed, section = [], [], None
    for line in dump.splitlines():
        if line.startswith("The Import Tables"):
            section = at_load
        elif line.startswith("The Delay Import Tables"):
            section = delayed
        elif line and not line[0].isspace():
            section = None
        elif section is not None and line.strip().startswith("DLL Name:"):
            section.append(line.split(":", 1)[1].strip().lower())
    return at_load, delayed


def exported_names(library):
    dump = subprocess.run([OBJDUMP, "-p", library], check=True, capture_output=True, text=True).stdout
    names, listing = [], False
    for line in dump.splitlines():
        if line.startswith("[Ordinal/Name Pointer] Table"):
            listing = True
        elif listing and re.match(r"\s+\[\s*\d+\] ", line):
            names.append(line.split("]", 1)[1].strip())
        elif listing:
            listing = False
    return names


def check_plugin_libraries(checks, package):
    """Each shipped plugin library exports its one registration function and needs no MinGW runtime."""
    faults = []
    for plugin in LIBRARY_PLUGINS:
        library = os.path.join(package, plugin.lower() + ".dll")
        if not os.path.exists(library):
            faults.append(f"{plugin.lower()}.dll is missing")
            continue
        exported = exported_names(library)
        if exported != [plugin + "RegisterWithRegistrar"]:
            faults.append(f"{plugin.lower()}.dll exports {exported}")
        at_load, _ = imported_libraries(library)
        faults += [f"{plugin.lower()}.dll imports {name}" for name in at_load if name not in SYSTEM_LIBRARIES]
    checks.check("each plugin library exports its one registration function and imports system libraries only",
                 faults == [], faults)


def import_table_faults(program):
    """What is wrong with the program's imports: they must be the engine library and the plugin
    libraries, bound at load time, and system libraries, with no MinGW runtime library."""
    at_load, delayed = imported_libraries(program)
    own = {"velto_engine.dll"} | {name.lower() + ".dll" for name in LIBRARY_PLUGINS}
    faults = [f"{name} is not a system library" for name in at_load if name not in own | SYSTEM_LIBRARIES]
    faults += [f"{name} is missing" for name in sorted(own - set(at_load))]
    faults += [f"{name} is imported late" for name in delayed]
    return faults


def resources(program):
    """The program's resources as (type, name, data), read by windres into a .res file."""
    with tempfile.TemporaryDirectory() as folder:
        res = os.path.join(folder, "program.res")
        # windres fails on a program without resources.
        if subprocess.run([WINDRES, "-i", program, "-O", "res", "-o", res], capture_output=True).returncode:
            return []
        with open(res, "rb") as file:
            data = file.read()

    def identifier(at):
        if data[at:at + 2] == b"\xff\xff":
            return struct.unpack_from("<H", data, at + 2)[0], at + 4
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[at:end].decode("utf-16-le"), end + 2

    found, offset = [], 0
    while offset + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, offset)
        kind, after = identifier(offset + 8)
        name, _ = identifier(after)
        if size:
            found.append((kind, name, data[offset + header:offset + header + size]))
        offset = (offset + header + size + 3) & ~3
    return found


def version_block(program):
    """The version block as windres writes it out: its string values and its numeric version."""
    rc = subprocess.run([WINDRES, "-i", program, "-O", "rc"], capture_output=True, text=True).stdout
    block = {key: value for key, value in re.findall(r'VALUE "(\w+)", "([^"]*)"', rc)}
    fixed = re.search(r"FILEVERSION (\d+), (\d+), (\d+), (\d+)", rc)
    product = re.search(r"PRODUCTVERSION (\d+), (\d+), (\d+), (\d+)", rc)
    block["fixed"] = ".".join(fixed.groups()) if fixed else None
    translation = re.search(r'VALUE "Translation", (\w+), (\d+)', rc)
    return block, ".".join(product.groups()) if product else None, translation.groups() if translation else None


def check_resources(checks, program):
    found = resources(program)
    manifests = [data for kind, _, data in found if kind == RT_MANIFEST]
    manifest = ElementTree.fromstring(manifests[0]) if len(manifests) == 1 else ElementTree.Element("none")
    level = manifest.find(".//{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")
    checks.check('the manifest asks for "asInvoker" without UI access',
                 level is not None and (level.get("level"), level.get("uiAccess")) == ("asInvoker", "false"),
                 None if level is None else level.attrib)
    awareness = manifest.find(".//{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")
    checks.check('its DPI awareness is "PerMonitorV2"', awareness is not None and awareness.text == "PerMonitorV2",
                 None if awareness is None else awareness.text)
    systems = [e.get("Id") for e in manifest.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")]
    checks.check("its one supported system is Windows 10", systems == [WINDOWS_10], systems)

    groups = [data for kind, name, data in found if (kind, name) == (RT_GROUP_ICON, 101)]
    entries = []
    if len(groups) == 1:
        _, _, count = struct.unpack_from("<HHH", groups[0])
        entries = [struct.unpack_from("<BBBBHHIH", groups[0], 6 + 14 * i) for i in range(count)]
    icons = {name: data for kind, name, data in found if kind == RT_ICON}
    image = icons.get(entries[0][7], b"") if len(entries) == 1 else b""
    png = image[:8] == b"\x89PNG\r\n\x1a\n" and image[12:16] == b"IHDR"
    width, height, depth, colour = struct.unpack_from(">IIBB", image, 16) if png else (0, 0, 0, 0)
    checks.check("icon group 101 holds one 256 by 256 image of 32 bits, stored as PNG",
                 len(entries) == 1 and entries[0][:2] == (0, 0) and entries[0][5] == 32 and png
                 and (width, height, depth, colour) == (256, 256, 8, 6), (entries, width, height, depth, colour))

    block, product, translation = version_block(program)
    checks.check("the version block holds the program's names and version 0.1.0.16, in US English",
                 block == VERSION and product == VERSION["fixed"] and translation == ("0x409", "1252"),
                 (block, product, translation))


def check_import_table(checks, program, dynamic_program):
    faults = import_table_faults(program)
    checks.check("the program imports the engine, the sixteen plugin libraries and system libraries only",
                 faults == [], faults)
    faults = import_table_faults(dynamic_program)
    checks.check("the check finds the MinGW runtime in a program linked without -static",
                 any(f.startswith("libstdc++") for f in faults), faults)


def main():
    build = os.path.abspath(sys.argv[1])
    bin_folder = os.path.join(build, "bin")
    work = os.path.join(build, "wine")
    program = os.path.join(bin_folder, "velto_rorid_zavevid.exe")
    started = time.monotonic()
    checks = Checks()
    check_import_table(checks, program, os.path.join(build, "import_check", "velto_rorid_zavevid_dynamic.exe"))
    check_resources(checks, program)
    check_plugin_libraries(checks, os.path.join(build, "package", "velto_rorid_zavevid"))
    wine = Wine(work)
    wine.start()
    try:
        for case in (check_normal_start, check_high_dpi, check_dpi_table, check_failing_engine,
                     check_unconvertible_arguments, check_console, check_missing_plugin, check_without_data):
            case(checks, wine, program, work)
        check_package(checks, wine, program, work, os.path.join(build, "package", "velto_rorid_zavevid"))
        wine.run_unit_tests(build, checks)
    finally:
        wine.stop()
    print(f"windows host: {checks.passed} passed, {checks.failed} failed, {checks.skipped} skipped,"
          f" in {time.monotonic() - started:.0f} s")
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
