"""A friend's post reached from the posts badge of his picture in the real program: Anna and Ben
are friends; Ben posts from his other device (the client driver) and, once she is in, writes to
her; in Anna's chats list his row's quick actions show his picture with the posts badge, which
opens his page on its posts card, open; she opens the post from the card, reacts and replies, and
the service holds her reaction and reply for Ben."""

import unittest

from velto_driver import (UiTestCase, _role, _walk, bring_to_front, call_service, log_in_to_home, make_friends,
                          press, pressable, register_member, start_keyring, tree, type, wait_for, wait_for_alert,
                          wait_for_any, wait_for_description, wait_for_starting, wait_until)

TITLE, TEXT, REPLY = "Sunday bike ride", "Meet at the bridge at ten.", "I will bring snacks"
QUICK_ACTIONS = "Chat, call, video message, voice note"
POSTS_BADGE = "New post: press to see their posts"


def posts_badge(header, timeout=30):
    """The picture inside a quick-actions header whose post badge opens the member's posts card:
    it reads as a push button that says so."""
    def badge():
        header.clear_cache()
        return next((node for node, _ in _walk(header)
                     if _role(node) == "push button" and POSTS_BADGE in (node.description or "")), None)
    return wait_until(badge, "a posts badge in the header", timeout, lambda: f"the header:\n{tree(header)}")


class PostsTest(UiTestCase):
    time_limit = 280

    def test_the_posts_badge_opens_the_friend_s_posts_card_and_the_post_takes_a_reaction_and_a_reply(self):
        start_keyring(self)
        service = self.start_service()
        anna_member, ben_member = (register_member(service, name) for name in ("anna", "ben"))
        make_friends(service, anna_member, ben_member)
        ben = self.start_client_driver(service)
        ben.start()
        ben.sign_in(ben_member.number, ben_member.handle, ben_member.password)
        posted = ben.run("post", {"title": TITLE, "text": TEXT}, "posted")["post"]

        anna_app = self.start_app(service)
        anna = log_in_to_home(anna_app, anna_member)
        bring_to_front(anna_app)
        # Written once her window's device has its keys, so that the line opens there.
        ben.chat_start()
        ben.chat_send(anna_member.user_id, "see my post")
        # Once her posts have synced his post waits for her, and his picture carries the badge.
        wait_for_description(pressable(anna, "Feed"), "1 new", timeout=60)
        # His chat's row carries the quick actions; their header shows his picture.
        press(wait_for(anna, "push button", QUICK_ACTIONS, timeout=60))
        press(posts_badge(wait_for(anna, "push button", ben_member.pin)))
        wait_for_starting(anna, "Posts (1)")

        # The card is open on his post; the post's page takes her reaction and her reply.
        press(wait_for_starting(anna, f"New, {TITLE}"))
        press(wait_for(anna, "push button", "React \U0001F44D"))
        press(wait_for(anna, "push button", "Reply"))
        _, field = wait_for_any(anna, [("text", "Write a public reply"), ("text", f"Write to {ben_member.pin}")],
                                timeout=30)
        type(field, REPLY)
        press(wait_for(anna, "push button", "Send"))
        wait_for_alert(anna, "Sent")

        # The service holds both for Ben, the author.
        replies = call_service(service, f"/api/statuses/{posted['id']}/replies", token=ben_member.token)
        self.assertIn(REPLY, str(replies["replies"]))
        # The reaction went first, on its own call.
        wait_until(lambda: call_service(service, "/api/statuses/mine", token=ben_member.token)["statuses"][0].get("reactions"),
                   "Anna's reaction reaching the service")


if __name__ == "__main__":
    unittest.main()
