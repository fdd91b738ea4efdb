#!/usr/bin/python3
"""The Windows installer under wine, as a user meets it: run silently in a fresh prefix, the installed
program started through its Start-menu entry and closed, the entry in Apps and Features, then the
uninstaller that entry names, run silently. Each step is judged by the files and registry entries it
leaves, never by wine's exit status (a program that cannot start under wine still exits with 0). The
portable ZIP's listing is checked too.

Usage: wine_installer_test.py BUILD WINE_ENV ARTIFACTS
BUILD is the Windows build folder after `cpack`, WINE_ENV the wrapper that runs wine in a prefix; the
X display (DISPLAY) is the caller's. The fresh prefix is made in ARTIFACTS and removed when every
check passed."""

import os
import re
import shutil
import subprocess
import sys
import time
import zipfile
from pathlib import Path, PureWindowsPath

import e2e_support as support
from e2e_support import Failure, check, run, set_file_bytes, wait_for
from wine_e2e_test import MAIN_CAPTION, splash_windows, visible_windows

SOURCE = Path(__file__).resolve().parents[2]
INSTALL_FOLDER = r"C:\Program Files\Vantoli"
START_MENU_FOLDER = r"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Vantoli"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantoli"
# The documents both packages hold, and the files of the source they are copies of.


def documents(build, cache):
    """What the packages hold besides the programs, by name in the install folder, with its source:
    the licence, the user's guide and its pictures, and the media libraries with their licences."""
    files = {"LICENSE.txt": SOURCE / "LICENSE"}
    files.update({p.name: p for p in (build / "packaging" / "windows" / "guide").iterdir()})
    media = re.search(r"^VANTOLI_WINDOWS_MEDIA_DIR:PATH=(.*)$", cache, re.M)
    if media and media.group(1):
        folder = Path(media.group(1))
        files.update({p.name: p for p in (folder / "bin").glob("*.dll")})
        files.update({f"licences/{p.name}": p for p in (folder / "licences").iterdir()})
    return files


class Prefix:
    """A wine prefix of the test's own, with the server that its programs share."""

    def __init__(self, wine_env, path):
        self.command = [wine_env]
        self.path = path

    def run(self, *args):
        return run([*self.command, str(self.path), *args], stdin=subprocess.DEVNULL)

    def start(self, *args):
        return subprocess.Popen([*self.command, str(self.path), *args], stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def settle(self, what, seconds=60):
        """Waits until every program of the prefix has ended and the server has written the registry."""
        waiting = self.start("wineserver", "-w")
        try:
            waiting.wait(seconds)
        except subprocess.TimeoutExpired:
            self.run("wineserver", "-k")
            waiting.wait()
            raise Failure(f"{what}: programs of the prefix still running after {seconds} s")

    def host_path(self, windows_path):
        drive, *parts = PureWindowsPath(windows_path).parts
        if drive.upper() != "C:\\":
            raise Failure(f"{windows_path} is not on drive C:")
        return self.path.joinpath("drive_c", *parts)

    def files(self):
        """Every file and folder of drive C:, as paths relative to it (folders end in /)."""
        root = self.path / "drive_c"
        found = set()
        for folder, folders, files in os.walk(root):
            relative = Path(folder).relative_to(root)
            found.update(f"{relative / name}/" for name in folders)
            found.update(str(relative / name) for name in files)
        return found

    def registry(self):
        """Every key and value of the machine's and the user's registry, as the server last saved them."""
        entries = set()
        for hive in ("system.reg", "user.reg"):
            key = None
            for line in (self.path / hive).read_text(encoding="utf-8", errors="replace").splitlines():
                if found := re.match(r"\[(.*)\] \d+$", line):
                    key = found.group(1)
                    entries.add((hive, key, None))
                elif found := re.match(r'(@|"(?:[^"\\]|\\.)*")=', line):
                    entries.add((hive, key, found.group(1)))
        return entries

    def key_values(self, key):
        """The values of a registry key as `reg query` lists them, or None when it finds no such key."""
        listed = self.run("wine", "reg", "query", key).stdout.decode(errors="replace").splitlines()
        full_name = key.replace("HKLM", "HKEY_LOCAL_MACHINE", 1)
        if not any(line.strip().lower() == full_name.lower() for line in listed):
            return None
        values = (re.match(r"\s+(.+?)\s{4}REG_\w+\s{4}(.*)$", line) for line in listed)
        return {found.group(1): found.group(2) for found in values if found}


def u16(data, offset):
    return int.from_bytes(data[offset:offset + 2], "little")


def u32(data, offset):
    return int.from_bytes(data[offset:offset + 4], "little")


def is_64_bit_program(data):
    if data[:2] != b"MZ":
        return False
    header = u32(data, 0x3C)
    return data[header:header + 4] == b"PE\0\0" and u16(data, header + 4) == 0x8664


def shortcut_fields(data):
    """The target and the working folder that a shell link (.lnk) holds, each None when it has none."""
    check(data[:20] == bytes.fromhex("4c000000 01140200 00000000 c0000000 00000046"), "the entry is a shell link")
    flags = u32(data, 20)
    offset = 76
    if flags & 0x1:  # an item list of the target
        offset += 2 + u16(data, offset)
    target = None
    if flags & 0x2:  # the target's volume and local path
        info = data[offset:offset + u32(data, offset)]
        if u32(info, 8) & 0x1:
            start = u32(info, 16)
            target = info[start:info.index(b"\0", start)].decode("cp1252")
        offset += len(info)
    width, encoding = (2, "utf-16-le") if flags & 0x80 else (1, "cp1252")
    strings = {}
    # Name, relative path, working folder, arguments and icon, in this order, each where its flag is set.
    for flag in (0x4, 0x8, 0x10, 0x20, 0x40):
        if flags & flag:
            length = u16(data, offset) * width
            # Wine counts a closing NUL, which Windows leaves out.
            strings[flag] = data[offset + 2:offset + 2 + length].decode(encoding).rstrip("\0")
            offset += 2 + length
    return target, strings.get(0x10)


def check_zip(archive, version, programs, docs):
    top = f"vantoli-{version}-win64/"
    with zipfile.ZipFile(archive) as contents:
        listed = set(contents.namelist())
        folders = {top + name.rsplit("/", 1)[0] + "/" for name in docs if "/" in name}
        check(listed - folders == {top + name for name in [*programs, *docs]},
              f"the ZIP holds the programs and documents alone: {sorted(listed)}")
        check_package_files(lambda name: contents.read(top + name), programs, docs, "the ZIP's")


def check_package_files(read, programs, docs, whose):
    for name in programs:
        check(is_64_bit_program(read(name)), f"{whose} {name} is a 64-bit program")
    for name, source in docs.items():
        check(read(name) == source.read_bytes(), f"{whose} {name} is the source's")


def check_install(prefix, installer, names, version, files_before):
    """The installer's files and its entry in Apps and Features; returns that entry's values."""
    prefix.run("wine", str(installer), "/S")
    prefix.settle("the installer")
    drive_c = prefix.path / "drive_c"
    install_folder, start_menu = prefix.host_path(INSTALL_FOLDER), prefix.host_path(START_MENU_FOLDER)
    installed = {str(install_folder.relative_to(drive_c) / name) for name in [*names, "Uninstall.exe"]}
    installed |= {str(start_menu.relative_to(drive_c) / name) for name in ("Vantoli.lnk", "Uninstall.lnk")}
    installed |= {f"{folder.relative_to(drive_c)}/" for folder in (install_folder, start_menu)}
    installed |= {f"{(install_folder / name).parent.relative_to(drive_c)}/" for name in names if "/" in name}
    added = prefix.files() - files_before
    check(added == installed, f"the installer added the programs, documents and entries alone: {sorted(added)}")
    values = prefix.key_values(UNINSTALL_KEY)
    check(values is not None, f"Apps and Features lists the program ({UNINSTALL_KEY})")
    expected = {"DisplayName": "Vantoli", "DisplayVersion": version, "Publisher": "Vantoli",
                "DisplayIcon": INSTALL_FOLDER + r"\vantoli.exe",
                "UninstallString": f'"{INSTALL_FOLDER}\\Uninstall.exe"'}
    check(all(values.get(name) == value for name, value in expected.items()), f"the uninstall entry's values: {values}")
    check(values.get("InstallLocation") == INSTALL_FOLDER, f"the entry names the install folder: {values}")
    # The room the installed files take, in KiB, as Apps and Features shows it.
    sizes = [(install_folder / name).stat().st_size for name in [*names, "Uninstall.exe"]]
    estimated = int(values.get("EstimatedSize", "-1"), 0)
    check(sum(sizes) // 1024 - len(sizes) <= estimated <= (sum(sizes) + 1023) // 1024 + len(sizes),
          f"the entry's EstimatedSize {estimated} KiB is the size of the installed files, {sum(sizes)} bytes")
    return values


def make_user_files(prefix):
    """Files of the user's that the programs made or read: a playlist on the Desktop, a set file in
    Documents and the companion's history under %LOCALAPPDATA%; their paths on drive C: and bytes."""
    profile = prefix.run("wine", "cmd", "/c", "echo", "%USERPROFILE%").stdout.decode().strip()
    local = prefix.run("wine", "cmd", "/c", "echo", "%LOCALAPPDATA%").stdout.decode().strip()
    made = {
        profile + r"\Desktop\vantoli.m3u": b"C:\\music\\a.mp3\r\n",
        profile + r"\Documents\car.vtl": set_file_bytes([b"C:\\music"], []),
        local + r"\vantoli\0123456789abcdef.history": b"vantoli-history 1\n",
    }
    files = {}
    for path, content in made.items():
        host = prefix.host_path(path)
        host.parent.mkdir(parents=True, exist_ok=True)
        host.write_bytes(content)
        files[str(host.relative_to(prefix.path / "drive_c"))] = content
    return files


def check_start_menu_entry(prefix):
    """The program started through its Start-menu entry and closed; returns the session file it wrote."""
    entry = START_MENU_FOLDER + r"\Vantoli.lnk"
    target, working_folder = shortcut_fields(prefix.host_path(entry).read_bytes())
    check(target == INSTALL_FOLDER + r"\vantoli.exe", f"the Start-menu entry starts the installed program: {target}")
    # The variable, not the installing user's folder: the entry is every user's.
    check(working_folder == "%USERPROFILE%", f"the entry starts in the profile of whoever starts it: {working_folder}")
    profile = prefix.run("wine", "cmd", "/c", "echo", working_folder).stdout.decode().strip()
    session = prefix.host_path(profile) / "session.vtl"
    files_before = prefix.files()

    # Started as the Start menu starts it: the shell opens the entry.
    prefix.start("wine", "start", entry).wait(30)
    splash = wait_for("the splash", splash_windows, 30)[0]
    run(["xdotool", "windowfocus", "--sync", str(splash)])
    run(["xdotool", "key", "q"])
    wait_for("the main window", lambda: visible_windows(MAIN_CAPTION), 10)
    # WM_CLOSE, which the close box sends too: the program saves its session and ends.
    prefix.run("wine", "taskkill", "/im", "vantoli.exe")
    prefix.settle("the program closing", 30)
    written = prefix.files() - files_before
    session_name = str(session.relative_to(prefix.path / "drive_c"))
    check(written == {session_name},
          f"the program wrote its session in the profile and nothing else: {sorted(written)}")
    check(session.read_bytes() == set_file_bytes([], []), "the session holds the empty set it started with")
    return session_name


def main():
    build, wine_env, artifacts = Path(sys.argv[1]).resolve(), sys.argv[2], Path(sys.argv[3]).resolve()
    check("DISPLAY" in os.environ, "an X display is given")
    began = time.monotonic()
    cache = (build / "CMakeCache.txt").read_text()
    version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", cache, re.M).group(1)
    installer = build / f"vantoli-{version}-win64-setup.exe"
    check(installer.is_file(), f"cpack made {installer.name}")
    check(is_64_bit_program(installer.read_bytes()),
          "the installer is a 64-bit program (a 32-bit one cannot start under a 64-bit wine, which exits with 0)")
    # vantoli-pick.exe belongs in both packages once the build makes it.
    programs = ["vantoli.exe"] + [p.name for p in (build / "src").rglob("vantoli-pick.exe")][:1]
    docs = documents(build, cache)
    check("Vantoli Guide.html" in docs, "the packages hold the user's guide")
    check_zip(build / f"vantoli-{version}-win64.zip", version, programs, docs)

    prefix = Prefix(wine_env, artifacts / "wineprefix")
    if prefix.path.exists():
        prefix.run("wineserver", "-k")
        shutil.rmtree(prefix.path)
    prefix.path.mkdir(parents=True)
    try:
        prefix.run("wineboot", "-i")
        prefix.settle("making the prefix")
        files_before, registry_before = prefix.files(), prefix.registry()
        values = check_install(prefix, installer, [*programs, *docs], version, files_before)
        check_package_files(lambda name: (prefix.host_path(INSTALL_FOLDER) / name).read_bytes(), programs, docs,
                            "the installed")
        if "vantoli-pick.exe" in programs:
            shown = prefix.run("wine", INSTALL_FOLDER + r"\vantoli-pick.exe", "--version").stdout.decode().strip()
            check(shown == f"vantoli-pick {version}", f"the installed vantoli-pick.exe runs: {shown!r}")
        session = check_start_menu_entry(prefix)
        files_of_the_program = prefix.files()
        user_files = make_user_files(prefix)
        made = prefix.files() - files_of_the_program  # the user's files and the folders made for them

        prefix.run("wine", values["UninstallString"].strip('"'), "/S")
        prefix.settle("the uninstaller")
        check(prefix.key_values(UNINSTALL_KEY) is None, "Apps and Features no longer lists the program")
        # The uninstaller ran from a copy in Temp, which Windows deletes at the next restart.
        prefix.run("wineboot", "-r")
        prefix.settle("the restart")
        left = prefix.files() - files_before
        check(left == {session} | made,
              f"the uninstaller left nothing of the program's and the user's files alone: {sorted(left)}")
        for name, content in user_files.items():
            check((prefix.path / "drive_c" / name).read_bytes() == content, f"{name} is as the user left it")
        registry_left = prefix.registry() - registry_before
        check(not registry_left, f"the uninstaller left no registry entry: {sorted(registry_left)}")
    finally:
        prefix.run("wineserver", "-k")
    shutil.rmtree(prefix.path)
    print(f"wine installer: {installer.name} of {installer.stat().st_size} bytes, "
          f"checked in {time.monotonic() - began:.0f} s")


if __name__ == "__main__":
    try:
        main()
    except Failure as failure:
        print(f"wine installer: FAILED: {failure}")
        print("0 passed, 1 failed")
        sys.exit(1)
    print(f"wine installer: {support.passed} checks")
    print(f"{support.passed} passed, 0 failed")
