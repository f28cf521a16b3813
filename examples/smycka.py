#!/usr/bin/env python3
"""A production loop-back test with the trivalo module.

Every card of the overview that has digital outputs and inputs (or the rows given
with --row) gets, through a loop-back cable (DOUTn -> DINn, AOUTch -> AINch):

  1. each digital output set alone, then all of them and none, and the digital inputs
     read back: one result per wire;
  2. on a card with analog outputs (MFX-5380KP), each output set to three voltages of
     the range its jumper selects and its analog input read: one result per wire;
  3. with --report DIR, the card test with the same plug, its JSON and HTML report in
     DIR (as `trivalo selftest --plug ... --report DIR` writes them).

The outputs are put back to 0 at the end. A summary line per card says PASS or FAIL
with the failing wires; the exit status is 0 when every card passed, 1 otherwise.

On the simulated cards: trivalo.use_library(trivalo.SIMULATOR_LIBRARY) (or --library
FILE) and a loop-back configuration in ZORVA_SIM_CONFIG (sim/README.md).
"""
import argparse
import sys

import trivalo

AOUT_TOLERANCE = 0.05  # volts
# Test voltages in each range the jumpers select.
AOUT_POINTS = {"0÷5V": (0.5, 2.5, 4.5), "±5V": (-4.0, 0.0, 4.0), "0÷10V": (1.0, 5.0, 9.0)}


def digital_wires(card, failures):
    patterns = [1 << n for n in range(8)] + [0xFF, 0x00]
    seen_bad = set()
    for value in patterns:
        card.write_dout(value)
        din = card.read_din() & 0xFF
        for n in range(8):
            if (din >> n & 1) != (value >> n & 1) and n not in seen_bad:
                seen_bad.add(n)
                failures.append(f"DOUT{n} -> DIN{n} (DOUT 0x{value:02X}, DIN 0x{din:02X})")
    card.write_dout(0)
    return [{"out": n, "in": n} for n in range(8)]


def analog_wires(card, failures):
    ranges = card.aout_range()["ranges"]
    plug = []
    for ch, name in enumerate(ranges):
        points = AOUT_POINTS.get(name)
        if points is None:
            failures.append(f"AOUT{ch}: its jumper selects no range")
            continue
        for volts in points:
            card.write_aout(ch, volts)
            measured = card.read_ain()[ch]
            if abs(measured - volts) > AOUT_TOLERANCE:
                failures.append(f"AOUT{ch} -> AIN{ch} ({volts:.3f} V set, {measured:.4f} V read)")
                break
        card.write_aout(ch, 0.0)
        plug.append({"out": ch, "in": ch, "tolerance": AOUT_TOLERANCE})
    return plug


def test_card(row, report_dir):
    failures = []
    with trivalo.open(row) as card:
        name = f"{row}: {card.model} {card.info.serial}"
        plug = {"models": [], "dout": digital_wires(card, failures), "aout": []}
        if "aout" in card.abilities and "ain" in card.abilities:
            plug["aout"] = analog_wires(card, failures)
        report = None
        if report_dir is not None:
            report = card.selftest(plug=plug, report_dir=report_dir)
            if not report["passed"]:
                failures.append(report["summary"])
    return name, failures, report


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--row", type=int, action="append", help="overview row to test (default: every card "
                        "with digital outputs and inputs)")
    parser.add_argument("--report", metavar="DIR", help="write the card test's reports into DIR")
    parser.add_argument("--library", metavar="FILE", help="the driver library to load (as --knihovna)")
    args = parser.parse_args(argv)
    if args.library:
        trivalo.use_library(args.library)

    try:
        rows = args.row
        if not rows:
            rows = []
            for info in trivalo.cards():
                with trivalo.open(info.row) as card:
                    if {"din", "dout"} <= set(card.abilities):
                        rows.append(info.row)
        if not rows:
            print("no card with digital outputs and inputs", file=sys.stderr)
            return 1
        passed = True
        for row in rows:
            name, failures, report = test_card(row, args.report)
            if failures:
                passed = False
                print(f"FAIL {name}: " + "; ".join(failures))
            else:
                print(f"PASS {name}")
            if report is not None:
                for path in report.get("reportFiles", []):
                    print(f"  report: {path}")
    except trivalo.Error as e:
        print(f"error ({e.outcome}): {e.message}", file=sys.stderr)
        return 1
    print("PASSED" if passed else "FAILED")
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
