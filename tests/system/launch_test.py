"""How the program is started: its arguments, its environment, a second start, a start after a crash."""
import os
import signal
import unittest

from support import accessible, x11
from support.covering import MIDNIGHT
from support.programs import BIN, Process, clear_key, scratch, store_key
from support.scene import XTERM, Scene
from support.scripted_service import ScriptedService, state
from support.waiting import stays, until

REPLY = "I will focus now"


def lower_left_corner(focus):
    """A place in our window where the blocking screen is plain and the settings are light."""
    x, y, _, height = x11.geometry_of(focus.own_window())
    return x + 3, y + height - 3


class Arguments(Scene):
    def assert_settings(self, focus):
        accessible.wait_for(focus.pid, name="Permissions")
        accessible.wait_for(focus.pid, name="Focus inactive")
        until(lambda: min(x11.pixel(*lower_left_corner(focus))) > 200, "the settings are drawn")
        self.assertFalse(accessible.find(focus.pid, name="Orvanta crown"))
        self.assertFalse(accessible.find(focus.pid, "push button", REPLY))

    def assert_blocking_screen(self, focus, has_reply):
        accessible.wait_for(focus.pid, "image", "Orvanta crown")
        for text in ("You own your time, your orvanta.", "Persevere in the exact fulfillment of the duties of the moment.", "The Way, 825"):
            accessible.wait_for(focus.pid, "label", text)
        until(lambda: x11.pixel(*lower_left_corner(focus)) == MIDNIGHT, "the blocking screen is drawn")
        self.assertEqual(len(accessible.find(focus.pid, "push button", REPLY)), 1 if has_reply else 0)
        self.assertFalse(accessible.find(focus.pid, name="Permissions"))
        self.assertFalse(focus.covers())

    def test_without_arguments_the_settings_are_shown(self):
        focus = self.focus()
        window = focus.own_window()
        self.assertEqual(x11.name_of(window), "Orvanta Focus")
        self.assertEqual(x11.geometry_of(window)[2:], (720, 760))
        self.assertEqual(x11.minimum_size_of(window), (560, 620))
        self.assert_settings(focus)

    def test_focus_active_shows_the_blocking_screen_without_a_reply(self):
        focus = self.focus("--focus-active")
        self.assert_blocking_screen(focus, has_reply=False)

    def test_focus_active_stays_so_without_a_key_and_covers(self):
        focus = self.active_focus(XTERM)
        self.xterm()
        self.assert_covered(focus)

    def test_blocked_preview_shows_the_blocking_screen_without_a_reply(self):
        focus = self.focus("--blocked-preview", applications=[XTERM])
        self.assert_blocking_screen(focus, has_reply=False)
        self.xterm()  # a preview is no focus
        self.assert_stays_uncovered(focus)

    def test_blocked_application_preview_shows_the_reply_that_closes_the_window(self):
        focus = self.focus("--blocked-application-preview")
        self.assert_blocking_screen(focus, has_reply=True)
        accessible.press(accessible.find(focus.pid, "push button", REPLY)[0])
        self.assertEqual(focus.wait(), 0)

    def test_the_reply_of_the_preview_takes_the_keyboard(self):
        focus = self.focus("--blocked-application-preview")
        self.assert_blocking_screen(focus, has_reply=True)
        until(lambda: x11.has_keyboard(focus.own_window()), "our window has the keyboard")
        x11.key("Return")
        self.assertEqual(focus.wait(), 0)

    def test_both_previews_together_show_the_reply(self):
        focus = self.focus("--blocked-preview", "--blocked-application-preview")
        self.assert_blocking_screen(focus, has_reply=True)

    def test_focus_active_with_the_preview_shows_the_reply(self):
        focus = self.focus("--focus-active", "--blocked-application-preview")
        self.assert_blocking_screen(focus, has_reply=True)

    def test_arguments_are_matched_whole_and_exactly(self):
        focus = self.focus("--Focus-Active", "--focus-active=1", "-focus-active", "--blocked", "--blocked-preview ", "focus-active", "--ui-tests")
        self.assert_settings(focus)

    def test_arguments_are_found_anywhere_among_others(self):
        focus = self.focus("--nothing", "word", "--focus-active", "--more")
        self.assert_blocking_screen(focus, has_reply=False)

    def test_a_service_that_answers_no_ends_a_focus_that_was_asked_for(self):
        store_key("a key")
        self.addCleanup(clear_key)
        service = ScriptedService(state(False))
        self.addCleanup(service.stop)
        focus = self.focus("--focus-active", origin=service.origin)
        self.assert_settings(focus)


class UiTest(Scene):
    def test_ui_test_erases_the_local_lists_and_touches_no_cloud(self):
        config = scratch("config")
        first = self.focus(domains=["example.com"], applications=[XTERM], config=config)
        first.wait_for_stored([XTERM[0]], ["example.com"])
        first.own_window()  # which comes when all is stored
        first.stop()
        content, time = first.synced_file.read_bytes(), first.synced_file.stat().st_mtime_ns

        focus = self.focus("--ui-test", config=config, synced=first.synced)
        accessible.wait_for(focus.pid, name="No websites blocked")
        accessible.wait_for(focus.pid, name="No applications blocked")
        focus.wait_for_stored([])
        self.assertEqual((first.synced_file.read_bytes(), first.synced_file.stat().st_mtime_ns), (content, time))

        first.write_lists(domains=["other.example"])
        content, time = first.synced_file.read_bytes(), first.synced_file.stat().st_mtime_ns
        stays(lambda: not accessible.find(focus.pid, name="other.example"), "the cloud is not read")
        focus.stop()
        self.assertEqual((first.synced_file.read_bytes(), first.synced_file.stat().st_mtime_ns), (content, time))
        self.assertEqual(os.listdir(first.synced), ["orvanta-focus.json"])

    def test_ui_test_makes_no_synced_folder(self):
        folder = scratch("parent") / "synced"
        focus = self.focus("--ui-test", "--focus-active", synced=folder)
        accessible.wait_for(focus.pid, name="Orvanta crown")
        focus.wait_for_stored([])
        self.assertFalse(folder.exists())
        focus.stop()
        self.assertFalse(folder.exists())

    def test_ui_tests_stand_beside_a_running_copy(self):
        focus = self.focus()
        focus.own_window()
        for _ in range(2):
            beside = self.focus("--ui-test")
            beside.own_window()
        self.assertTrue(focus.runs())


class Refusals(Scene):
    def refused(self, environment, status):
        process = self.keep(Process([BIN / "orvanta-focus"], environment))
        self.assertEqual(process.wait(), status, process.output)
        self.assertEqual(len(process.output.splitlines()), 1, process.output)
        self.assertTrue(process.output.startswith("orvanta-focus: "), process.output)
        return process.output

    def test_an_origin_that_is_not_confidential_is_refused(self):
        for origin in (
            "ftp://127.0.0.1", "http://orvanta.example", "http://192.168.0.1:8080", "http://127.0.0.1.example", "garbage", "",
            "https://", "https://user:secret@orvanta.example", "https://orvanta.example/path", "file:///etc/passwd",
        ):
            with self.subTest(origin=origin):
                line = self.refused({"ORVANTA_SERVICE_ORIGIN": origin}, 2)
                self.assertIn("ORVANTA_SERVICE_ORIGIN", line)
                self.assertNotIn("secret", line)

    def test_loopback_addresses_and_https_are_taken(self):
        for origin in ("http://127.0.0.1:9", "http://localhost:9", "http://[::1]:9", "https://127.0.0.1:9", "https://127.0.0.1:9/"):
            with self.subTest(origin=origin):
                focus = self.focus("--ui-test", origin=origin)
                focus.own_window()
                focus.stop()

    def test_without_a_display_it_says_so(self):
        origin = "http://127.0.0.1:9"
        for environment in (
            {"DISPLAY": None}, {"DISPLAY": ""}, {"DISPLAY": ":4242"}, {"DISPLAY": "nonsense"},
            {"DISPLAY": None, "QT_QPA_PLATFORM": None}, {"QT_QPA_PLATFORM": "wayland"},
        ):
            with self.subTest(environment=environment):
                self.refused({"ORVANTA_SERVICE_ORIGIN": origin, **environment}, 1)


class SecondStart(Scene):
    def start_again(self, focus, *arguments, output=""):
        second = self.keep(Process([BIN / "orvanta-focus", *arguments], {"ORVANTA_SERVICE_ORIGIN": "http://127.0.0.1:9"}))
        self.assertEqual(second.wait(), 0, second.output)
        self.assertEqual(second.output, output)

        def in_front():
            """Looked for anew each time: the window that comes forward is a new one of the window system's."""
            return next((window for window in focus.ordinary_windows() if x11.active_window() == window and x11.has_keyboard(window)), None)

        return until(in_front, "our window is in front and has the keyboard")

    def test_a_second_start_brings_the_window_forward(self):
        focus = self.focus()
        focus.own_window()
        _, terminal = self.xterm()
        self.bring_to_front(terminal)
        window = self.start_again(focus)
        self.assertEqual(x11.stacking()[-1], window)
        self.assertEqual(len(focus.ordinary_windows()), 1)

    def test_a_second_start_says_that_its_arguments_are_not_carried_out(self):
        focus = self.focus()
        focus.own_window()
        line = "orvanta-focus: the copy that runs was shown; the arguments of this start are not carried out\n"
        for argument in ("--blocked-preview", "--blocked-application-preview", "--focus-active"):
            with self.subTest(argument=argument):
                self.start_again(focus, argument, output=line)
        self.start_again(focus, "--nothing", "word")  # which ask for nothing
        accessible.wait_for(focus.pid, name="Focus inactive")
        self.assertFalse(accessible.find(focus.pid, name="Orvanta crown"))

    def test_a_window_that_was_closed_comes_back(self):
        focus = self.focus()
        x11.close(focus.own_window())
        until(lambda: not focus.ordinary_windows(), "the window is closed")
        self.start_again(focus)
        accessible.wait_for(focus.pid, name="Permissions")

    def test_a_window_that_was_iconified_comes_back(self):
        focus = self.focus()
        window = focus.own_window()
        _, terminal = self.xterm()
        x11.iconify(window)
        until(lambda: not x11.is_viewable(window), "the window is iconified")
        self.bring_to_front(terminal)
        self.start_again(focus)

    def test_a_window_on_another_desktop_is_shown(self):
        focus = self.focus()
        window = focus.own_window()
        until(lambda: x11.active_window() == window, "our window is in front")
        self.addCleanup(x11.switch_desktop, 0)
        x11.switch_desktop(2)
        until(lambda: not x11.is_viewable(window), "the window is out of sight")
        self.start_again(focus)

    def test_a_start_after_a_crash_works(self):
        for _ in range(3):
            focus = self.focus()
            focus.own_window()
            focus.kill()
            self.assertEqual(focus.process.returncode, -signal.SIGKILL)
        again = self.focus()
        again.own_window()
        self.start_again(again)
        self.assertEqual(again.output, "")

    def test_many_starts_at_once_leave_one(self):
        environment = {"ORVANTA_SERVICE_ORIGIN": "http://127.0.0.1:9", "XDG_CONFIG_HOME": str(scratch("config"))}
        copies = [self.keep(Process([BIN / "orvanta-focus"], environment)) for _ in range(6)]
        until(lambda: sum(copy.runs() for copy in copies) == 1, lambda: f"one is left of {[copy.process.poll() for copy in copies]}")
        last = next(copy for copy in copies if copy.runs())
        until(lambda: x11.windows(pid=last.pid, name="Orvanta Focus"), "its window is there")
        self.assertEqual([copy.process.returncode for copy in copies if copy is not last], [0] * 5)


class Ending(Scene):
    def test_a_closed_window_goes_on_covering(self):
        focus = self.active_focus(XTERM)
        x11.close(focus.own_window())
        until(lambda: not focus.ordinary_windows(), "the window is closed")
        self.xterm()
        self.assert_stays_covered(focus)
        x11.key("Return")
        self.assert_uncovered(focus)

    def test_the_quit_key_ends_the_program(self):
        focus = self.focus()
        window = focus.own_window()
        until(lambda: x11.has_keyboard(window), "our window has the keyboard")
        x11.key("ctrl+q")
        self.assertEqual(focus.wait(), 0, focus.output)

    def test_the_quit_key_ends_the_program_during_focus(self):
        focus = self.active_focus()
        until(lambda: x11.has_keyboard(focus.own_window()), "our window has the keyboard")
        x11.key("ctrl+q")
        self.assertEqual(focus.wait(), 0, focus.output)

    def test_closing_a_preview_ends_it(self):
        focus = self.focus("--blocked-preview")
        x11.close(focus.own_window())
        self.assertEqual(focus.wait(), 0, focus.output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
