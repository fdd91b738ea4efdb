"""What both end-to-end tests share: checks that count, waiting, commands, set files, twips."""

import subprocess
import time

passed = 0


class Failure(Exception):
    pass


def check(condition, what):
    global passed
    if not condition:
        raise Failure(what)
    passed += 1


def wait_for(what, probe, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.05)
    raise Failure(f"timed out after {seconds} s waiting for {what}")


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, timeout=60, **kwargs)


def twips_to_pixels(twips):
    """15 twips to the pixel at 96 dpi, to the nearest pixel."""
    return (2 * twips + 15) // 30


def set_file_bytes(search_dirs, exclude_dirs):
    """A set file: count line " N ", the entries, then the same for the exclude list; CR LF ends."""
    lines = [b" %d " % len(search_dirs), *search_dirs, b" %d " % len(exclude_dirs), *exclude_dirs]
    return b"".join(line + b"\r\n" for line in lines)
