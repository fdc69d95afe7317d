"""Notes in the real program. Robin opens her notes from the Yourself page, makes a New List,
types two lines and ticks one, goes back and sees the note's row with its title; her second
device lists the note after a sync. Then she opens the note again, adds a spreadsheet with ⚡,
types a formula, adds a second list with ⚡ and exports the note as a PDF with "Save": the saved
file's text holds the formula's value and the new list's line."""

import os
import subprocess
import tempfile
import time
import unittest

from velto_driver import (UiTestCase, click, find_all, go_back, log_in_to_home, press, register_member, start_keyring,
                          type, wait_for, wait_for_starting)

TITLE = "Groceries"
ADD_SHEET = "Cells with sums such as =A1+B1 and =SUM(A1:A10)"
ADD_LIST = "Lines with a tick to mark them done"
LIGHTNING = "Add a list, spreadsheet or scan; share, export and more"
EXPORT = "Words, lists, spreadsheets and scanned pages, to share or save"


class NotesTest(UiTestCase):
    time_limit = 280

    def test_a_list_made_on_the_yourself_page_reaches_the_other_device_and_exports_a_sheet(self):
        start_keyring(self)
        service = self.start_service()
        robin = register_member(service, "robin")
        app = self.start_app(service)
        window = log_in_to_home(app, robin)

        click(wait_for_starting(window, "Yourself", role="list item", timeout=30))
        press(wait_for(window, "push button", "Document Scanning, Signing, Editing, Lists and Spreadsheets",
                       timeout=20))
        press(wait_for(window, "push button", "New Document", timeout=20))
        press(wait_for(window, "push button", "New List", timeout=10))
        type(wait_for(window, "text", "List title (optional)", timeout=20), TITLE)
        type(wait_for(window, "text", "List item"), "Milk")
        press(wait_for(window, "push button", "Add a line"))
        self.wait_for_count(window, "text", "List item", 2)
        type(find_all(window, "text", "List item")[1], "Bread")
        press(wait_for(window, "check box", "Milk"))
        wait_for(window, "push button", "Checked 1")
        go_back(window)
        row = wait_for(window, "push button", TITLE, timeout=20)
        self.assertIn("1 list", row.description)

        # Her second device finds the list in her account.
        other = self.start_client_driver(service)
        other.start()
        other.sign_in(robin.number, robin.handle, robin.password)
        deadline = time.monotonic() + 60
        while True:
            other.run("notes_sync", {}, "notes_synced", timeout=60)
            texts = [note["text"] for note in other.run("notes_list", {}, "notes_listed")["notes"]]
            if any("Milk" in text and "Bread" in text for text in texts):
                break
            self.assertLess(time.monotonic(), deadline, f"the list did not reach the other device: {texts}")
            time.sleep(1)

        # The note again: a spreadsheet from the ⚡ button, a formula, and the PDF.
        press(row)
        press(wait_for(window, "push button", LIGHTNING, timeout=20))
        press(wait_for(window, "push button", ADD_SHEET))
        type(wait_for(window, "text", "A1", timeout=20), "2")
        wait_for(window, "push button", "A1: 2")
        press(wait_for(window, "push button", "B1: "))
        type(wait_for(window, "text", "B1"), "=A1*21")
        wait_for(window, "push button", "B1: 42", timeout=10)
        press(wait_for(window, "push button", LIGHTNING))
        press(wait_for(window, "push button", ADD_LIST))
        self.wait_for_count(window, "text", "List item", 3)
        fresh = [item for item in find_all(window, "text", "List item") if not item.queryText().getText(0, -1)]
        self.assertEqual(len(fresh), 1, "the new list has one empty line")
        type(fresh[0], "Eggs")
        wait_for(window, "check box", "Eggs")
        press(wait_for(window, "push button", LIGHTNING))
        press(wait_for(window, "push button", EXPORT))
        press(wait_for(window, "push button", "Save"))
        # The file chooser, a window of its own: the PDF goes into a folder of the test's.
        saved = os.path.join(self.make_folder(), f"{TITLE}.pdf")
        chooser = app.accessible()
        name = wait_for(chooser, "text", "File name:", timeout=20)
        self.assertEqual(name.queryText().getText(0, -1), f"{TITLE}.pdf", "the chooser offers the note's title")
        type(name, saved)
        press(wait_for(chooser, "push button", "Save"))
        deadline = time.monotonic() + 20
        while True:
            read = subprocess.run(["pdftotext", saved, "-"], capture_output=True, text=True) \
                if os.path.exists(saved) else None
            if read is not None and read.returncode == 0:
                break
            self.assertLess(time.monotonic(), deadline, "the PDF was not saved")
            time.sleep(0.5)
        words = read.stdout
        for shown in ("Groceries", "Milk", "Bread", "42", "Eggs"):
            self.assertIn(shown, words)
        self.assertNotIn("=A1*21", words, "a sheet prints its values, not its formulas")

    def make_folder(self):
        holder = tempfile.TemporaryDirectory(prefix="velto-notes-")
        self.addCleanup(holder.cleanup)
        return holder.name

    def wait_for_count(self, window, role, name, count, timeout=10):
        deadline = time.monotonic() + timeout
        while len(find_all(window, role, name)) < count:
            self.assertLess(time.monotonic(), deadline, f"no {count} {role}s '{name}'")
            time.sleep(0.2)


if __name__ == "__main__":
    unittest.main()
