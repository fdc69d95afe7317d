"""The app's own share sheet in the real program. Robin sends herself a picture in Yourself, shares
the line to another app and copies it: the display's clipboard holds the picture. She exports the
chat and picks E-mail: the mail program gets the export attached. Then she exports a note as a
PDF, shares it and opens it with another app: the default app gets the PDF. Small scripts earlier
on the PATH stand in for the mail program (xdg-email) and the default app (xdg-open); each writes
its arguments to a file."""

import os
import stat
import struct
import subprocess
import tempfile
import unittest
from urllib.parse import unquote, urlparse

from test_chat_send import png
from velto_driver import (UiTestCase, bring_to_front, click, go_back, log_in_at_chats, press, pressable,
                          register_member, set_environment, start_keyring, type, wait_for, wait_for_starting,
                          wait_until)

ROW = "list item"
LIGHTNING = "Add a list, spreadsheet or scan; share, export and more"
EXPORT = "Words, lists, spreadsheets and scanned pages, to share or save"

# Each argument ends with a zero byte; the file is moved in whole.
FAKE = "#!/bin/sh\nprintf '%s\\0' \"$@\" > '{out}.part'\nmv '{out}.part' '{out}'\n"


def wait_for_file(test, path, what, timeout=20):
    wait_until(lambda: os.path.exists(path), what, timeout)


def arguments_in(path):
    with open(path, "rb") as written:
        return written.read().decode().split("\0")[:-1]


def clipboard(target):
    return subprocess.run(["xclip", "-selection", "clipboard", "-t", target, "-o"], capture_output=True,
                          timeout=10).stdout


class ShareSheetTest(UiTestCase):
    time_limit = 280

    def setUp(self):
        super().setUp()
        holder = tempfile.TemporaryDirectory(prefix="velto-share-")
        self.addCleanup(holder.cleanup)
        self.folder = holder.name
        tools = os.path.join(self.folder, "bin")
        os.mkdir(tools)
        for name in ("xdg-open", "xdg-email"):
            fake = os.path.join(tools, name)
            with open(fake, "w") as out:
                out.write(FAKE.format(out=os.path.join(self.folder, name + ".args")))
            os.chmod(fake, stat.S_IRWXU)
        set_environment(self, "PATH", tools + os.pathsep + os.environ["PATH"])

    def test_a_picture_a_chat_export_and_a_note_pdf_leave_through_the_share_sheet(self):
        picture = os.path.join(self.folder, "harbour.png")
        with open(picture, "wb") as out:
            out.write(png(64, 48, (30, 140, 120)))
        start_keyring(self)
        service = self.start_service()
        robin = register_member(service, "robin")
        app = self.start_app(service)
        window = log_in_at_chats(app, robin)
        bring_to_front(app)
        click(wait_for_starting(window, "Yourself", ROW))
        click(wait_for_starting(window, "To Your Other Devices"))

        # A picture line: sent from the computer's file dialog.
        press(wait_for(window, "push button", "Actions"))
        click(wait_for(window, "check box", "Attach file"))
        click(pressable(window, "Any file"))
        type(wait_for(app.accessible(), "text", "File name:"), picture)
        press(wait_for(app.accessible(), "push button", "Attach"))
        type(wait_for(window, "text", "Caption"), "The harbour")
        press(wait_for(window, "push button", "Attach"))
        press(wait_for(window, "push button", "Send"))
        line = wait_for_starting(window, "You: The harbour, ", ROW, timeout=40)

        # Its menu's Share, to another app, and the sheet's Copy: the clipboard holds the picture.
        click(line, button=3)
        press(wait_for(window, "push button", "Share"))
        click(pressable(window, "Share to another app"))
        click(pressable(window, "Copy"))
        wait_until(lambda: b"image/png" in clipboard("TARGETS"), "the clipboard holds no picture", 15)
        copied = clipboard("image/png")
        self.assertTrue(copied.startswith(b"\x89PNG"))
        self.assertEqual(struct.unpack(">II", copied[16:24]), (64, 48))

        # The chat's export, by e-mail: the mail program gets the export attached and its words.
        press(wait_for(window, "push button", "More"))
        click(pressable(window, "Export chat"))
        click(pressable(window, "E-mail"))
        mail = os.path.join(self.folder, "xdg-email.args")
        wait_for_file(self, mail, "the mail program was not started")
        arguments = arguments_in(mail)
        self.assertEqual(arguments[0], "--attach", arguments)
        with open(arguments[1], encoding="utf-8") as export:
            self.assertIn("The harbour", export.read())
        self.assertEqual(arguments[2], "--body", arguments)
        self.assertTrue(arguments[3].startswith("Conversation with "), arguments)

        # A note's PDF, shared and opened with another app: the default app gets the PDF.
        go_back(window)
        press(wait_for(window, "push button", "Document Scanning, Signing, Editing, Lists and Spreadsheets",
                       timeout=20))
        press(wait_for(window, "push button", "New Document"))
        press(wait_for(window, "push button", "New List"))
        type(wait_for(window, "text", "List title (optional)"), "Groceries")
        type(wait_for(window, "text", "List item"), "Milk")
        press(wait_for(window, "push button", LIGHTNING))
        press(wait_for(window, "push button", EXPORT))
        press(wait_for(window, "push button", "Share"))
        click(pressable(window, "Open with another app"))
        opened = os.path.join(self.folder, "xdg-open.args")
        wait_for_file(self, opened, "no app was asked to open the PDF")
        [address] = arguments_in(opened)
        path = unquote(urlparse(address).path)
        self.assertTrue(path.endswith("Groceries.pdf"), address)
        info = subprocess.run(["pdfinfo", path], capture_output=True, text=True)
        self.assertEqual(info.returncode, 0, info.stderr)
        self.assertIn("Pages:", info.stdout)


if __name__ == "__main__":
    unittest.main()
