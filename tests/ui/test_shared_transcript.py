"""A voice note of over a minute written down by two devices together. Ben, a device without a
window whose microphone is a private sound server that speaks a sentence over and over,
records a voice note of a minute and sends it to Anna. Anna's window shows it, and her device
begins writing it down as its receiver: the row offers to cancel that while it works. Ben's
device then joins in as the note's sender. The service hands each of them pieces of the note;
the words of both end up in Anna's row, each device uploaded pieces of its own, and no piece
went up twice."""

import re
import unittest

from private_sound import start_private_sound
from velto_driver import (UiTestCase, _name, _pump, _role, _showing, _walk, bring_to_front, call_service,
                          log_in_at_chats, open_chat_row, register_member, screenshot, service_requests,
                          start_keyring, tree, wait_until)

SENTENCE = "The garden is green in spring."
SENTENCE_WORDS = {"garden", "green", "spring"}
# Over a minute: the note is written down in shared pieces, not on the sender's device alone.
SECONDS = 64
CLAIMS = "/api/messages/:id/transcript/next"
PIECES = "/api/messages/:id/transcript"
# The row reads who sent it, the note's length, its words once written, and when it came.
NOTE = re.compile(r"^Ben: Voice note · (\d+):(\d\d)(?:, (.*))?, [^,]*$")


def note_row(window):
    """The voice note's row in the open chat and what it reads, or None while there is none."""
    _pump()
    window.clear_cache()
    for node, _ in _walk(window):
        if _role(node) == "list item" and _showing(node):
            found = NOTE.match(_name(node))
            if found:
                return node, found
    return None


def row_offers(row, name):
    """Whether the row holds a showing button of this name (its status line's actions)."""
    return any(_name(node) == name and _showing(node) for node, _ in _walk(row))


def by_device(requests, message):
    """The answered calls about this message, by the user id of the device that made them."""
    made = {}
    for request in requests:
        if request["status"] == 200 and request["path"].startswith(f"/api/messages/{message}/"):
            made.setdefault(request.get("userId"), []).append(request)
    return made


class SharedTranscriptTest(UiTestCase):
    time_limit = 290

    def test_a_minute_long_voice_note_is_written_down_by_both_devices(self):
        start_keyring(self)
        start_private_sound(self, SENTENCE)
        service = self.start_service()
        anna_member = register_member(service, "anna")
        ben, ben_id = self.chat_member(service, "ben")
        ben.friend_send_pin(anna_member.pin)
        for request in call_service(service, "/api/friendrequests", token=anna_member.token)["incoming"]:
            call_service(service, f"/api/friendrequests/{request['id']}/accept", {}, token=anna_member.token)
        ben.chat_send(anna_member.user_id, "Listen to this")
        app = self.start_app(service)
        anna = log_in_at_chats(app, anna_member)
        bring_to_front(app)
        open_chat_row(anna, "Ben")

        sent = ben.run("chat_record_voice_note", {"to": anna_member.user_id, "seconds": SECONDS}, "voice_note_sent",
                       timeout=SECONDS + 60)
        message = sent["serverId"]
        self.assertGreater(sent["seconds"], 60, sent)

        # Anna's chat shows the note with its length; her device claims a piece of it and,
        # while it works on it, the row offers to cancel.
        row, found = wait_until(lambda: note_row(anna), "no voice note from Ben in Anna's chat", 60)
        self.assertEqual(int(found.group(1)) * 60 + int(found.group(2)), sent["seconds"], found.group(0))
        wait_until(lambda: by_device(service_requests(service, "POST", CLAIMS), message).get(anna_member.user_id),
                   "Anna's device claimed no piece of the note", 60)
        wait_until(lambda: (found := note_row(anna)) and row_offers(found[0], "Cancel"),
                   "Anna's row offered no Cancel while her device wrote the note down", 30)

        # Ben's device joins in as the sender; its part ends when nothing is left to claim.
        ben.run("chat_transcribe_sent", {"key": sent["key"], "serverId": message}, "chat_transcribed_sent", timeout=150)

        # Once the last piece is in, Anna's row reads the whole note's words and offers no
        # Cancel any more. The pieces are sealed: the service holds them without their words.
        def written():
            found = note_row(anna)
            if not found or not found[1].group(3) or row_offers(found[0], "Cancel"):
                return None
            state = call_service(service, f"/api/messages/{message}/transcript", token=anna_member.token)
            return state["complete"] and (found[1].group(3), state)
        try:
            words, so_far = wait_until(written, "no words in Anna's row", 120)
        except AssertionError:
            shot = screenshot(anna, "shared transcript")
            self.fail(f"Anna's row did not read the note's words (screenshot {shot}):\n{tree(anna)}")
        heard = set(re.findall(r"[a-z']+", words.lower()))
        self.assertTrue(heard & SENTENCE_WORDS, f"Anna's row reads {words!r}")
        self.assertNotIn("transcript", so_far)
        # Ben's device opens the same pieces into the same words.
        bens = ben.run("chat_transcript", {"serverId": message}, "chat_transcript")
        self.assertTrue(bens["complete"], bens)
        self.assertEqual(bens["transcript"].strip(), words)

        # Both devices uploaded pieces of their own, and every piece went up once.
        pieces = by_device(service_requests(service, "PUT", PIECES), message)
        self.assertEqual(set(pieces), {anna_member.user_id, ben_id}, pieces)
        minutes = [request["body"]["minute"] for made in pieces.values() for request in made]
        self.assertEqual(len(minutes), len(set(minutes)), minutes)
        self.assertEqual(sorted(so_far["minutes"]), list(range(1, so_far["of"] + 1)), so_far)
        self.assertEqual(len(so_far["lockedPieces"]), len(minutes), so_far)


if __name__ == "__main__":
    unittest.main()
