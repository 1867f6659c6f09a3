#!/usr/bin/env python3
"""Write the AVR device description files from the tool chain's device headers.

For every chip group the register and vector macros that
`avr-gcc -mmcu=<chip> -E -dM -include avr/io.h` prints are collected per chip and
merged into one file: an element shared by every chip of the group carries no
target list, any other names the targets that have it.  Register addresses are
data-space addresses (I/O addresses plus 0x20); vector indexes are the tool
chain's vector numbers.

Usage: gen-device-xml.py OUTDIR [AVR-GCC]
"""
import re
import subprocess
import sys
from pathlib import Path
from xml.sax.saxutils import escape, quoteattr

# file name -> [(target name of the processor model, tool-chain chip[, stand-in chip])]
# Chips joined by "+" share one target: only what all of them define is kept.
# The stand-in supplies the registers and vectors when the chip's own header is a stub
# (avr-libc 2.0 ships an empty one for the ATmega328PB, whose core is the ATmega328P's).
GROUPS = {
    "tinyX4": [("tiny24", "attiny24"), ("tiny44", "attiny44"), ("tiny84", "attiny84")],
    "tinyX41": [("tiny441", "attiny441"), ("tiny841", "attiny841")],
    "tinyX8": [("tiny48", "attiny48"), ("tiny88", "attiny88")],
    "tinyX61": [("tiny261", "attiny261"), ("tiny461", "attiny461"), ("tiny861", "attiny861")],
    "tinyX7": [("tiny87", "attiny87"), ("tiny167", "attiny167")],
    "tiny1634": [("tiny1634", "attiny1634")],
    "tiny828": [("tiny828", "attiny828")],
    "tinyX13": [("tiny2313", "attiny2313+attiny2313a"), ("tiny4313", "attiny4313")],
    "megaX8": [("mega48", "atmega48p"), ("mega48PB", "atmega48pb"), ("mega88", "atmega88p"),
               ("mega88PB", "atmega88pb"), ("mega168", "atmega168p"),
               ("mega168PB", "atmega168pb"), ("mega328", "atmega328p"),
               ("mega328PB", "atmega328pb", "atmega328p")],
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

SFR = re.compile(r"^#define (\w+) _SFR_(IO|MEM)(8|16|32)\((0x[0-9A-Fa-f]+|\d+)\)$")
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


def common_macros(gcc, chips):
    """The registers and vectors that every one of the chips defines alike."""
    regs, vects = chip_macros(gcc, chips[0])
    for chip in chips[1:]:
        other_regs, other_vects = chip_macros(gcc, chip)
        regs = {k: v for k, v in regs.items() if other_regs.get(k) == v}
        vects = {k: v for k, v in vects.items() if other_vects.get(k) == v}
    return regs, vects


def merge(per_target):
    """{element key: [targets]} in a stable order."""
    merged = {}
    for target, items in per_target:
        for key in items:
            merged.setdefault(key, []).append(target)
    return merged


def target_attr(targets, everyone):
    return "" if len(targets) == len(everyone) else " target=%s" % quoteattr(",".join(targets))


def write_group(outdir, fname, chips, gcc):
    everyone = [c[0] for c in chips]
    reg_sets, vect_sets = [], []
    for target, chip, *stand_in in chips:
        regs, vects = common_macros(gcc, chip.split("+"))
        if len(regs) < STUB_LIMIT and stand_in:
            regs, vects = chip_macros(gcc, stand_in[0])
        reg_sets.append((target, [(n,) + v for n, v in regs.items()]))
        vect_sets.append((target, list(vects.items())))
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             "<!-- Generated by tools/gen-device-xml.py from the avr-libc device headers. -->",
             "<Device>", "  <Targets>"]
    for target, chip, *_ in chips:
        lines.append("    <Target name=%s>%s</Target>  <!-- %s -->" % (quoteattr(target), escape(target), chip))
    lines += ["  </Targets>", "  <Registers>"]
    regs = merge(reg_sets)
    for (name, bits, address, alias) in sorted(regs, key=lambda r: (r[2], r[0], r[3] or "")):
        attrs = ' address="0x%04X"' % address
        if alias:
            attrs += " alias=%s" % quoteattr(alias)
        attrs += target_attr(regs[(name, bits, address, alias)], everyone)
        lines.append("    <%s%s>%s</%s>" % (ELEMENT[bits], attrs, escape(name), ELEMENT[bits]))
    lines += ["  </Registers>", "  <Vectors>"]
    vects = merge(vect_sets)
    for (name, index) in sorted(vects, key=lambda v: (v[1], v[0])):
        attrs = ' index="%d" name=%s' % (index, quoteattr(name + "_vect"))
        attrs += target_attr(vects[(name, index)], everyone)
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
