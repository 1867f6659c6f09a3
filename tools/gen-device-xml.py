#!/usr/bin/env python3
"""Write the AVR device description files from the tool chain's device headers.

For every chip group the register and vector macros that
`avr-gcc -mmcu=<chip> -E -dM -include avr/io.h` prints are collected per chip and
merged into one file: an element shared by every chip of the group carries no
target list, any other names the targets that have it.  A chip that shares its
target name with another chip (a later revision) carries an attribute mark that
its processor model sets in its features: what only that chip has is written
with the mark ("attr"), ahead of the target's other elements, so that it wins
where the two chips name one thing differently.  Register addresses are
data-space addresses (I/O addresses plus 0x20); vector indexes are the tool
chain's vector numbers.

Usage: gen-device-xml.py OUTDIR [AVR-GCC]
"""
import re
import subprocess
import sys
from pathlib import Path
from xml.sax.saxutils import escape, quoteattr

# file name -> [(target name of the processor model, tool-chain chip[, options])]
# Options: "mark", the attribute that tells this chip from the other chip of its target
# name; "stand_in", the chip whose registers and vectors are used when the chip's own
# header is a stub (avr-libc 2.0 ships an empty one for the ATmega328PB, whose core is
# the ATmega328P's).
GROUPS = {
    "tinyX4": [("tiny24", "attiny24"), ("tiny44", "attiny44"), ("tiny84", "attiny84")],
    "tinyX41": [("tiny441", "attiny441"), ("tiny841", "attiny841")],
    "tinyX8": [("tiny48", "attiny48"), ("tiny88", "attiny88")],
    "tinyX61": [("tiny261", "attiny261"), ("tiny461", "attiny461"), ("tiny861", "attiny861")],
    "tinyX7": [("tiny87", "attiny87"), ("tiny167", "attiny167")],
    "tiny1634": [("tiny1634", "attiny1634")],
    "tiny828": [("tiny828", "attiny828")],
    "tinyX13": [("tiny2313", "attiny2313"), ("tiny2313", "attiny2313a", {"mark": "ATTR_ENH"}),
                ("tiny4313", "attiny4313")],
    "megaX8": [("mega48", "atmega48p"), ("mega48PB", "atmega48pb"), ("mega88", "atmega88p"),
               ("mega88PB", "atmega88pb"), ("mega168", "atmega168p"),
               ("mega168PB", "atmega168pb"), ("mega328", "atmega328p"),
               ("mega328PB", "atmega328pb", {"stand_in": "atmega328p"})],
    "mega85X5": [("mega8515", "atmega8515"), ("mega8535", "atmega8535")],
    "mega16X": [("mega161", "atmega161"), ("mega162", "atmega162")],
    "megaX3": [("mega163", "atmega163"), ("mega323", "atmega323")],
    "megaX": [("mega8", "atmega8"), ("mega16", "atmega16"), ("mega32", "atmega32")],
    "megaX4": [("mega164", "atmega164p"), ("mega324", "atmega324p"), ("mega644", "atmega644"),
               ("mega644P", "atmega644p"), ("mega1284P", "atmega1284p")],
    "mega128": [("mega64", "atmega64"), ("mega128", "atmega128")],
    "megaX1": [("mega1281", "atmega1281"), ("mega2561", "atmega2561")],
    "megaX0": [("mega640", "atmega640"), ("mega1280", "atmega1280"), ("mega2560", "atmega2560")],
    "megaXU2": [("mega8U2", "atmega8u2"), ("mega16U2", "atmega16u2"), ("mega32U2", "atmega32u2"),
                ("USB82", "at90usb82"), ("USB162", "at90usb162")],
    "megaXU4": [("mega16U4", "atmega16u4"), ("mega32U4", "atmega32u4")],
    "AT90USB": [("USB646", "at90usb646"), ("USB647", "at90usb647"),
                ("USB1286", "at90usb1286"), ("USB1287", "at90usb1287")],
    "AT90CAN": [("CAN32", "at90can32"), ("CAN64", "at90can64"), ("CAN128", "at90can128")],
    "xmegaA1": [("xmega64A1", "atxmega64a1"), ("xmega128A1", "atxmega128a1")],
    "xmegaA1U": [("xmega64A1U", "atxmega64a1u"), ("xmega128A1U", "atxmega128a1u")],
    "xmegaA3": [("xmega64A3", "atxmega64a3"), ("xmega128A3", "atxmega128a3"),
                ("xmega192A3", "atxmega192a3"), ("xmega256A3", "atxmega256a3")],
    "xmegaA3U": [("xmega64A3U", "atxmega64a3u"), ("xmega128A3U", "atxmega128a3u"),
                 ("xmega192A3U", "atxmega192a3u"), ("xmega256A3U", "atxmega256a3u")],
    "xmegaA3B": [("xmega256A3B", "atxmega256a3b")],
    "xmegaA3BU": [("xmega256A3BU", "atxmega256a3bu")],
    "xmegaA4": [("xmega16A4", "atxmega16a4"), ("xmega32A4", "atxmega32a4")],
    "xmegaA4U": [("xmega16A4U", "atxmega16a4u"), ("xmega32A4U", "atxmega32a4u"),
                 ("xmega64A4U", "atxmega64a4u"), ("xmega128A4U", "atxmega128a4u")],
    "xmegaD3": [("xmega64D3", "atxmega64d3"), ("xmega128D3", "atxmega128d3"),
                ("xmega192D3", "atxmega192d3"), ("xmega256D3", "atxmega256d3"),
                ("xmega384D3", "atxmega384d3")],
    "xmegaD4": [("xmega16D4", "atxmega16d4"), ("xmega32D4", "atxmega32d4"),
                ("xmega64D4", "atxmega64d4"), ("xmega128D4", "atxmega128d4")],
}

# Some headers write the hexadecimal prefix as "0X".
SFR = re.compile(r"^#define (\w+) _SFR_(IO|MEM)(8|16|32)\((0[xX][0-9A-Fa-f]+|\d+)\)$")
VECT = re.compile(r"^#define (\w+)_vect _VECTOR\((\d+)\)$")
IDENT = re.compile(r"^#define (\w+) ([A-Za-z_]\w*)$")
STUB_LIMIT = 10
ELEMENT = {8: "Register8", 16: "Register16", 32: "Register32"}


def chip_macros(gcc, chip):
    """Registers {name: (bits, address, alias)} and vectors {name: index} of one chip."""
    out = subprocess.run([gcc, "-mmcu=" + chip, "-E", "-dM", "-include", "avr/io.h", "-"],
                         input="", capture_output=True, text=True, check=True).stdout
    regs, vects, idents = {}, {}, {}
    for line in out.splitlines():
        if m := SFR.match(line):
            offset = 0x20 if m[2] == "IO" else 0
            regs[m[1]] = (int(m[3]), int(m[4], 0) + offset, None)
        elif m := VECT.match(line):
            vects[m[1]] = int(m[2])
        elif m := IDENT.match(line):
            idents[m[1]] = m[2]
    # A macro that only renames a register stands for it: keep it as an alias.  The
    # library's own helper names (AVR_STATUS_REG, INT0_PIN ...) are not registers.
    for name, other in idents.items():
        if name.startswith("AVR_") or name.endswith(("_PIN", "_DDR", "_PORT")):
            continue
        if other in regs and name not in regs:
            bits, address, _ = regs[other]
            regs[name] = (bits, address, other)
    return regs, vects


def merge(per_chip):
    """{element key: [(target, mark)]} in a stable order."""
    merged = {}
    for holder, items in per_chip:
        for key in items:
            merged.setdefault(key, []).append(holder)
    return merged


def placements(holders, everyone):
    """(target list or None, mark or None) of each element written for one key.

    What a plain chip of a target has applies to every chip of that target; a marked
    chip adds what only it has under its mark."""
    plain = [t for t, mark in holders if mark is None]
    marked = {}
    for target, mark in holders:
        if mark is not None and target not in plain:
            marked.setdefault(mark, []).append(target)
    result = [(targets, mark) for mark, targets in marked.items()]
    if plain:
        result.append((None if plain == everyone else plain, None))
    return result


def element_attrs(targets, mark):
    attrs = ""
    if targets is not None:
        attrs += " target=%s" % quoteattr(",".join(targets))
    if mark is not None:
        attrs += " attr=%s" % quoteattr(mark)
    return attrs


def elements(merged, everyone, order):
    """(mark, order key, key, attribute text): marked elements first, then in order."""
    rows = []
    for key, holders in merged.items():
        for targets, mark in placements(holders, everyone):
            rows.append((mark is None, order(key), key, element_attrs(targets, mark)))
    return sorted(rows)


def write_group(outdir, fname, chips, gcc):
    everyone = list(dict.fromkeys(c[0] for c in chips))
    reg_sets, vect_sets = [], []
    for target, chip, *options in chips:
        options = options[0] if options else {}
        regs, vects = chip_macros(gcc, chip)
        if len(regs) < STUB_LIMIT and "stand_in" in options:
            regs, vects = chip_macros(gcc, options["stand_in"])
        holder = (target, options.get("mark"))
        reg_sets.append((holder, [(n,) + v for n, v in regs.items()]))
        vect_sets.append((holder, list(vects.items())))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Generated by tools/gen-device-xml.py from the avr-libc device headers. -->",
             "<Device>", "  <Targets>"]
    for target in everyone:
        names = ", ".join(c[1] for c in chips if c[0] == target)
        lines.append("    <Target name=%s>%s</Target>  <!-- %s -->" % (quoteattr(target), escape(target), names))
    lines += ["  </Targets>", "  <Registers>"]
    for _, _, (name, bits, address, alias), attrs in elements(
            merge(reg_sets), everyone, lambda r: (r[2], r[0], r[3] or "")):
        attrs = ' address="0x%04X"' % address + (" alias=%s" % quoteattr(alias) if alias else "") + attrs
        lines.append("    <%s%s>%s</%s>" % (ELEMENT[bits], attrs, escape(name), ELEMENT[bits]))
    lines += ["  </Registers>", "  <Vectors>"]
    for _, _, (name, index), attrs in elements(merge(vect_sets), everyone, lambda v: (v[1], v[0])):
        attrs = ' index="%d" name=%s' % (index, quoteattr(name + "_vect")) + attrs
        lines.append("    <Vector%s>%s</Vector>" % (attrs, escape(name)))
    lines += ["  </Vectors>", "</Device>", ""]
    (outdir / (fname + ".xml")).write_text("\n".join(lines))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    outdir = Path(sys.argv[1])
    gcc = sys.argv[2] if len(sys.argv) > 2 else "avr-gcc"
    outdir.mkdir(parents=True, exist_ok=True)
    for fname, chips in GROUPS.items():
        write_group(outdir, fname, chips, gcc)


if __name__ == "__main__":
    main()
