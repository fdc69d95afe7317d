"""Two members in two real program windows share a session on the Connect tab: Anna starts one
and copies its link from the banner, Ben joins it with "Join a session" and the pasted link, both
see the contacts they have in common (each from the contacts backup they keep on the service)
and the people section names the other; Anna pokes Ben, Ben ends the friendship they made on
meeting and asks her again with a request she accepts, Anna shares a contact that Ben saves;
Anna ends it, Ben sees it over, and Anna's past connections keep the numbers Ben allowed to be
remembered."""

import os
import tempfile
import unittest

from velto_driver import (bring_to_front, call_service, choose_file, find_all, log_in_to_home, press, register_member,
                          set_environment, start_keyring, type, UiTestCase, wait_for, wait_for_alert, wait_for_any, wait_gone,
                          wait_for_starting, wait_until)

LINK_COPIED = "Session link copied: "


def seed_backup(service, member, contacts):
    """A contacts backup kept on the service, as the member's stores would have made it."""
    call_service(service, "/api/contacts",
                 {"contacts": [{"name": name, "phones": [{"number": number}]} for name, number in contacts]},
                 token=member.token)


def open_connect(window):
    press(wait_for(window, "push button", "Connect"))
    wait_for(window, "push button", "Start a session")


def answer_session_questions(window, name, confirm, remember=False):
    """The public name a member without one gives first, then the question before a session."""
    field = wait_for_starting(window, "Your name", role="text")
    type(field, name)
    press(wait_for(window, "push button", "Save"))
    wait_for(window, "label", "Show the others my names for contacts we share")
    if remember:
        switch = "Let others here remember we have contacts ve vudari"
        press(wait_for(window, "check box", switch))
    press(wait_for(window, "push button", confirm))


class ConnectSessionTest(UiTestCase):
    time_limit = 280

    def folder(self):
        holder = tempfile.TemporaryDirectory(prefix="velto-saved-")
        self.addCleanup(holder.cleanup)
        return holder.name

    def wait_for_friends(self, service, first, second, friends, timeout=30):
        """Until the service lists the two as friends of each other (or as no friends)."""
        def listed(member, other):
            answer = call_service(service, "/api/zavevid", token=member.token)
            return any(entry.get("userId") == other.user_id for entry in answer["zavevid"])
        wait_until(lambda: (listed(first, second), listed(second, first)) == (friends, friends),
                   f"friends on the service: {not friends}", timeout)

    def test_two_members_share_a_session_from_the_connect_tab(self):
        service = self.start_service()
        # The session's short links are made on the test service's web side too.
        set_environment(self, "VELTO_WEB_URL", service.url)
        start_keyring(self)
        anna_member, ben_member = register_member(service, "anna"), register_member(service, "ben")
        seed_backup(service, anna_member, [("Zed Moreno", "+15550000000"), ("Amy Lindqvist", "+15550000001"),
                                           ("Cal Okafor", "+15550000002")])
        seed_backup(service, ben_member, [("Zed", "+15550000000"), ("Amy L.", "+15550000001"),
                                          ("Quin", "+15551230000")])
        anna_app = self.start_app(service)
        anna = log_in_to_home(anna_app, anna_member)
        ben_app = self.start_app(service)
        ben = log_in_to_home(ben_app, ben_member)

        # Anna starts a session and copies its link.
        bring_to_front(anna_app)
        open_connect(anna)
        press(wait_for(anna, "push button", "Start a session"))
        answer_session_questions(anna, "Anna", "Start")
        wait_for(anna, "label", "Waiting for someone to scan your code…", timeout=40)
        wait_for(anna, "push button", "Session code, enlarge")
        press(wait_for(anna, "push button", "Copy link"))
        link = wait_for_alert(anna, LINK_COPIED)[len(LINK_COPIED):].strip()
        self.assertTrue(link, "the banner carries the link")

        # Ben joins with the pasted link, allowing to be remembered.
        bring_to_front(ben_app)
        open_connect(ben)
        press(wait_for(ben, "push button", "Join a session"))
        type(wait_for(ben, "text", "Or paste a session link or code"), link)
        press(wait_for(ben, "push button", "Join"))
        answer_session_questions(ben, "Ben", "Join", remember=True)

        # Both see what they have in common, and who the other is.
        for window, other in ((ben, "Anna"), (anna, "Ben")):
            wait_for(window, "push button", "Mutual Connections (2)", timeout=60)
            wait_for_starting(window, other)
        wait_for(anna, "push button", "End Session")
        wait_for(ben, "push button", "Exit Session")

        # Anna pokes Ben, and her words show on his screen.
        bring_to_front(anna_app)
        press(wait_for(anna, "push button", "In this session"))
        press(wait_for(anna, "push button", "Poke Ben"))
        type(wait_for(anna, "text", "Say something"), "Hello from Anna")
        press(wait_for(anna, "push button", "Send"))
        wait_for(ben, "label", "Hello from Anna")
        bring_to_front(ben_app)
        press(wait_for(ben, "push button", "Close"))
        wait_gone(ben, "label", "Hello from Anna")

        # Signed in, the two became friends on meeting. Ben ends that, then asks Anna with a
        # request; she says yes, and the service lists them as friends again.
        self.wait_for_friends(service, anna_member, ben_member, True)
        press(wait_for(ben, "push button", "In this session"))
        press(wait_for(ben, "push button", "Unfriend"))
        wait_for(ben, "label", "Unfriend Anna?")
        press(find_all(ben, "push button", "Unfriend")[-1])
        self.wait_for_friends(service, anna_member, ben_member, False)
        press(wait_for(ben, "push button", "Add friend"))
        press(wait_for(ben, "push button", "Send request"))
        bring_to_front(anna_app)
        wait_for(anna, "label", "Ben asks to be your Velto One friend")
        press(wait_for(anna, "push button", "Yes, be friends"))
        self.wait_for_friends(service, anna_member, ben_member, True)

        # Anna shares a contact Ben lacks, and Ben saves it.
        press(wait_for(anna, "push button", "Your contacts (Only visible to you)"))
        press(wait_for(anna, "push button", "Share Cal Okafor with"))
        press(wait_for(anna, "push button", "Next"))
        # The question's "Share", after the code card's own.
        wait_for(anna, "label", "Share this contact?")
        press(find_all(anna, "push button", "Share")[-1])
        bring_to_front(ben_app)
        # A new friend is asked about as a trusted friend first; Ben says no to that.
        shared = ("label", "Anna shared a contact with you")
        while True:
            shown, control = wait_for_any(ben, [shared, ("label", "Is Anna a trusted friend?")])
            if shown == shared:
                break
            press(wait_for(ben, "push button", "No"))
            wait_gone(ben, "label", "Is Anna a trusted friend?")
        press(wait_for(ben, "push button", "Save"))
        # This computer keeps contacts as vCard files: the save dialog asks where.
        saved = os.path.join(self.folder(), "cal.vcf")
        choose_file(ben_app, saved, "Save")
        wait_until(lambda: os.path.exists(saved) and "Cal Okafor" in open(saved, encoding="utf-8").read(),
                   "the shared contact was not saved", 20)

        # Anna ends it; Ben sees it over.
        bring_to_front(anna_app)
        press(wait_for(anna, "push button", "End Session"))
        press(wait_for(anna, "push button", "End permanently"))
        wait_for(anna, "push button", "Start a session")
        wait_for_starting(ben, "The host ended", timeout=60)

        # Anna's past connections keep the two numbers Ben allowed.
        wait_for(anna, "push button", "Past mutual connections")
        wait_for_starting(anna, "Zed Moreno")
        wait_for_starting(anna, "Amy Lindqvist")


if __name__ == "__main__":
    unittest.main()
