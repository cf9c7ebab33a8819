#!/usr/bin/env python3
"""What a screen reader reads of the real window, through AT-SPI.

    a11y_test.py DRIVER SCRATCH_DIR

Run by a11y_test.sh on a private session bus under Xvfb. Writes a 5-line
Shift-JIS file, starts DRIVER on it (the real main window, driven by the
commands it reads) and reads the window as Orca would: the panes' names,
rows and selection, the selection events, the lines a pass changed, the
names of the fields, Tab onto an up-down, the character-kind switch, the
dialogs 文字種変換, 連番の書式 and 複数のファイルに適用, and redo. Every wait is for a condition, with a generous limit.
Exits 77 when the accessibility bus cannot be reached.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WAIT = 120  # seconds: the limit of any one wait, far above what it needs
LINES = ["apple りんご", "バナナ", "Cherry さくらんぼ", "ぶどう", "lemon レモン"]
# The rows an upper-case pass changes.
CHANGED_BY_PASS = [0, 2, 4]
WORKING, COMPARISON = "変換ウィンドウ", "比較ウィンドウ"

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(condition, what):
    """Runs the event loop until condition() holds; False after WAIT seconds."""
    deadline = time.monotonic() + WAIT
    context = GLib.MainContext.default()
    while True:
        pump()
        if condition():
            return True
        if time.monotonic() > deadline:
            print("timed out waiting for " + what, flush=True)
            return False
        # Wakes when an event comes, or after the tick below at the latest.
        context.iteration(True)


GLib.timeout_add(50, lambda: True)  # the tick: wait_for looks again this often


class Driver:
    """The window's program: commands in, "ok COMMAND" answers out."""

    def __init__(self, program, path):
        self.process = subprocess.Popen([program, path], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)
        self.lines = []
        GLib.io_add_watch(self.process.stdout, GLib.IO_IN | GLib.IO_HUP, self._read)

    def _read(self, stream, condition):
        line = stream.readline()
        if not line:
            return False
        self.lines.append(line.rstrip("\n"))
        return True

    def wait_line(self, line):
        return wait_for(lambda: line in self.lines or self.process.poll() is not None,
                        repr(line)) and line in self.lines

    def do(self, command):
        self.lines.clear()
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        ok = self.wait_line("ok " + command)
        check(ok, "the window did: " + command)
        return ok

    def close(self):
        if self.process.poll() is None:
            try:
                self.process.stdin.write("quit\n")
                self.process.stdin.flush()
                self.process.wait(timeout=WAIT)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()


class Events:
    """AT-SPI events seen, in order, as (type, detail1, source role, source
    name, name of the source's parent)."""

    def __init__(self):
        self.seen = []
        pyatspi.Registry.registerEventListener(
            self._note, "object:state-changed:selected", "object:state-changed:focused",
            "object:selection-changed")

    def _note(self, event):
        try:
            source = event.source
            parent = source.parent
            self.seen.append((event.type, event.detail1, source.getRole(), source.name,
                              parent.name if parent else ""))
        except Exception as error:  # the source may be gone already
            self.seen.append((event.type, event.detail1, None, "", str(error)))

    def focused(self):
        """The last object that got the focus."""
        gained = [e for e in self.seen if e[0] == "object:state-changed:focused" and e[1] == 1]
        return gained[-1] if gained else None

    def selection_changes(self, pane):
        return [e for e in self.seen
                if e[0] in ("object:state-changed:selected", "object:selection-changed")
                and (e[3] == pane or e[4] == pane)]


def find(root, role, name):
    return pyatspi.findDescendant(root, lambda a: a.getRole() == role and a.name == name,
                                  breadth_first=True)


def fields(root):
    """Every text field, combo box and spin button under root, but inside
    the panes and the combo boxes' lists."""
    kinds = {pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
             pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON}
    found = []

    def walk(node):
        for child in node:
            if child is None:
                continue
            role = child.getRole()
            if role in kinds:
                found.append(child)
            if role not in (pyatspi.ROLE_LIST, pyatspi.ROLE_COMBO_BOX):
                walk(child)
    walk(root)
    return found


def selected_rows(pane):
    return [i for i in range(pane.childCount)
            if pane[i].getState().contains(pyatspi.STATE_SELECTED)]


def main():
    program, scratch = sys.argv[1], sys.argv[2]
    path = os.path.join(scratch, "五行.txt")
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in LINES).encode("cp932"))

    try:
        desktop = pyatspi.Registry.getDesktop(0)
        desktop.childCount
    except Exception as error:
        print("skipped: the accessibility bus cannot be reached: %s" % error)
        return 77
    events = Events()
    driver = Driver(program, path)
    try:
        if not driver.wait_line("ready"):
            check(False, "the window came up")
            return 1

        def application():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == driver.process.pid:
                    return app
            return None
        if not wait_for(lambda: application() is not None, "the window on the bus"):
            check(False, "the window shows on the accessibility bus")
            return 1
        app = application()

        # No window manager here, so no frame: the window is the client area
        # the layout was drawn for, 632 x 434, below its menu bar.
        frame = app[0]
        bar = pyatspi.findDescendant(frame, lambda a: a.getRole() == pyatspi.ROLE_MENU_BAR)
        if frame is not None and bar is not None:
            outer = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            menu = bar.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            check((outer.width, outer.height - menu.height) == (632, 434),
                  "the window 632 x 434 below its menu bar: %d x %d, menu bar %d high"
                  % (outer.width, outer.height, menu.height))
        else:
            check(False, "the window and its menu bar on the bus")

        # The panes: named lists of their rows, their hints kept.
        panes = {}
        for name in (COMPARISON, WORKING):
            panes[name] = find(app, pyatspi.ROLE_LIST, name)
            check(panes[name] is not None, "a list named " + name)
        if None in panes.values():
            return 1
        working = panes[WORKING]
        for name, pane in panes.items():
            check(pane.description == name, name + " keeps its hint as description")
            check([pane[i].name for i in range(pane.childCount)] == LINES,
                  name + ": rows named by their decoded text")
            check(pane.queryTable().nSelectedRows == 0, name + ": nothing selected at first")

        # Focus entering a pane with no caret line lands on a row and stays.
        driver.do("focus ListBox1")
        row_focused = lambda: (events.focused() or (None,) * 5)[2:5:2] == (
            pyatspi.ROLE_LIST_ITEM, WORKING)
        check(wait_for(row_focused, "a row of the pane focused"),
              "focus entering the pane lands on a row")
        working.name  # a round trip: what the window sent before it is in
        pump()
        check(row_focused() and events.focused()[3] == LINES[0],
              "the focus stays on the first row: %r" % (events.focused(),))

        # Ctrl+A: one selection event, every row selected, counted.
        before = len(events.selection_changes(WORKING))
        driver.do("key Ctrl+A")
        check(wait_for(lambda: len(events.selection_changes(WORKING)) > before,
                       "a selection event"), "Ctrl+A sends a selection event")
        table = working.queryTable()
        check(table.nSelectedRows == len(LINES), "Ctrl+A: %d selected" % table.nSelectedRows)
        check(list(table.getSelectedRows()) == list(range(len(LINES))),
              "Ctrl+A: the selected rows listed")
        check(selected_rows(working) == list(range(len(LINES))),
              "Ctrl+A: every row SELECTED")

        # The caret moved, then a range: each change an event, and the count.
        for keys, rows in (("Down", [1]), ("Shift+Down", [1, 2]), ("Shift+Up", [1])):
            before = len(events.selection_changes(WORKING))
            driver.do("key " + keys)
            check(wait_for(lambda: len(events.selection_changes(WORKING)) > before,
                           "a selection event"), keys + " sends a selection event")
            check(working.queryTable().nSelectedRows == len(rows),
                  "%s: %d selected" % (keys, working.queryTable().nSelectedRows))
            check(selected_rows(working) == rows, "%s: rows %s SELECTED" % (keys, rows))
        check(events.focused()[2:4] == (pyatspi.ROLE_LIST_ITEM, LINES[1]),
              "the caret row has the focus: %r" % (events.focused(),))

        # A pass: the rows it changed say so in both panes, the others do not.
        for name, pane in panes.items():
            check(all(pane[i].description == "" for i in range(len(LINES))),
                  name + ": no row marked before a pass")
        for button in ("CheckBoxT1", "RadioButtonH1", "RadioButtonAll", "Button1"):
            driver.do("click " + button)

        def marked(pane):
            return [i for i in range(pane.childCount) if pane[i].description == "変換で変更"]
        for name, pane in panes.items():
            check(wait_for(lambda: marked(pane) == CHANGED_BY_PASS, "the changed rows"),
                  "%s: rows %s marked as changed: %s" % (name, CHANGED_BY_PASS, marked(pane)))
        check(working[0].name == "APPLE りんご", "the working row shows the pass")

        # Every field named by its label; the up-downs spin buttons.
        found = fields(app)
        unnamed = ["%s at %s" % (f.getRoleName(), f.queryComponent().getExtents(0))
                   for f in found if not f.name]
        check(not unnamed, "every field named: unnamed %s" % unnamed)
        names = {(f.getRole(), f.name) for f in found}
        for role, name in (
                [(pyatspi.ROLE_TEXT, n) for n in ("基準桁数", "指定記号", "増加数", "開始番号",
                                                  "行頭挿入文字列", "連番後挿入文字列",
                                                  "行末挿入文字列")]
                + [(pyatspi.ROLE_COMBO_BOX, n) for n in ("文字コード", "改行コード")]
                + [(pyatspi.ROLE_SPIN_BUTTON, n) for n in ("基準桁数", "増加数")]):
            check((role, name) in names, "%s named %s" % (str(role), name))
        for f in found:
            if f.getRole() == pyatspi.ROLE_SPIN_BUTTON:
                value = f.queryValue()
                check((value.currentValue, value.minimumValue, value.maximumValue) == (1, 1, 100),
                      "%s: value 1 of 1 to 100" % f.name)

        # Tab from the chosen digit-alignment button: the width's up-down is
        # disabled with "桁合わせなし", so the step's is next; Page Up steps it.
        driver.do("click CheckBoxT2")
        driver.do("focus RadioButtonR1")
        driver.do("key Tab")
        step_focused = lambda: (events.focused() or (None,) * 5)[2:4] == (
            pyatspi.ROLE_SPIN_BUTTON, "増加数")
        check(wait_for(step_focused, "the step's up-down focused"),
              "Tab reaches the spin button 増加数: %r" % (events.focused(),))
        driver.do("key PgUp")
        step = find(app, pyatspi.ROLE_SPIN_BUTTON, "増加数")
        check(step is not None and wait_for(lambda: step.queryValue().currentValue == 11,
                                            "the step at 11"),
              "Page Up takes 増加数 to 11")

        # The character-kind switch and the line that says what is chosen.
        check(find(app, pyatspi.ROLE_CHECK_BOX, "文字種変換を有効にする") is not None,
              "a check box named 文字種変換を有効にする")
        check(find(app, pyatspi.ROLE_LABEL, "変換なし") is not None,
              "the kinds' summary line 変換なし")

        def dialog_named(title):
            return find(app, pyatspi.ROLE_DIALOG, title)

        def visit_dialog(opener, title, names):
            """Opens a dialog, reads it, closes it by Escape."""
            driver.do("open " + opener)
            if not wait_for(lambda: dialog_named(title) is not None, "the dialog " + title):
                check(False, "%s opens the dialog %s" % (opener, title))
                return
            dialog = dialog_named(title)
            check(True, "%s opens the dialog %s" % (opener, title))
            buttons = pyatspi.findAllDescendants(
                dialog, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON)
            check(buttons and all(b.name for b in buttons),
                  "%s: its buttons named: %s" % (title, [b.name for b in buttons]))
            unnamed = [f.getRoleName() for f in fields(dialog) if not f.name]
            check(not unnamed, "%s: every field named: unnamed %s" % (title, unnamed))
            seen = {a.name for a in pyatspi.findAllDescendants(dialog, lambda a: True)}
            for name in names:
                check(name in seen, "%s: %s reached" % (title, name))
            driver.do("key Escape")
            check(wait_for(lambda: dialog_named(title) is None, "the dialog closed"),
                  "Escape closes " + title)

        check(pyatspi.findDescendant(app, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON
                                     and a.name.startswith("書式")) is not None,
              "a button named 書式")
        visit_dialog("ButtonK1", "文字種変換", ["英字", "ひらがな・カタカナ", "OK", "キャンセル"])
        visit_dialog("ButtonN1", "連番の書式", ["OK", "キャンセル"])
        visit_dialog("ManyFiles1", "複数のファイルに適用", [])

        # Redo: off until an undo, then it applies the pass again.
        redo = pyatspi.findDescendant(
            app, lambda a: a.getRole() == pyatspi.ROLE_MENU_ITEM and "やり直し" in a.name,
            breadth_first=True)
        check(redo is not None, "a menu item for redo (やり直し)")
        if redo is not None:
            enabled = lambda: redo.getState().contains(pyatspi.STATE_ENABLED)
            check(not enabled(), "redo is off before an undo")
            driver.do("open Undo1")
            check(wait_for(lambda: working[0].name == LINES[0], "the pass taken back"),
                  "undo takes the pass back")
            check(wait_for(enabled, "redo enabled"), "redo is on after an undo")
            action = redo.queryAction()
            names = [action.getName(i) for i in range(action.nActions)]
            if names:
                action.doAction(0)
                check(wait_for(lambda: working[0].name == "APPLE りんご", "the pass again"),
                      "redo, chosen through its action, applies the pass again")
            else:
                check(False, "redo has an action")
    finally:
        driver.close()
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
