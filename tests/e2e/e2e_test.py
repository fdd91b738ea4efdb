#!/usr/bin/python3
"""Vantoli as a person meets it: a real X display without a window manager, a session pointing at a
small library of real MP3 files, the splash closed with a key, "Pick 'Em" clicked at its place, the
playlist checked and played by real players, the window closed and the session file checked.

Usage: e2e_test.py PROGRAM ARTIFACTS
PROGRAM is the built or installed vantoli; ARTIFACTS receives the screenshots and the logs."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from Xlib import X, display, protocol

import e2e_support as support
from e2e_support import Failure, check, run, set_file_bytes, twips_to_pixels, wait_for

BUDGET_BYTES = 32 * 1024 * 1024  # Combo1's preset "32" MB
LIST_NAME = b"vantoli"  # ListName's preset
# "Pick 'Em" in the main window's client area: left, top, width, height in twips.
PICK_EM_TWIPS = (5160, 3360, 1092, 612)
# The main window's caption: "Vantoli v" and the major and minor version of the top CMakeLists.txt.
VERSION = re.search(r"project\(Vantoli VERSION (\d+)\.(\d+)",
                    (Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text())
MAIN_CAPTION = f"Vantoli v{VERSION[1]}.{VERSION[2]}"


def make_mp3(path, frequency):
    """One second of a sine tone, encoded by lame from raw samples that ffmpeg makes."""
    path.parent.mkdir(parents=True, exist_ok=True)
    tone = run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"sine=frequency={frequency}:duration=1",
                "-ac", "1", "-ar", "44100", "-f", "s16le", "-"])
    check(tone.returncode == 0, f"ffmpeg made a tone: {tone.stderr.decode(errors='replace')}")
    encoded = run(["lame", "--quiet", "-r", "-s", "44.1", "--bitwidth", "16", "-m", "m", "--signed",
                   "--little-endian", "-b", "64", "-", os.fsdecode(path)], input=tone.stdout)
    check(encoded.returncode == 0 and path.stat().st_size > 0, f"lame wrote {path}")


def make_library(library):
    """The fixture library; returns the files that belong in the playlist and the ones that must not."""
    road, more, old = b"Road Trip", "Mehr Müsik".encode(), b"Road Trip/Old"
    wanted = [
        road + b"/01 Highway Song.mp3",
        road + "/Café Ñandú – Canción.mp3".encode(),
        road + b"/Bj\xf6rk Latin-1.mp3",  # not valid UTF-8: must reach the playlist byte for byte
        road + b"/LOUD.MP3",
        road + b"/Sub Dir/Deep Cut.mp3",
        more + "/Straße Nr. 7.mp3".encode(),
    ]
    unwanted = [
        road + b"/.hidden.mp3",
        road + b"/.cache/inside hidden folder.mp3",
        old + b"/Excluded Oldie.mp3",
        old + b"/Older/Excluded Deeper.mp3",
    ]
    root = os.fsencode(library)
    for number, name in enumerate(wanted + unwanted):
        make_mp3(Path(os.fsdecode(root + b"/" + name)), 220 + 110 * number)
    (library / "Road Trip" / "notes.txt").write_bytes(b"not music\r\n")
    (library / "Road Trip" / "cover.mp3.jpg").write_bytes(b"\xff\xd8\xff")
    search = [root + b"/" + road, root + b"/" + more]
    exclude = [root + b"/" + old]
    return search, exclude, {root + b"/" + name for name in wanted}, {root + b"/" + name for name in unwanted}


def start_display(work):
    """Xvfb on the first free display number, which it writes to the pipe."""
    read_end, write_end = os.pipe()
    log = open(work / "xvfb.log", "wb")
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                              pass_fds=[write_end], stdout=log, stderr=subprocess.STDOUT)
    os.close(write_end)
    with os.fdopen(read_end) as numbers:
        number = numbers.readline().strip()
    check(number.isdigit(), "Xvfb started")
    return server, f":{number}"


def visible_windows(env, *query):
    found = run(["xdotool", "search", "--onlyvisible", *query], env=env)
    return [int(line) for line in found.stdout.split()]


def window_geometry(env, window):
    """Position and size of a top-level window; without a window manager, its client area."""
    shown = run(["xdotool", "getwindowgeometry", "--shell", str(window)], env=env)
    values = dict(line.split("=", 1) for line in shown.stdout.decode().split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def close_window(display_name, window):
    """What the close box does: WM_DELETE_WINDOW, which xdotool's windowclose does not send."""
    connection = display.Display(display_name)
    target = connection.create_resource_object("window", window)
    protocols = connection.intern_atom("WM_PROTOCOLS")
    delete = connection.intern_atom("WM_DELETE_WINDOW")
    message = protocol.event.ClientMessage(window=target, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    target.send_event(message, event_mask=X.NoEventMask)
    connection.flush()
    connection.close()


def check_playlist(playlist_path, wanted, unwanted):
    content = playlist_path.read_bytes()
    check(content.endswith(b"\r\n"), "the playlist ends with CR LF")
    lines = content[:-2].split(b"\r\n")
    bare_ends = [line for line in lines if b"\r" in line or b"\n" in line]
    check(not bare_ends, f"every playlist line ends with CR LF alone: {bare_ends}")
    check(len(lines) == len(set(lines)), "no file twice in the playlist")
    not_files = [line for line in lines if not os.path.isfile(line)]
    check(not not_files, f"every playlist line is an existing file: {not_files}")
    check(not set(lines) & unwanted, f"no hidden or excluded file in the playlist: {sorted(set(lines) & unwanted)}")
    total = sum(os.path.getsize(line) for line in lines)
    check(total <= BUDGET_BYTES, f"the total {total} is within the budget")
    # The whole library fits the budget, so the fill takes every file the walk found.
    check(set(lines) == wanted, f"the playlist holds every wanted file: missing {sorted(wanted - set(lines))}, "
          f"extra {sorted(set(lines) - wanted)}")
    return lines


def play(lines, playlist_path, artifacts):
    for line in lines:
        probe = run(["ffprobe", "-v", "error", "-show_entries", "format=format_name,duration", "-of",
                     "default=noprint_wrappers=1", os.fsdecode(line)])
        fields = dict(field.split("=", 1) for field in probe.stdout.decode().split())
        check(probe.returncode == 0 and fields.get("format_name") == "mp3"
              and abs(float(fields.get("duration", "0")) - 1.0) < 0.1, f"ffprobe reads {line!r} as a 1 s MP3")
        decoded = run(["ffmpeg", "-v", "error", "-xerror", "-i", os.fsdecode(line), "-f", "null", "-"])
        check(decoded.returncode == 0 and not decoded.stderr, f"ffmpeg decodes {line!r} without an error")
    played = run(["mpv", "--no-config", "--ao=null", "--ao-null-untimed", "--vo=null", "--msg-level=all=info",
                  f"--playlist={playlist_path}"])
    (artifacts / "mpv.log").write_bytes(played.stdout + played.stderr)
    check(played.returncode == 0, "mpv plays the playlist and exits 0")
    check(played.stdout.count(b"Playing: ") == len(lines), "mpv plays every entry of the playlist")


def main():
    program = Path(sys.argv[1]).resolve()
    artifacts = Path(sys.argv[2]).resolve()
    artifacts.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="vantoli-e2e-"))
    server = app = None
    try:
        home = work / "home"
        desktop = home / "Fake Desktop"
        (home / ".config").mkdir(parents=True)
        (home / ".config" / "user-dirs.dirs").write_text('XDG_DESKTOP_DIR="$HOME/Fake Desktop"\n')
        runtime = work / "runtime"
        runtime.mkdir(mode=0o700)
        search, exclude, wanted, unwanted = make_library(work / "library")
        session = set_file_bytes(search, exclude)
        (work / "session.vtl").write_bytes(session)

        server, display_name = start_display(work)
        env = {"PATH": os.environ["PATH"], "DISPLAY": display_name, "HOME": str(home),
               "XDG_CONFIG_HOME": str(home / ".config"), "XDG_RUNTIME_DIR": str(runtime), "LANG": "C.UTF-8",
               "QT_QPA_PLATFORM": "xcb"}
        app_log = open(artifacts / "vantoli.log", "wb")
        # The program reads no command line, so options that Qt itself would take from one change
        # nothing: obeyed, -platform would keep every window off this display, -reverse mirror them.
        app = subprocess.Popen([str(program), "-platform", "offscreen", "-reverse"], cwd=work, env=env,
                               stdout=app_log, stderr=subprocess.STDOUT)

        splash = wait_for("the splash", lambda: visible_windows(env, "--pid", str(app.pid)), 20)[0]
        run(["import", "-window", "root", str(artifacts / "e2e-splash.png")], env=env)
        check(not visible_windows(env, "--name", f"^{MAIN_CAPTION}$"), "the main window waits for the splash")
        pressed = time.monotonic()
        run(["xdotool", "key", "space"], env=env)
        main_window = wait_for("the main window", lambda: visible_windows(env, "--name", f"^{MAIN_CAPTION}$"), 10)[0]
        check(time.monotonic() - pressed < 2.5, "the key closed the splash before its timer")
        check(splash not in visible_windows(env, "--pid", str(app.pid)), "the splash is gone")

        left, top, width, height = window_geometry(env, main_window)
        check((width, height) == (twips_to_pixels(8064), twips_to_pixels(6492)), f"the main window is {width} x {height}")
        pick_left, pick_top, pick_width, pick_height = (twips_to_pixels(t) for t in PICK_EM_TWIPS)
        run(["xdotool", "mousemove", "--window", str(main_window), str(pick_left + pick_width // 2),
             str(pick_top + pick_height // 2), "click", "1"], env=env)

        playlist_path = desktop / (LIST_NAME.decode() + ".m3u")
        wait_for("the playlist on the Desktop", playlist_path.exists, 30)
        time.sleep(0.5)  # let the window paint the playlist for the screenshot
        run(["import", "-window", "root", str(artifacts / "e2e-screen.png")], env=env)
        run(["import", "-window", str(main_window), str(artifacts / "e2e-window.png")], env=env)

        lines = check_playlist(playlist_path, wanted, unwanted)
        play(lines, playlist_path, artifacts)

        close_window(display_name, main_window)
        check(app.wait(timeout=10) == 0, "the program ends with status 0 when its window closes")
        app = None
        check((work / "session.vtl").read_bytes() == session, "session.vtl holds the same set, byte for byte")
    except Failure as failure:
        print(f"FAILED: {failure}")
        print(f"e2e: {support.passed} passed, 1 failed")
        return 1
    finally:
        if app is not None:
            app.kill()
            app.wait()
        if server is not None:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)
    print(f"e2e: {support.passed} passed, 0 failed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
