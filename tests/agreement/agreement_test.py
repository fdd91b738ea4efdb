#!/usr/bin/python3
"""The two front ends agree: generated sequences of user actions played through the Qt window
(natively, offscreen) and the Win32 window (under wine) over one fixture tree, their transcripts
compared step by step. Each transcript is also held against what the actions must have done, from the
fixture's own table (the rows added, the set files' bytes, a playlist that fits the budget and names
the tree's files), so that both windows doing nothing, or the same wrong thing, fails too.

Usage: agreement_test.py QT_PLAYER [WIN32_PLAYER PREFIX WINE...]
WINE is the command that runs a Windows program in the wine prefix PREFIX; the X display and the wine
server are the caller's. Without the Win32 player, the Qt window is held against the actions alone.
VANTOLI_AGREEMENT_CASES and VANTOLI_AGREEMENT_SEED choose other cases; VANTOLI_AGREEMENT_KEEP names a
folder that receives the script and the transcripts."""

import json
import os
import posixpath
import random
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
from e2e_support import set_file_bytes  # noqa: E402

DRIVE = "v:"
CASES = int(os.environ.get("VANTOLI_AGREEMENT_CASES", "200"))
SEED = int(os.environ.get("VANTOLI_AGREEMENT_SEED", "20261224"))
STEPS = 15
MB = 1024 * 1024

# The fixture tree: every file with its size (sparse), the directories ASCII-named; no file passes
# the smallest budget, so that a pick's first draw always fits.
FILES = {
    "music/a.mp3": 3 * MB + 1234,
    "music/Rock/b.MP3": 5 * MB + 77,
    "music/Rock/70s/c.mp3": 7 * MB + 5,
    "music/Rock/70s/c2.mp3": 2 * MB + 999,
    "music/Rock/80s/d.Mp3": 4 * MB + 31,
    "music/Rock/80s/d2.mp3": 6 * MB + 402,
    "music/Jazz/e.mp3": 8 * MB + 64,
    "music/Jazz/e2.mp3": 1 * MB + 3,
    "music/Jazz/Bebop/f.mp3": 9 * MB + 12,
    "music/Jazz/Bebop/Live/g.mp3": 5 * MB + 500,
    "music/Pop/Café.mp3": 3 * MB + 11,
    "music/Pop/h.mp3": 2 * MB + 700,
    "music/Pop/notes.txt": 100,
    "music/Pop/cover.jpg": 2000,
}
EMPTY_DIRS = ["music/Empty/Deeper"]
BUDGETS = ["64", "32", "16"]
BUTTONS_AFTER_A_NAME = ["PickEm", "AddDir"]
GOOD_NAMES = ["mix", "Late Night", "a-b_c", "  ", ""]
BAD_NAMES = ["mix.m3u", ".hidden", "a/b", "x\\y"]
MESSAGE = "Invalid ListName|Invalid ListName\r\ndo not include path or extension"
# Set files each front end finds in its own folder: (search, exclude) as script paths.
PREPARED_SETS = {
    "<own>/sets/two.vtl": (["<lib>/music/Rock", "<lib>/music/Pop"], ["<lib>/music/Rock/80s"]),
    "<own>/sets/relative.vtl": (["../../music"], ["../../music/Jazz"]),
    "<own>/sets/nowhere.vtl": (["<lib>/music/Nowhere", "<lib>/music/Jazz/Bebop"], []),
}
# A set file that ends early: its first entry is kept.
SHORT_SET = ("<own>/sets/short.vtl", b" 3 \r\n<lib>/music/Pop\r\n", (["<lib>/music/Pop"], []))
MISSING_SET = "<own>/sets/none.vtl"
SAVED_SETS = ["<own>/sets/saved.vtl", "<own>/sets/saved"]


def dirs_of_tree():
    found = {"music"}
    for name in [*FILES, *[d + "/x" for d in EMPTY_DIRS]]:
        parts = name.split("/")[:-1]
        for i in range(1, len(parts) + 1):
            found.add("/".join(parts[:i]))
    return sorted("<lib>/" + d for d in found)


DIRS = dirs_of_tree()


def subdirs_of(directory):
    return sorted((d for d in DIRS if posixpath.dirname(d) == directory), key=str.lower)


def refused(name):
    return any(c in name for c in ".\\/")


def loaded_set(answer, model):
    if answer in PREPARED_SETS:
        return PREPARED_SETS[answer]
    return SHORT_SET[2] if answer == SHORT_SET[0] else model.saved.get(answer)


class Model:
    """What the window must show, from the actions alone. Each directory list keeps its selected row
    by the list box's rule: adding at the end keeps it; removing the selected row, clearing and
    loading a set leave none."""

    def __init__(self):
        self.search, self.exclude = [], []
        self.saved = {}
        # Removes of a row that stayed selected through an Add to its list: the steps that show
        # whether an Add keeps the selection.
        self.removed_after_add = 0
        self.open_window()

    def open_window(self):
        self.open = self.highlighted = "<own>/work"
        self.selected = [None, None]
        self.added_since_select = [False, False]
        self.list_name, self.budget = "vantoli", "32"
        self.answer = None
        self.in_name = False

    def fill_lists(self, search, exclude):
        self.search, self.exclude = list(search), list(exclude)
        self.selected = [None, None]

    def apply(self, step):
        """Plays one step; the messages it must raise, and whether it was a pick that ran."""
        verb, _, argument = step.partition("\t")
        messages, picked = [], False
        if verb == "case":
            self.open_window()
        elif verb == "browse":
            self.open = self.highlighted = argument.partition("\t")[0]
        elif verb == "highlight":
            self.highlighted = argument
        elif verb == "select":
            name, _, row = argument.partition("\t")
            index = 0 if name == "SearchDirList" else 1
            self.selected[index], self.added_since_select[index] = int(row), False
        elif verb == "answer":
            self.answer = None if argument == "-" else argument
        elif verb == "listname":
            self.list_name, self.in_name = argument, True
        elif verb == "budget":
            self.budget = BUDGETS[int(argument)]
        elif verb in ("tab", "click"):
            # The list-name rule runs as the focus leaves the name; a click whose move raised the
            # message is spent on it.
            spent = False
            if self.in_name:
                self.in_name = False
                if self.list_name == "" or refused(self.list_name):
                    spent = self.list_name != ""
                    messages = [MESSAGE] if spent else []
                    self.list_name = "vantoli"
            if verb == "click" and not spent:
                picked = self.click(argument)
        return messages, picked

    def click(self, button):
        if button in ("AddDir", "AddExcludeDir"):
            index = 0 if button == "AddDir" else 1
            (self.search, self.exclude)[index].append(self.highlighted)
            self.added_since_select[index] = True
        elif button in ("RemoveDir", "RemoveExcludeDir"):
            index = 0 if button == "RemoveDir" else 1
            row = self.selected[index]
            if row is not None:
                del (self.search, self.exclude)[index][row]
                self.removed_after_add += self.added_since_select[index]
            self.selected[index] = None
        elif button == "ClearSet":
            self.fill_lists([], [])
        elif button == "LoadSet":
            answer, self.answer = self.answer, None
            loaded = loaded_set(answer, self)
            if loaded:
                self.fill_lists(*loaded)
        elif button == "SaveSet":
            answer, self.answer = self.answer, None
            if answer:
                self.saved[answer] = (list(self.search), list(self.exclude))
        return button == "PickEm"


def generate(rng):
    """The script of every case as lines, and the model that played it; a model of the window keeps
    each action a possible one."""
    model = Model()
    script = []
    for _ in range(CASES):
        lines = [f"case\t{rng.getrandbits(63)}"]
        model.apply(lines[0])
        for _ in range(STEPS):
            for line in generate_action(rng, model):
                model.apply(line)
                lines.append(line)
        lines.append("end")
        script.append(lines)
    return script, model


def generate_action(rng, model):
    kind = rng.choices(
        ["browse", "highlight", "add", "exclude", "select", "remove", "clear", "load", "save", "name", "budget",
         "pick", "select, add, remove"], [3, 2, 2.5, 1.5, 2, 2, 0.4, 1.5, 1, 1.5, 1, 2, 1])[0]
    if kind == "browse":
        return [f"browse\t{rng.choice(DIRS)}" + ("\tkey" if rng.random() < 0.3 else "")]
    if kind == "highlight":
        entries = [model.open]
        if model.open in DIRS:
            entries += subdirs_of(model.open)
            if model.open != "<lib>/music":
                entries.append(posixpath.dirname(model.open))
        return [f"highlight\t{rng.choice(entries)}"]
    if kind in ("add", "exclude") and model.highlighted not in DIRS and rng.random() < 0.8:
        return [f"browse\t{rng.choice(DIRS)}"]
    if kind in ("add", "exclude"):
        return ["click\tAddDir" if kind == "add" else "click\tAddExcludeDir"]
    if kind in ("select", "select, add, remove"):
        lists = [(name, rows) for name, rows in (("SearchDirList", model.search), ("ExcludeDirList", model.exclude))
                 if rows]
        if not lists:
            return generate_action(rng, model)
        name, rows = rng.choice(lists)
        select = f"select\t{name}\t{rng.randrange(len(rows))}"
        if kind == "select":
            return [select]
        # The row selected before an Add to its list is the one that Remove takes out.
        add, remove = ("AddDir", "RemoveDir") if name == "SearchDirList" else ("AddExcludeDir", "RemoveExcludeDir")
        return [select, f"click\t{add}", f"click\t{remove}"]
    if kind == "remove":
        return [f"click\t{rng.choice(['RemoveDir', 'RemoveExcludeDir'])}"]
    if kind == "clear":
        return ["click\tClearSet"]
    if kind == "load":
        return [f"answer\t{rng.choice([*PREPARED_SETS, SHORT_SET[0], MISSING_SET, '-', *model.saved])}",
                "click\tLoadSet"]
    if kind == "save":
        return [f"answer\t{rng.choice([*SAVED_SETS, '-'])}", "click\tSaveSet"]
    if kind == "name":
        leave = rng.choice(["tab", "tab", *BUTTONS_AFTER_A_NAME])
        return [f"listname\t{rng.choice(GOOD_NAMES + BAD_NAMES)}", "tab" if leave == "tab" else f"click\t{leave}"]
    if kind == "budget":
        return [f"budget\t{rng.randrange(len(BUDGETS))}"]
    return ["click\tPickEm"]


class Check:
    """Failed checks: all counted, the first kept (the later ones mostly follow from them)."""

    def __init__(self, front_end):
        self.front_end = front_end
        self.failures = []
        self.count = 0

    def __call__(self, condition, where, what):
        if not condition:
            self.count += 1
            if len(self.failures) < 12:
                self.failures.append(f"{self.front_end}, {where}: {what}")


def resolved(path):
    """A script path's place in the tree: relative entries from the working directory, "<own>" one
    folder below "<lib>"."""
    if not path.startswith("<"):
        path = "<own>/work/" + path
    return posixpath.normpath(path.replace("<own>", "<lib>/own"))


def walked(entry):
    return entry if entry.startswith("<") else "<own>/work/" + entry


def eligible(search, exclude):
    """The files a pick may draw, as the walk names them: each search directory's mp3 files below
    it, none below a directory whose path is an exclude entry as text."""
    excluded = {walked(e) for e in exclude}
    names = []
    for entry in search:
        top = walked(entry)
        for name in FILES:
            if not name.lower().endswith(".mp3") or not ("<lib>/" + name).startswith(resolved(top) + "/"):
                continue
            below = ("<lib>/" + name)[len(resolved(top)) + 1:].split("/")
            dirs = [top + "".join("/" + part for part in below[:i]) for i in range(len(below))]
            if not excluded.intersection(dirs):
                names.append(top + "/" + "/".join(below))
    return names


def size_of(path):
    return FILES.get(resolved(path)[len("<lib>/"):], 0)


def set_text(search, exclude):
    return set_file_bytes([s.encode() for s in search], [e.encode() for e in exclude]).decode()


def check_transcript(records, script, check):
    """The transcript against what the actions must have done."""
    steps = [line for case in script for line in case]
    check(len(records) == len(steps), "the transcript", f"{len(records)} records for {len(steps)} steps")
    model = Model()
    picks = nonempty = 0
    for record, step in zip(records, steps):
        where = f"case {record['case']}, step {step!r}"
        check(record["step"] == step, where, f"the step played was {record['step']!r}")
        check(record["done"], where, "the step could not be done")
        answer = model.answer
        messages, picked = model.apply(step)
        check(record["messages"] == messages, where, f"the messages were {record['messages']}, not {messages}")
        if step == "end":
            check(record["session"] == set_text(model.search, model.exclude), where,
                  f"session.vtl holds {record['session']!r}")
            continue
        if step.startswith("browse"):
            check(record["dir"] == model.open, where, f"the browser shows {record['dir']}")
            check(record["subdirs"] == [posixpath.basename(d) for d in subdirs_of(model.open)], where,
                  f"the browser lists {record['subdirs']}")
        if step == "click\tSaveSet":
            expected = set_text(model.search, model.exclude) if answer else None
            check(record["saved"] == expected, where, f"the set file holds {record['saved']!r}, not {expected!r}")
        if step == "click\tPickEm":
            if picked:
                picks += 1
                nonempty += check_pick(model, record, where, check) > 0
            else:
                check(record["playlist"] is None, where, "a spent click wrote a playlist")
        shown = {"search": model.search, "exclude": model.exclude, "highlighted": model.highlighted,
                 "listName": model.list_name, "budget": model.budget, "caption": "Pick 'Em",
                 "selected": [-1 if row is None else row for row in model.selected]}
        for field, value in shown.items():
            check(record[field] == value, where, f"{field} is {record[field]!r}, not {value!r}")
    # Picks that drew nothing everywhere would pass every check above.
    check(picks > 0 and 2 * nonempty >= picks, "the picks", f"only {nonempty} of {picks} picks drew files")
    return picks, nonempty


def check_pick(model, record, where, check):
    drawn = record["list1"]
    pool = eligible(model.search, model.exclude)
    budget = float(model.budget) * MB
    left = list(pool)
    for name in drawn:
        check(name in left, where, f"{name} is no file of the tree the set lets a pick draw")
        if name in left:
            left.remove(name)
    total = sum(size_of(name) for name in drawn)
    check(record["total"] == str(total), where, f"the total reads {record['total']}, the files add up to {total}")
    check(total <= budget, where, f"{total} bytes pass the budget of {model.budget} MB")
    check(bool(drawn) == bool(pool), where, f"{len(drawn)} files drawn from a pool of {len(pool)}")
    if sum(size_of(name) for name in pool) <= budget:
        check(sorted(drawn) == sorted(pool), where, "a budget that holds every file took only some")
    check(record["playlist"] == "".join(name + "\r\n" for name in drawn), where,
          f"the playlist file holds {record['playlist']!r}")
    return len(drawn)


def make_tree(top):
    for name, size in FILES.items():
        path = top / name
        path.parent.mkdir(parents=True, exist_ok=True)
        with open(path, "wb") as file:
            file.truncate(size)
    for name in EMPTY_DIRS:
        (top / name).mkdir(parents=True, exist_ok=True)
    for own in ("qt", "win"):
        for sub in ("work", "sets", "home/.config"):
            (top / own / sub).mkdir(parents=True, exist_ok=True)


def write_sets(top, own, lib_text, own_text, separator):
    """The prepared set files of one front end, its paths as that platform writes them."""
    native = lambda path: path.replace("<lib>", lib_text).replace("<own>", own_text).replace("/", separator)
    for path, (search, exclude) in PREPARED_SETS.items():
        body = set_file_bytes([native(s).encode() for s in search], [native(e).encode() for e in exclude])
        (top / own / path[len("<own>/"):]).write_bytes(body)
    (top / own / SHORT_SET[0][len("<own>/"):]).write_bytes(native(SHORT_SET[1].decode()).encode())


def compare(qt, win32):
    """The first records where the two windows showed different things."""
    differences = []
    for a, b in zip(qt, win32):
        fields = [key for key in sorted(set(a) | set(b)) if a.get(key) != b.get(key)]
        if fields:
            differences.append((a, b, fields))
    if len(qt) != len(win32):
        differences.append(({"case": "-", "step": "the end"}, {}, [f"{len(qt)} records against {len(win32)}"]))
    return differences


def main():
    qt_player, win32 = sys.argv[1], sys.argv[2:]
    if not Path(qt_player).exists():
        print(f"no Qt player {qt_player}: build the native build's agreement_qt_player first")
        return 1
    script, played = generate(random.Random(SEED))
    if not played.removed_after_add:
        print(f"FAILED: no case removes a row selected before an Add (seed {SEED}, {CASES} cases)")
        return 1
    with tempfile.TemporaryDirectory(prefix="vantoli-agreement-") as temp:
        top = Path(temp)
        make_tree(top)
        write_sets(top, "qt", str(top), str(top / "qt"), "/")
        write_sets(top, "win", DRIVE.upper(), DRIVE.upper() + "\\win", "\\")
        text = "".join(line + "\n" for case in script for line in case)
        (top / "script.txt").write_text(text, encoding="utf-8")
        (top / "qt/runtime").mkdir(mode=0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=str(top / "qt/home"),
                   XDG_CONFIG_HOME=str(top / "qt/home/.config"), XDG_RUNTIME_DIR=str(top / "qt/runtime"))
        players = {"Qt": subprocess.Popen([qt_player, str(top / "script.txt"), str(top / "Qt.json"), str(top),
                                           str(top / "qt")], env=env, stdin=subprocess.DEVNULL)}
        if win32:
            # The tree is the root of a drive of its own, mapped as wine maps every drive.
            drive = Path(win32[1]) / "dosdevices" / DRIVE
            if drive.is_symlink():
                drive.unlink()
            drive.symlink_to(top)
            root = DRIVE.upper()
            # Wine's complaints about the drives it lists for the drive box would bury the findings.
            log = open(top / "wine.log", "wb")
            players["Win32"] = subprocess.Popen([*win32[2:], win32[0], root + "\\script.txt", root + "\\Win32.json",
                                                 root, root + "\\win"], stdin=subprocess.DEVNULL, stderr=log)
        statuses = {name: player.wait() for name, player in players.items()}
        if statuses.get("Win32"):
            print((top / "wine.log").read_text(errors="replace")[-3000:])
        if win32:
            drive.unlink()
        read = lambda name: [json.loads(line) for line in (top / name).read_text(encoding="utf-8").splitlines()] \
            if (top / name).exists() else []
        transcripts = {name: read(name + ".json") for name in players}
        if "VANTOLI_AGREEMENT_KEEP" in os.environ:
            kept = Path(os.environ["VANTOLI_AGREEMENT_KEEP"])
            kept.mkdir(parents=True, exist_ok=True)
            for name in ["script.txt", *(name + ".json" for name in players)]:
                if (top / name).exists():
                    shutil.copy(top / name, kept / name)

    failed = any(statuses.values())
    for name, records in transcripts.items():
        print(f"the {name} player ended with {statuses[name]}")
        check = Check(name)
        picks, nonempty = check_transcript(records, script, check)
        print(f"{name}: {len(records)} steps, {picks} picks, {nonempty} of them drew files")
        for failure in check.failures:
            print("  " + failure)
        if check.count:
            print(f"  {check.count} checks failed")
        failed |= check.count > 0
    differences = compare(transcripts["Qt"], transcripts["Win32"]) if win32 else []
    for a, b, fields in differences[:5]:
        print(f"the windows differ at case {a['case']}, step {a['step']!r} in {', '.join(fields)}:")
        for field in fields[:4]:
            print(f"  Qt:    {field} = {a.get(field)!r}\n  Win32: {field} = {b.get(field)!r}")
    if differences:
        print(f"{len(differences)} steps differ (seed {SEED}, {CASES} cases)")
    failed |= bool(differences)
    agreed = "the windows agree" if win32 else "the Qt window does what the actions ask"
    print("FAILED" if failed else f"{agreed} over {CASES} cases of {STEPS} actions "
          f"({played.removed_after_add} Removes of a row selected before an Add)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
