"""The dependency check passes a package that includes what its DEPS reach, directly or through
another package's, and fails one that includes a header of a package it does not depend on."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

check = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_package_deps"


def run(packages):
    """packages: folder -> (DEPS, the header its source includes or None)."""
    with tempfile.TemporaryDirectory() as folder:
        app = pathlib.Path(folder) / "app"
        for name, (deps, header) in packages.items():
            (app / name / "src").mkdir(parents=True)
            (app / name / "CMakeLists.txt").write_text(
                f"velto_package(NAME {name}\n  DEPS {' '.join(deps)} Qt6::Core\n  TEST_DEPS Qt6::Test)\n")
            (app / name / "src" / f"{name}.h").write_text("#pragma once\n")
            included = f'#include "{header}"\n' if header else ""
            (app / name / "src" / f"{name}.cpp").write_text(f'#include "{name}/src/{name}.h"\n{included}')
        done = subprocess.run([sys.executable, str(check), str(app)], capture_output=True, text=True)
        return done.returncode, done.stdout


class PackageDependencyCheck(unittest.TestCase):
    def test_includes_through_declared_dependencies_pass(self):
        tree = {
            "words": ([], None),
            "chats": (["velto_words"], "words/src/words.h"),
            "home": (["velto_chats"], "words/src/words.h"),
        }
        self.assertEqual(run(tree), (0, ""))

    def test_an_include_outside_the_dependencies_fails_and_is_named(self):
        tree = {
            "words": ([], "chats/src/chats.h"),
            "chats": (["velto_words"], None),
        }
        code, output = run(tree)
        self.assertEqual(code, 1)
        self.assertIn("app/words/src/words.cpp includes chats/src/chats.h of chats", output)


if __name__ == "__main__":
    unittest.main()
