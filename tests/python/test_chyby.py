"""Faults from the simulator's configuration ending in trivalo.Error with the
program's text, each in a process of its own."""
import json

import pytest

from conftest import FAST, card, cards_config

REPORT = """
try:
    {call}
    print(json.dumps(["no error"]))
except trivalo.Error as e:
    print(json.dumps([e.outcome, e.message]))
"""

CASES = [
    pytest.param(cards_config(card(576, faults=[{"function": "OX952_Open", "return": 5}])),
                 "trivalo.open(0)",
                 ["open_failed", "Chyba volání funkce OX952_Open (návratový kód=0x00000005)"], id="open"),
    pytest.param(cards_config(card(576, mcu={"fault": {"kind": "silent", "commands": ["0x0A"]}},
                                   uartClock=FAST["uartClock"])),
                 "trivalo.open(0).firmware_backup(sys.argv[1])",
                 ["backup_failed", "Chyba čtení firmware"], id="backup-silent"),
    pytest.param(cards_config(card(576, mcu={"fault": {"kind": "silent", "commands": ["0x0A"]}},
                                   uartClock=FAST["uartClock"])),
                 "trivalo.open(0).read_config()",
                 ["read_failed", "Chyba čtení EEPROM"], id="config-silent"),
    pytest.param(cards_config(card(576), faults=[{"function": "OX952_CardsInSystem", "return": 3}]),
                 "trivalo.cards()",
                 ["walk_failed", "Chyba volání funkce OX952_CardsInSystem (návratový kód=0x00000003)"],
                 id="walk"),
    pytest.param(cards_config(),
                 "trivalo.cards()", ["walk_failed", "Nenalezena karta s řadičem OX952"], id="no-card"),
    pytest.param(cards_config(card(576, faults=[{"function": "OX952_Close", "return": 9}])),
                 "trivalo.open(0).close()",
                 ["close_failed", "Chyba volání funkce OX952_Close (návratový kód=0x00000009)"], id="close"),
]


@pytest.mark.parametrize("config,call,expected", CASES)
def test_fault_raises_the_programs_text(own_process, tmp_path, config, call, expected):
    r = own_process(REPORT.format(call=call), config, args=[str(tmp_path / "fw.bin")])
    assert r.returncode == 0, r.stderr
    assert json.loads(r.stdout) == expected
    assert not (tmp_path / "fw.bin").exists()


def test_a_driver_library_that_is_not_there(own_process, tmp_path):
    r = own_process("trivalo.use_library(sys.argv[1])\n" + REPORT.format(call="trivalo.library_versions()"),
                    args=[str(tmp_path / "libnone.so")])
    assert json.loads(r.stdout) == ["walk_failed", "Knihovna zorva_ox952.dll nenalezena (LoadLibrary)"]


def test_a_card_pulled_out_during_a_recording_ends_it_with_the_reason(own_process):
    code = """
rows = 0
try:
    with trivalo.open(0) as card:
        for row in card.record(interval=0.01, duration=30):
            rows += 1
    print(json.dumps(["no error"]))
except trivalo.Error as e:
    print(json.dumps([e.outcome, rows > 0]))
"""
    r = own_process(code, cards_config(card(576, removedAfterMs=1500)))
    assert json.loads(r.stdout) == ["card_failed", True], r.stderr


UPDATE = """
image = sys.argv[1]
open(image, "wb").write(bytes(16 * 256))
with trivalo.open(0) as card:
    r = card.firmware_update(image)
print(json.dumps([r.outcome, r.ok, r.blocks_written, r.reboot_answered, r.message]))
"""


@pytest.mark.parametrize("fault,expected", [
    # The sixth block written is refused: an incomplete image, as a value with its count.
    ({"kind": "writeStatus", "status": 1, "blocks": [517]},
     ["write_interrupted", False, 6, False, "Chyba verifikace firmware"]),
    ({"kind": "silent", "commands": ["0x02"]},
     ["reboot_unanswered", False, 16, False, "Chyba reboot FPGA – nový firmware je zapsán a FPGA ho načte až při "
      "příštím restartu karty nebo zapnutí počítače"]),
], ids=["write-refused", "reboot-silent"])
def test_an_update_that_fails_on_the_card_returns_its_outcome(own_process, tmp_path, fault, expected):
    mcu = {"blockProgrammingUs": 0, "latencyUs": {"reboot": 1000}, "fault": fault}
    r = own_process(UPDATE, cards_config(card(576, mcu=mcu)), args=[str(tmp_path / "image.bin")])
    assert r.returncode == 0, r.stderr
    assert json.loads(r.stdout) == expected
