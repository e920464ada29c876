#!/usr/bin/env python3
"""Writes the built-in guide texts into src/guides/texts/ as UTF-8 with CR LF line ends.

Run from anywhere: python3 tools/guides/make_guides.py
The texts are data here; the script checks every text's line count before writing, so a change
that would break a page's layout fails instead of being built in.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from pickup_rows import ROWS as PICKUP_ROWS  # noqa: E402
import generals  # noqa: E402

OUT = pathlib.Path(__file__).resolve().parents[2] / "src" / "guides" / "texts"
CRLF = "\r\n"


def write(name, lines, expected_lines):
    """Writes a text when its line count is right; returns whether it was."""
    data = "".join(line + CRLF for line in lines)
    if len(lines) != expected_lines:
        print(f"{name}: {len(lines)} lines, the page needs {expected_lines}", file=sys.stderr)
        return False
    (OUT / name).write_bytes(data.encode("utf-8"))
    print(f"{name}: {len(lines)} lines, {len(data)} characters")
    return True


def pickup_lines():
    lines = [f"{place}-{spot}（{find}）" for place, spot, find in PICKUP_ROWS]
    # Every line but the last carries a space before its line break.
    return [line + " " for line in lines[:-1]] + lines[-1:]


FULL_DIGITS = "０１２３４５６７８９"


def full_width(n):
    return "".join(FULL_DIGITS[int(d)] for d in str(n))


def with_space(text):
    """Most lines carry one space before their line break; a leading "!" asks for none."""
    return text[1:] if text.startswith("!") else text + " "


def process_lines(source):
    lines, step, sub = [], 0, 0
    for raw in source.strip("\n").split("\n"):
        bare = raw.startswith("!")
        text = raw[1:] if bare else raw
        if text.startswith("#"):
            step, sub = step + 1, 0
            text = f"{full_width(step)}、{text[1:]}"
        elif text.startswith("-"):
            sub += 1
            text = f"（{full_width(sub)}）{text[1:]}"
        elif not text.startswith("注："):
            sys.exit(f"a 过程 line must be a step, a sub-item or a note: {raw}")
        lines.append(("!" if bare else "") + text)
    return lines


def guide_lines(entries, spaced_markers=False, virtue_word="智能",
                one_gap_before=(), changes_on_marker_line=()):
    mark = "◎ " if spaced_markers else "◎"
    lines = []
    for index, (numeral, after, name, place, condition, changes, process) in enumerate(entries):
        if index > 0:
            lines += [""] * (1 if name in one_gap_before else 2)
        virtues = f"{mark}加入后，四大属性（{virtue_word}、仁德、勇气、医术）的变化："
        entry = [f"{numeral}{after}{name}：", f"{mark}出现地点：{place}", f"{mark}过程："]
        entry += process_lines(process)
        entry.append(f"{mark}加入条件：{condition}")
        if name in changes_on_marker_line:
            entry.append(virtues + changes)
        else:
            entry += [virtues, changes]
        lines += [with_space(line) for line in entry]
    return lines


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    written = [
        write("pickup.txt", pickup_lines(), 50),
        write("wei.txt", guide_lines(generals.WEI, one_gap_before={"曹操"}), 117),
        write("shu.txt", guide_lines(generals.SHU, virtue_word="智慧"), 136),
        write("wu.txt", guide_lines(generals.WU), 136),
        write("qita.txt", guide_lines(generals.OTHERS, spaced_markers=True,
                                      changes_on_marker_line={"貂蝉"}), 119),
    ]
    if not all(written):
        sys.exit(1)


if __name__ == "__main__":
    main()
