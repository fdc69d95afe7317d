"""The program signed out starts without what only a call, the test camera or the English model
needs: once its welcome page shows, none of GStreamer's libraries (its WebRTC ones with libnice,
GUPnP and libsoup, or the core and app ones the test camera uses), pocketsphinx or the numeric
libraries under it is mapped into it. The calls load theirs with their device's module at the
first call (test_call walks a call through it), the test camera with its module when it is first
asked for (test_camera_page), the transcriber with its decoder's module at the first recording it
reads (test_transcriber_card). The test camera is set for this run, so its setting alone loads
nothing."""

import os
import unittest

from velto_driver import UiTestCase, set_environment, wait_for_root_screen

# The libraries that only a call, the test camera or the English model needs, by the start of
# their file names.
LATER_LIBRARIES = ("libgstreamer-", "libgstapp-", "libgstbase-", "libgstvideo-", "libgstwebrtc-", "libgstsdp-",
                   "libnice.", "libgupnp-", "libgssdp-", "libsoup-", "libvelto_webrtc_gst.", "libvelto_camera_gst.",
                   "libpocketsphinx.", "libsphinxbase.", "libblas.", "liblapack.", "libgfortran.", "libvelto_sphinx.")


def mapped_libraries(pid):
    """The file names of the shared objects mapped into the process."""
    with open(f"/proc/{pid}/maps") as maps:
        return {os.path.basename(line.split()[-1]) for line in maps if ".so" in line}


class StartUpLibrariesTest(UiTestCase):
    def test_the_signed_out_program_maps_none_of_the_later_libraries(self):
        set_environment(self, "VELTO_CAMERA_PIPELINE", "videotestsrc is-live=true pattern=ball")
        service = self.start_service()
        app = self.start_app(service)
        wait_for_root_screen(app.window())

        mapped = mapped_libraries(app.process.pid)
        self.assertIn("libapp.so", mapped)
        self.assertEqual(sorted(name for name in mapped if name.startswith(LATER_LIBRARIES)), [])


if __name__ == "__main__":
    unittest.main()
