#!/usr/bin/python3
"""vantoli.exe under wine as a person meets it: a fixture library on a drive letter of its own, the
program started from a working folder with a session.vtl, the splash closed with a key, "Pick 'Em"
clicked at its place in the control table, the playlist read from the folder that the registry's
Desktop value names, then the window closed with its close box and the session file checked. Then
once more under a window manager (openbox), as most people run wine: the splash must get the
keyboard from it, a border dragged must snap back, and Alt+F4 must close the window.

Usage: wine_e2e_test.py PROGRAM WINE_ENV PREFIX ARTIFACTS
PROGRAM is vantoli.exe, WINE_ENV the wrapper that runs wine in PREFIX; the X display (DISPLAY) and
the wine server are the caller's. ARTIFACTS receives screenshots and the program's log."""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

import e2e_support as support
from e2e_support import Failure, check, run, set_file_bytes, twips_to_pixels, wait_for

MAIN_CAPTION = "Vantoli v1.3"
# The client area, held at 8064 x 6492 twips, and "Pick 'Em" in it: left, top, width, height.
CLIENT_TWIPS = (8064, 6492)
PICK_EM_TWIPS = (5160, 3360, 1092, 612)
LIST_NAME = "vantoli"  # ListName's preset
DRIVE = "m:"
SHELL_FOLDERS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders"


def visible_windows(name):
    found = run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"])
    return [int(line) for line in found.stdout.split()]


def splash_windows():
    """The splash, which has no caption: the program's visible window with an empty name."""
    found = run(["xdotool", "search", "--onlyvisible", "--classname", r"^vantoli\.exe$"])
    return [window for window in map(int, found.stdout.split())
            if run(["xdotool", "getwindowname", str(window)]).stdout.strip() == b""]


def window_geometry(window):
    shown = run(["xdotool", "getwindowgeometry", "--shell", str(window)])
    values = dict(line.split("=", 1) for line in shown.stdout.decode().split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def screenshot(artifacts, name):
    if shutil.which("import"):
        run(["import", "-window", "root", str(artifacts / f"{name}.png")])


def set_managed(wine_env, prefix, managed):
    """Whether wine leaves its windows to the window manager (the default) or frames them itself."""
    run([*wine_env, prefix, "wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d",
         "Y" if managed else "N", "/f"], stdin=subprocess.DEVNULL)


def focused_window():
    shown = run(["xdotool", "getwindowfocus"])
    return int(shown.stdout) if shown.returncode == 0 and shown.stdout.strip().isdigit() else None


def under_window_manager(program, wine_env, prefix, artifacts, work):
    """The program under openbox: the splash closed by a key that only the window manager can send it,
    a resize by the manager undone, and Alt+F4."""
    ready = work / "openbox-ready"
    manager = subprocess.Popen(["openbox", "--sm-disable", "--startup", f"touch '{ready}'"], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    started = None
    log = open(artifacts / "vantoli-managed.log", "wb")
    try:
        wait_for("openbox", ready.exists, 10)
        set_managed(wine_env, prefix, True)
        started = subprocess.Popen([*wine_env, prefix, "wine", str(program)], cwd=work, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT)
        splash = wait_for("the splash under openbox", splash_windows, 30)[0]
        # Before Timer1 closes it: a splash the manager gives no keyboard never sees a key.
        wait_for("the splash to have the keyboard", lambda: focused_window() == splash, 2)
        screenshot(artifacts, "managed-splash")
        run(["xdotool", "key", "q"])
        form = wait_for("the main window under openbox", lambda: visible_windows(MAIN_CAPTION), 10)[0]
        client = tuple(twips_to_pixels(t) for t in CLIENT_TWIPS)
        wait_for("the main window at its size", lambda: window_geometry(form)[2:] == client, 5)
        # What a border dragged does: the manager gives the window another size on the screen.
        run(["xdotool", "windowsize", str(form), str(client[0] + 160), str(client[1] + 120)])
        wait_for("the size to snap back", lambda: window_geometry(form)[2:] == client, 5)
        screenshot(artifacts, "managed-form1")
        wait_for("the main window to have the keyboard", lambda: focused_window() == form, 5)
        run(["xdotool", "key", "alt+F4"])
        check(started.wait(20) == 0, "Alt+F4 ended the program under openbox")
    finally:
        if started is not None and started.poll() is None:
            started.kill()
            started.wait()
        log.close()
        manager.terminate()
        manager.wait(10)
        set_managed(wine_env, prefix, False)


def make_library(library):
    """The fixture library as the program sees it on the drive; returns the paths that belong in the
    playlist, in the ANSI code page (1252), and the exclude folder."""
    wanted = {
        "music/Road Trip/01 Highway Song.mp3": 4000,
        "music/Road Trip/LOUD.MP3": 5000,
        "music/Road Trip/Sub Dir/Deep Cut.mp3": 6000,
        "music/Café.mp3": 7000,
    }
    unwanted = {
        "music/Old/Excluded Oldie.mp3": 8000,
        "music/Road Trip/notes.txt": 100,
        # No ANSI name: the listing calls give "??.mp3", which names no file, and the lister leaves it out.
        "music/日本.mp3": 9000,
    }
    for name, size in {**wanted, **unwanted}.items():
        path = library / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(b"\xff\xfb" + bytes(size - 2))
    ansi = {(DRIVE.upper() + "\\" + name.replace("/", "\\")).encode("cp1252") for name in wanted}
    return ansi, (DRIVE.upper() + "\\music\\Old").encode()


def desktop_folder(wine_env, prefix):
    """The registry's Desktop value, as a path of the host."""
    query = run([*wine_env, prefix, "wine", "reg", "query", SHELL_FOLDERS, "/v", "Desktop"], stdin=subprocess.DEVNULL)
    line = next((l for l in query.stdout.decode(errors="replace").splitlines() if "REG_SZ" in l), None)
    check(line is not None, f"the registry names a Desktop folder: {query.stdout!r}")
    windows_path = line.split("REG_SZ", 1)[1].strip()
    unix = run([*wine_env, prefix, "winepath", "-u", windows_path], stdin=subprocess.DEVNULL)
    return Path(unix.stdout.decode().strip())


def main():
    program, wine_env, prefix, artifacts = Path(sys.argv[1]).resolve(), [sys.argv[2]], sys.argv[3], Path(sys.argv[4])
    artifacts.mkdir(parents=True, exist_ok=True)
    check("DISPLAY" in os.environ, "an X display is given")
    with tempfile.TemporaryDirectory(prefix="vantoli-wine-e2e-") as temp:
        temp = Path(temp)
        library, work = temp / "library", temp / "work"
        work.mkdir()
        wanted, excluded = make_library(library)
        drive = Path(prefix) / "dosdevices" / DRIVE
        if drive.is_symlink():
            drive.unlink()
        drive.symlink_to(library)
        session = set_file_bytes([DRIVE.upper().encode() + b"\\music"], [excluded])
        (work / "session.vtl").write_bytes(session)
        # No window manager runs on the display: wine frames its windows itself, as the geometry below
        # takes it.
        set_managed(wine_env, prefix, False)
        desktop = desktop_folder(wine_env, prefix)
        playlist = desktop / f"{LIST_NAME}.m3u"
        playlist.unlink(missing_ok=True)

        log = open(artifacts / "vantoli.log", "wb")
        started = subprocess.Popen([*wine_env, prefix, "wine", str(program)], cwd=work, stdin=subprocess.DEVNULL,
                                   stdout=log, stderr=subprocess.STDOUT)
        try:
            splash = wait_for("the splash", splash_windows, 30)[0]
            screenshot(artifacts, "splash")
            run(["xdotool", "windowfocus", "--sync", str(splash)])
            run(["xdotool", "key", "q"])
            form = wait_for("the main window", lambda: visible_windows(MAIN_CAPTION), 10)[0]
            check(not splash_windows(), "the key closed the splash")
            # Long before Timer1's 3 seconds would have.
            left, top, width, height = window_geometry(form)
            client_width, client_height = (twips_to_pixels(t) for t in CLIENT_TWIPS)
            # Wine draws the frame itself: the same border left, right and below, the caption above it.
            border = (width - client_width) // 2
            check(border >= 0 and height - client_height - border > border, f"a framed window of {width}x{height}")
            client_left, client_top = left + border, top + height - client_height - border
            screenshot(artifacts, "form1")

            x = client_left + twips_to_pixels(PICK_EM_TWIPS[0] + PICK_EM_TWIPS[2] // 2)
            y = client_top + twips_to_pixels(PICK_EM_TWIPS[1] + PICK_EM_TWIPS[3] // 2)
            run(["xdotool", "mousemove", str(x), str(y), "click", "1"])
            wait_for("the playlist on the Desktop", lambda: playlist.exists() and playlist.stat().st_size > 0, 20)
            screenshot(artifacts, "picked")
            text = playlist.read_bytes()
            check(text.endswith(b"\r\n"), "every line ends in CR LF")
            lines = text[:-2].split(b"\r\n")
            check(len(lines) == len(set(lines)), f"no line twice: {lines}")
            check(set(lines) == wanted, f"the playlist holds the wanted files and nothing else: {lines}")

            # The close box, at the right end of the caption that wine draws.
            run(["xdotool", "mousemove", str(left + width - border - 10), str(top + border + 8), "click", "1"])
            check(started.wait(20) == 0, "the program ended with 0 once its window was closed")
            check((work / "session.vtl").read_bytes() == session, "the session was saved in the working folder")
            under_window_manager(program, wine_env, prefix, artifacts, work)
        finally:
            if started.poll() is None:
                started.kill()
                started.wait()
            log.close()
            drive.unlink(missing_ok=True)
            playlist.unlink(missing_ok=True)


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"wine end-to-end: FAILED: {failure}")
        print(f"0 passed, 1 failed")
        sys.exit(1)
    print(f"wine end-to-end: {support.passed} checks")
    print(f"{support.passed} passed, 0 failed")
