"""Identification, Info and Zone5 from Python: the operations' values on the simulated
cards (their configured identities, the default Zone5 image, the GDV-5930S's direction
rule), bad values refused before the card is touched, and an EEPROM fault ending in
trivalo.Error."""
import pytest

import trivalo

from conftest import DEFAULT, card, cards_config


@pytest.mark.parametrize("row, expected", [
    (0, {"PCI VID": "1415", "PCI BUS": "2", "PCI SLOT": "4", "Card ID (stav DIP spínače)": "1",
         "Typové označení": "MFX-5380KN", "Výrobní číslo": "SIM-000001", "Stav konfigurace FPGA": "FPGA Boot Ok"}),
    (2, {"PCI DID": "0302 / 0303", "PCI BUS": "3", "Card ID (stav DIP spínače)": "3",
         "Typové označení": "GDV-5830S", "Firmware CPLD": "CPLD-58-1.0"}),
])
def test_read_info_gives_the_info_tab_rows_of_the_family(row, expected):
    with trivalo.open(row) as c:
        info = c.read_info()
        assert info["status"] == "Ok" and info["messages"] == []
        assert {k: info["rows"][k] for k in expected} == expected
        assert len(info["rows"]) == (10 if "Výrobní číslo" in expected else 7)
        assert c.info.type_designation == info["rows"]["Typové označení"]


def test_zone5_reads_writes_and_keeps_what_is_not_given():
    with trivalo.open(2) as c:  # GDV-5830S: every port settable
        first = c.read_zone5()
        assert (first["direction"], first["pullup"], first["outputs"]) == (0x00, True, [0] * 6)
        w = c.write_zone5(direction=0x05, outputs={2: 0xAA})
        assert (w["direction"], w["pullup"], w["outputs"]) == (0x05, True, [0, 0, 0xAA, 0, 0, 0])
        w = c.write_zone5(pullup=False, outputs=[None, 0x11])
        assert (w["direction"], w["pullup"], w["outputs"]) == (0x05, False, [0, 0x11, 0xAA, 0, 0, 0])
        again = c.read_zone5()
        assert (again["direction"], again["pullup"], again["outputs"]) == (0x05, False, [0, 0x11, 0xAA, 0, 0, 0])
        assert again["message"] == "Konfigurační paměť načtena"


def test_the_gdv5930s_keeps_port_0_an_output_and_port_1_an_input_in_zone5():
    with trivalo.open(3) as c:
        assert c.write_zone5(direction=0x3E)["direction"] == 0x3D


@pytest.mark.parametrize("kwargs, field", [
    ({"direction": 0x40}, "direction"),
    ({"direction": True}, "direction"),
    ({"outputs": {6: 1}}, "outputs: port"),
    ({"outputs": {0: 256}}, "outputs[0]"),
    ({"outputs": [0] * 7}, "outputs"),
    ({"direction": 0x01, "outputs": {1: -1}}, "outputs[1]"),
])
def test_a_bad_zone5_value_changes_nothing(kwargs, field):
    with trivalo.open(3) as c:
        before = c.read_zone5()
        with pytest.raises(trivalo.Error) as e:
            c.write_zone5(**kwargs)
        assert e.value.outcome == "bad_value"
        assert str(e.value).startswith("Chyba zadaných hodnot – " + field + ":"), str(e.value)
        assert c.read_zone5() == before


def test_zone5_only_on_the_digital_io_cards():
    with trivalo.open(4) as c:
        assert "zone5" not in c.abilities
        for call in (c.read_zone5, c.write_zone5):
            with pytest.raises(trivalo.Error) as e:
                call()
            assert e.value.outcome == "unsupported"


def test_an_eeprom_that_fails_a_write_raises_its_text_and_leaves_no_half_written_zone5(own_process):
    config = cards_config(card(770, serialNumber="SIM-Z5", eeprom={"failWrite": [12], "failCode": 5}))
    r = own_process("""
with trivalo.open(0) as c:
    try:
        c.write_zone5(direction=0x3F, outputs=[0x55] * 6)
    except trivalo.Error as e:
        print(e.outcome)
        print(e.message)
    z = c.read_zone5()
    print(z['direction'], z['outputs'])
""", config)
    assert r.returncode == 0, r.stderr
    outcome, message, after = r.stdout.splitlines()
    assert (outcome, message) == ("write_failed", "Chyba zápisu EEPROM")
    assert after == "0 [0, 0, 0, 0, 0, 0]"  # as before, which are the defaults here too
