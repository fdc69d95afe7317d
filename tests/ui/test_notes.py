"""Notes in the real program. Robin opens her notes from the Yourself page, makes a New List,
types two lines and ticks one, goes back and sees the note's row with its title; her second
device lists the note after a sync. Then she opens the note again, adds a spreadsheet with ⚡,
types a formula, adds a second list with ⚡ and exports the note as a PDF with "Save": the saved
file's text holds the formula's value and the new list's line.

A document: Robin makes a New Scan of two picture files, signs page 1 on the signature pad and
places the signature, takes it off again and removes page 2; the service then holds page 1's
picture and no longer page 2's.

Sharing: Anna shares a list with Ben to view from the note's ⚡ button; Ben opens it from the
card in their chat and sees it read-only; Anna stops sharing, and Ben's copy goes at his next
sync."""

import os
import re
import struct
import subprocess
import tempfile
import unittest
import urllib.error
import zlib

from velto_driver import (DEFAULT_WAIT, UiTestCase, _accessibility, bring_to_front, call_service, click, drag_through, find_all, go_back,
                          is_enabled, log_in_to_home, open_chat, press, register_member, start_keyring, type, wait_for,
                          wait_for_alert, wait_for_starting, wait_until)

TITLE = "Groceries"
ADD_SHEET = "Cells with sums such as =A1+B1 and =SUM(A1:A10)"
ADD_LIST = "Lines with a tick to mark them done"
LIGHTNING = "Add a list, spreadsheet or scan; share, export and more"
EXPORT = "Words, lists, spreadsheets and scanned pages, to share or save"
SHARE = "With other Velto members, to view or to edit"


class NotesTest(UiTestCase):
    time_limit = 280

    def test_a_list_made_on_the_yourself_page_reaches_the_other_device_and_exports_a_sheet(self):
        start_keyring(self)
        service = self.start_service()
        robin = register_member(service, "robin")
        app = self.start_app(service)
        window = log_in_to_home(app, robin)

        click(wait_for_starting(window, "Yourself", role="list item"))
        press(wait_for(window, "push button", "Document Scanning, Signing, Editing, Lists and Spreadsheets"))
        press(wait_for(window, "push button", "New Document"))
        press(wait_for(window, "push button", "New List"))
        type(wait_for(window, "text", "List title (optional)"), TITLE)
        type(wait_for(window, "text", "List item"), "Milk")
        press(wait_for(window, "push button", "Add a line"))
        self.wait_for_count(window, "text", "List item", 2)
        type(find_all(window, "text", "List item")[1], "Bread")
        press(wait_for(window, "check box", "Milk"))
        wait_for(window, "push button", "Checked 1")
        go_back(window)
        row = wait_for(window, "push button", TITLE)
        self.assertIn("1 list", row.description)

        # Her second device finds the list in her account.
        other = self.start_client_driver(service)
        other.start()
        other.sign_in(robin.number, robin.handle, robin.password)
        def synced_texts():
            other.run("notes_sync", {}, "notes_synced", timeout=60)
            return [note["text"] for note in other.run("notes_list", {}, "notes_listed")["notes"]]
        wait_until(lambda: any("Milk" in text and "Bread" in text for text in synced_texts()),
                   "the list reaching the other device", timeout=60, detail=lambda: f"it holds {synced_texts()}")

        # The note again: a spreadsheet from the ⚡ button, a formula, and the PDF.
        press(row)
        press(wait_for(window, "push button", LIGHTNING))
        press(wait_for(window, "push button", ADD_SHEET))
        type(wait_for(window, "text", "A1"), "2")
        wait_for(window, "push button", "A1: 2")
        press(wait_for(window, "push button", "B1: "))
        type(wait_for(window, "text", "B1"), "=A1*21")
        wait_for(window, "push button", "B1: 42")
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
        name = wait_for(chooser, "text", "File name:")
        self.assertEqual(name.queryText().getText(0, -1), f"{TITLE}.pdf", "the chooser offers the note's title")
        type(name, saved)
        press(wait_for(chooser, "push button", "Save"))

        def saved_words():
            read = subprocess.run(["pdftotext", saved, "-"], capture_output=True, text=True) \
                if os.path.exists(saved) else None
            return read.stdout if read is not None and read.returncode == 0 else None
        words = wait_until(saved_words, "the PDF saved")
        for shown in ("Groceries", "Milk", "Bread", "42", "Eggs"):
            self.assertIn(shown, words)
        self.assertNotIn("=A1*21", words, "a sheet prints its values, not its formulas")

    def test_a_scanned_document_signed_unsigned_and_cut_to_one_page_leaves_only_that_page_at_the_service(self):
        start_keyring(self)
        service = self.start_service()
        robin = register_member(service, "robin")
        app = self.start_app(service)
        window = log_in_to_home(app, robin)
        folder = self.make_folder()
        pictures = []
        for name, colour in (("first.png", (250, 250, 250)), ("second.png", (200, 220, 250))):
            path = os.path.join(folder, name)
            with open(path, "wb") as out:
                out.write(solid_png(240, 320, colour))
            pictures.append(path)

        click(wait_for_starting(window, "Yourself", role="list item"))
        press(wait_for(window, "push button", "Document Scanning, Signing, Editing, Lists and Spreadsheets"))
        press(wait_for(window, "push button", "New Document"))
        press(wait_for(window, "push button", "New Scan / Doc Sign"))
        chooser = app.accessible()
        type(wait_for(chooser, "text", "File name:"), " ".join(f'"{path}"' for path in pictures))
        press(wait_for(chooser, "push button", "Open"))
        wait_for(window, "push button", "Page 2 of 2")
        # Both pages reach the service with the note.
        first, second = self.wait_for_pages(service, robin, 2)
        self.wait_for_files(service, robin, {first: True, second: True})

        press(wait_for(window, "push button", "Page 1 of 2"))
        press(wait_for(window, "push button", "Sign this page"))
        draw_across(wait_for_starting(window, "Signature box"))
        press(wait_for(window, "push button", "Accept"))
        press(wait_for(window, "push button", "Sign"))
        signed = wait_for(window, "push button", "Page 1 of 2, signed")

        press(signed)
        press(wait_for(window, "push button", "Remove signature"))
        wait_for(window, "label", "Remove the signature from page 1?")
        press(wait_for(window, "push button", "Remove signature"))
        wait_for(window, "push button", "Page 1 of 2")

        press(wait_for(window, "push button", "Page 2 of 2"))
        press(wait_for(window, "push button", "Remove this page"))
        wait_for(window, "push button", "Page 1 of 1")
        go_back(window)

        self.assertEqual(self.wait_for_pages(service, robin, 1), [first])
        self.wait_for_files(service, robin, {first: True, second: False})

    def test_a_note_shared_to_view_opens_read_only_from_the_chat_and_goes_when_the_share_ends(self):
        service = self.start_service()
        anna_member, ben_member, anna_app, anna, ben_app, ben = self.friends_at_chats(service)

        bring_to_front(anna_app)
        click(wait_for_starting(anna, "Yourself", role="list item"))
        press(wait_for(anna, "push button", "Document Scanning, Signing, Editing, Lists and Spreadsheets"))
        press(wait_for(anna, "push button", "New Document"))
        press(wait_for(anna, "push button", "New List"))
        type(wait_for(anna, "text", "List title (optional)"), "Trip")
        type(wait_for(anna, "text", "List item"), "Tickets")
        wait_for(anna, "label", "Saved to your account")
        press(wait_for(anna, "push button", LIGHTNING))
        press(wait_for(anna, "push button", SHARE))
        press(wait_for(anna, "push button", "Add a person"))
        press(wait_for(anna, "check box", ben_member.pin))
        press(wait_for(anna, "push button", "Can view"))
        wait_for_alert(anna, "Shared with ")

        # Ben opens it from the card in his chat with Anna, and may only read it.
        bring_to_front(ben_app)
        open_chat(ben, anna_member.pin)
        press(wait_for(ben, "push button", "Open note"))
        line = wait_for(ben, "text", "List item")
        self.assertEqual(line.queryText().getText(0, -1), "Tickets")
        self.assertTrue(line.getState().contains(_accessibility().STATE_READ_ONLY), "a viewer's line takes no typing")
        self.assertFalse(is_enabled(wait_for(ben, "check box", "Tickets")), "a viewer ticks nothing")
        self.assertTrue(wait_for_starting(ben, "Shared by").name.endswith("View only"))

        # Anna stops sharing; at his next sync Ben's copy goes.
        bring_to_front(anna_app)
        click(wait_for_starting(anna, ben_member.pin))
        press(wait_for(anna, "push button", "Stop sharing with them"))
        wait_for_starting(anna, "No longer shared with")
        bring_to_front(ben_app)
        # Back from the note and the chat to his chats list, then to his notes.
        go_back(ben)
        wait_for(ben, "text", "Message")
        go_back(ben)
        wait_for(ben, "push button", "New chat")
        click(wait_for_starting(ben, "Yourself", role="list item"))
        press(wait_for(ben, "push button", "Document Scanning, Signing, Editing, Lists and Spreadsheets"))
        press(wait_for(ben, "push button", "Check your account for changes now"))
        wait_for(ben, "label", "No notes yet.")

    def wait_for_pages(self, service, member, count, timeout=DEFAULT_WAIT):
        """The file ids of the pages of the member's one note at the service, once it has `count`."""
        def pages():
            listed = call_service(service, "/api/notes", token=member.token).get("notes", [])
            if len(listed) != 1:
                return None
            text = call_service(service, f"/api/notes/{listed[0]['id']}", token=member.token).get("text", "")
            found = re.findall(r"([A-Za-z0-9-]{20}):", text)
            return found if len(found) == count else None
        return wait_until(pages, f"the note did not reach the service with {count} pages", timeout)

    def wait_for_files(self, service, member, wanted, timeout=DEFAULT_WAIT):
        """Waits until the service holds exactly the files marked True of `wanted` (file id to kept)."""
        def held_as_wanted():
            held = {}
            for file_id in wanted:
                try:
                    call_service(service, f"/api/notes/files/{file_id}", token=member.token)
                    held[file_id] = True
                except urllib.error.HTTPError as error:
                    if error.code != 404:
                        raise
                    held[file_id] = False
                except ValueError:
                    held[file_id] = True  # the sealed bytes are no JSON
            return held == wanted
        wait_until(held_as_wanted, f"the service never held exactly {wanted}", timeout)

    def make_folder(self):
        holder = tempfile.TemporaryDirectory(prefix="velto-notes-")
        self.addCleanup(holder.cleanup)
        return holder.name

    def wait_for_count(self, window, role, name, count, timeout=DEFAULT_WAIT):
        wait_until(lambda: len(find_all(window, role, name)) >= count, f"{count} {role}s '{name}'", timeout)


def solid_png(width, height, colour):
    """A PNG picture of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + bytes(colour) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def draw_across(control):
    """A stroke with the mouse held down across the middle of the control, as a member signs."""
    pyatspi = _accessibility()
    box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    middle = box.y + box.height // 2
    drag_through(control, [(box.x + box.width * step // 10, middle + (box.height // 5 if step % 2 else -box.height // 5))
                           for step in range(2, 9)])


if __name__ == "__main__":
    unittest.main()
