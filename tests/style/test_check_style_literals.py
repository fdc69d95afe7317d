"""The style check fails on a page that writes its own colours, margins or spacings and passes
one that reads them from the theme."""
import pathlib
import subprocess
import sys
import tempfile
import textwrap
import unittest

check = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_style_literals"

themed_page = """
    #include "toolkit/src/theme.h"
    HelloPage::HelloPage(QWidget* parent) : PageFrame("Hello", parent) {
        const Theme& theme = Theme::of(this);
        auto* column = new QVBoxLayout(body());
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(theme.metrics.spacing.s);
        hint_->setColour(theme.mutedText());  // not QColor(0x80, 0x80, 0x80)
    }
"""


def run(source):
    with tempfile.TemporaryDirectory() as folder:
        page = pathlib.Path(folder) / "hello_page.cpp"
        page.write_text(textwrap.dedent(source))
        done = subprocess.run([sys.executable, str(check), str(page)], capture_output=True, text=True)
        return done.returncode, done.stdout


class StyleCheck(unittest.TestCase):
    def test_a_page_on_the_theme_passes(self):
        self.assertEqual(run(themed_page), (0, ""))

    def test_a_literal_colour_margin_or_spacing_fails_and_is_named(self):
        cases = {
            "hint_->setColour(QColor(0x80, 0x80, 0x80));": "literal colour",
            "hint_->setColour(QColor(0xFF808080));": "literal colour",
            "hint_->setColour(Qt::white);": "literal colour",
            'hint_->setStyleSheet("color: rgba(0,0,0,120);");': "literal colour",
            'hint_->setStyleSheet("QLabel { background: #1f1f1f; }");': "literal colour",
            "column->setContentsMargins(16, 0, 16, 0);": "literal margin",
            "column->setContentsMargins(theme.metrics.spacing.m + 4, 0, 0, 0);": "literal margin",
            'hint_->setStyleSheet("QLabel { padding: 4px 8px; }");': "literal margin",
            "column->setSpacing(6);": "literal spacing",
            "column->addSpacing(12);": "literal spacing",
        }
        for line, fault in cases.items():
            with self.subTest(line=line):
                code, report = run(themed_page.replace("    }\n", f"        {line}\n    }}\n"))
                self.assertEqual(code, 1)
                self.assertIn(f"hello_page.cpp:9: {fault}: {line}", report)


if __name__ == "__main__":
    unittest.main()
