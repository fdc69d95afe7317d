"""The packages declared by velto_package() in app/*/CMakeLists.txt, and which package's
sources hold a file, for the scripts that check what packages may reach."""
import collections
import pathlib
import re

root = pathlib.Path(__file__).resolve().parent.parent
include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
Package = collections.namedtuple("Package", "name core source excluded deps")
_keywords = {"NAME", "CORE", "LONG_TESTS", "DIR", "EXCLUDE", "DEPS", "TEST_DEPS"}


def _words_after(words, key):
    if key not in words:
        return []
    after = []
    for word in words[words.index(key) + 1:]:
        if word in _keywords:
            break
        after.append(word.strip('"'))
    return after


def packages(app=None):
    app = app or root / "app"
    for listing in sorted(app.glob("*/CMakeLists.txt")):
        for call in re.findall(r"velto_package\((.*?)\)", listing.read_text(), re.S):
            words = call.split()
            name = _words_after(words, "NAME")[0]
            source = listing.parent / "src"
            for folder in _words_after(words, "DIR"):
                source = source / folder
            excluded = [source / folder for folder in _words_after(words, "EXCLUDE")]
            yield Package(name, "CORE" in words, source, excluded, _words_after(words, "DEPS"))


def inside(path, folder):
    return folder is not None and folder in path.parents


def sources(package):
    for path in sorted(package.source.rglob("*")):
        if path.suffix in (".h", ".cpp") and not any(inside(path, f) for f in package.excluded):
            yield path


def owner(listed, path):
    """The package whose sources hold path: the one with the deepest source folder around it."""
    folders = _folders.get(id(listed))
    if folders is None:
        folders = _folders[id(listed)] = {p.source: p for p in listed}
    for folder in path.parents:
        package = folders.get(folder)
        if package and not any(inside(path, f) for f in package.excluded):
            return package
    return None


_folders = {}
