#!/usr/bin/env python3
"""Writes the built-in guide texts into src/window/guides/ as UTF-8 with CR LF line ends.

Run from anywhere: python3 tools/guides/make_guides.py
The texts are data here; the script checks every text's line count before writing, so a change
that would break a page's layout fails instead of being built in.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from pickup_rows import ROWS as PICKUP_ROWS  # noqa: E402

OUT = pathlib.Path(__file__).resolve().parents[2] / "src" / "window" / "guides"
CRLF = "\r\n"


def write(name, lines, expected_lines):
    if len(lines) != expected_lines:
        sys.exit(f"{name}: {len(lines)} lines, the page needs {expected_lines}")
    data = "".join(line + CRLF for line in lines)
    (OUT / name).write_bytes(data.encode("utf-8"))
    print(f"{name}: {len(lines)} lines, {len(data)} characters")


def pickup_lines():
    lines = [f"{place}-{spot}（{find}）" for place, spot, find in PICKUP_ROWS]
    # Every line but the last carries a space before its line break.
    return [line + " " for line in lines[:-1]] + lines[-1:]


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    write("pickup.txt", pickup_lines(), 50)


if __name__ == "__main__":
    main()
