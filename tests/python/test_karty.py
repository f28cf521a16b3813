"""The card list, opening a card with its lock, and every family's test-tab calls
against what the simulator's cards carry (sim/README.md: the default signals)."""
import pytest

import trivalo


def test_cards_lists_the_overview_and_the_skipped_card():
    overview = trivalo.cards()
    assert overview.status == "Ok"
    assert [(c.row, c.model, c.model_code, c.bus, c.slot, c.card_id) for c in overview] == [
        (0, "MFX-5380KN", 576, 2, 4, 1),
        (1, "MFX-5380KP", 578, 2, 5, 2),
        (2, "GDV-5830S", 770, 3, 0, 3),
        (3, "GDV-5930S", 772, 3, 1, 4),
        (4, "LXR-5120S", 528, 4, 0, 5),
        (5, "LXR-5260T", 534, 4, 1, 6),
    ]
    first = overview[0]
    assert (first.pci_did, first.serial, first.type_designation, first.firmware_mcu) == (
        "0240 / 0241", "SIM-000001", "MFX-5380KN", "SIM-MCU 1.00")
    assert [(s.driver_index, s.model_code, s.pci_did, s.bus, s.slot, s.reason) for s in overview.skipped] == [
        (6, 512, "0200 / 0201", 5, 2, "not configurable")]


def test_library_versions_are_the_simulators():
    assert trivalo.library_versions() == {"interface": "1.00", "driver": "1.01", "cards": 7}


def test_an_empty_row_and_a_row_beyond_the_overview_are_refused():
    with pytest.raises(trivalo.Error) as e:
        trivalo.open(6)
    assert (e.value.message, e.value.outcome) == ("V přehledu karet není karta s indexem 6", "no_card")
    assert str(e.value) == e.value.message
    with pytest.raises(trivalo.Error) as e:
        trivalo.open(8)
    assert e.value.outcome == "bad_value"


def test_the_lock_is_held_for_the_with_block_against_another_program(program, own_process):
    with trivalo.open(0) as card:
        assert card.is_open
        r = program("config", "show", "0")
        assert r.returncode == 1
        assert "Kartu používá jiný program" in r.stderr
        other = own_process("try:\n trivalo.open(0)\nexcept trivalo.Error as e:\n print(e.outcome, e.message)\n")
        assert other.stdout.startswith("open_failed Kartu používá jiný program"), other.stderr
    assert not card.is_open
    r = program("config", "show", "0")
    assert r.returncode == 0, r.stderr
    with pytest.raises(trivalo.Error) as e:
        card.read_din()
    assert e.value.outcome == "closed"


# A call each family lacks: (row, call, arguments).
UNSUPPORTED = [
    (0, "write_aout", (0, 1.0)),
    (0, "aout_range", ()),
    (0, "ports_sample", ()),
    (2, "read_ain", ()),
    (2, "read_din", ()),
    (2, "counters_start", ()),
    (2, "firmware_backup", ("/nonexistent/backup.bin",)),
    (2, "read_config", ()),
    (3, "write_dout", (1,)),
    (4, "read_ain", ()),
    (4, "read_config", ()),
    (5, "ports_set_directions", (1,)),
]


@pytest.mark.parametrize("row,call,args", UNSUPPORTED)
def test_a_call_the_family_lacks_raises_and_names_the_card(row, call, args):
    with trivalo.open(row) as card:
        with pytest.raises(trivalo.Error) as e:
            getattr(card, call)(*args)
        assert e.value.outcome == "unsupported"
        assert card.model in e.value.message


def test_multifunction_analog_inputs_at_their_gains():
    with trivalo.open(0) as card:
        volts = card.read_ain()
        assert len(volts) == 8
        assert volts[2] == pytest.approx(2.5, abs=0.002)
        assert volts[5] == pytest.approx(-1.25, abs=0.002)
        assert volts[7] == pytest.approx(0.0, abs=0.002)
        assert volts[3] == pytest.approx(1.0, abs=0.06)
        # 8x: a range of ±1.25 V, which 2.5 V is beyond; 32x: ±0.3125 V.
        volts = card.read_ain(gains=[1, 1, 8, 1, 1, 2, 1, 32])
        assert volts[2] == pytest.approx(1.25, abs=0.002)
        assert volts[5] == pytest.approx(-1.25, abs=0.002)
        assert volts[7] == pytest.approx(0.0, abs=0.0005)
        assert card.read_ain(gains=2)[2] == pytest.approx(2.5, abs=0.002)
        with pytest.raises(trivalo.Error) as e:
            card.read_ain(gains=3)
        assert (e.value.outcome, e.value.message) == (
            "bad_value", "Chyba zadaných hodnot – gains[0]: „3“ (povoleno: 1, 2, 4, 8, 16, 32)")


def test_multifunction_digital_inputs_and_outputs():
    with trivalo.open(0) as card:
        din = card.read_din()
        assert 0 < din < 1 << 16 and bin(din).count("1") == 1  # a walking bit over DIN0-15
        assert card.write_dout(0x5A) == 0x5A
        assert card.read_dout() == 0x5A
        assert card.write_dout(0) == 0
        with pytest.raises(trivalo.Error) as e:
            card.write_dout(256)
        assert e.value.outcome == "bad_value"
        assert card.read_dout() == 0


@pytest.mark.parametrize("row", [4, 5])
def test_counter_cards_digital_inputs_walk_over_eight_lines(row):
    with trivalo.open(row) as card:
        din = card.read_din()
        assert 0 < din < 1 << 8 and bin(din).count("1") == 1


def test_counter_card_dout_with_rtdout():
    with trivalo.open(4) as card:
        assert card.write_dout(0x0F, rtdout=0x03) == 0x0F
        assert card.read_dout() == 0x0F
        with pytest.raises(trivalo.Error) as e:
            card.write_dout(0, rtdout=256)
        assert e.value.outcome == "bad_value"
        assert card.write_dout(0) == 0
    with trivalo.open(0) as card:
        with pytest.raises(trivalo.Error) as e:
            card.write_dout(0, rtdout=1)
        assert e.value.outcome == "unsupported"


def test_analog_outputs_in_the_jumpers_ranges():
    with trivalo.open(1) as card:
        r = card.aout_range()
        assert (r["ranges"], r["range_codes"]) == (["±5V", "0÷10V"], [1, 2])
        r = card.write_aout(0, -2.5)
        assert r["volts"][0] == pytest.approx(-2.5, abs=0.001)
        r = card.write_aout(1, 7.5)
        assert r["volts"] == pytest.approx([-2.5, 7.5], abs=0.001)
        with pytest.raises(trivalo.Error) as e:
            card.write_aout(0, 7)
        assert (e.value.outcome, e.value.message) == (
            "bad_value", "Chyba zadaných hodnot – Hodnota AOUT0 [V]: „7“ (povoleno: číslo -5 až 5)")
        assert card.aout_range()["volts"] == pytest.approx([-2.5, 7.5], abs=0.001)


@pytest.mark.parametrize("row,count,maximum", [(0, 2, 0xFFFFFFFF), (4, 3, 0xFFFFFF)])
def test_counters_take_the_tabs_settings(row, count, maximum):
    with trivalo.open(row) as card:
        info = card.counters_info()
        assert (info["count"], info["settable"], info["maximum"]) == (count, True, maximum)
        # CNT0 counts up (an encoder turning up): from the preset on.
        card.counters_set([{"mode": 0, "preset": 1000}])
        card.counters_start()
        assert card.read_counters()[0][0] >= 1000
        card.counters_stop()
        stopped = card.read_counters()
        assert len(stopped) == count
        assert card.read_counters() == stopped
        card.counters_clear()
        assert card.read_counters()[0][0] < 1000
        with pytest.raises(trivalo.Error) as e:
            card.counters_set([{"preset": maximum + 1}])
        assert e.value.outcome == "bad_value" and e.value.message.startswith("Chyba zadaných hodnot")
        with pytest.raises(trivalo.Error):
            card.counters_set([{"speed": 1}])


def test_lxr5260_counters_have_no_settings():
    with trivalo.open(5) as card:
        info = card.counters_info()
        assert (info["count"], info["settable"], info["status_byte"]) == (24, False, False)
        card.counters_start()
        values = card.read_counters()
        assert len(values) == 24 and all(s in (0, 1) for _, s in values)


def test_gdv5830s_ports_read_the_simulators_sources_and_the_cable():
    with trivalo.open(2) as card:
        lines = card.ports_sample()
        assert (lines[2], lines[5]) == (0xA5, 0x3C)
        # Ports 3 and 4 are cabled to each other.
        assert card.ports_set_directions(0x08) == 0x08
        card.ports_write({3: 0x5A})
        assert card.ports_sample()[4] == 0x5A
        card.ports_write([None, None, None, 0xC3])
        assert card.ports_sample()[4] == 0xC3
        assert card.ports_set_directions(0x00) == 0x00


def test_gdv5930s_directions_follow_the_models_rule():
    with trivalo.open(3) as card:
        assert card.ports_set_directions(0x00) == 0x01  # port 0 always an output
        assert card.ports_set_directions(0x3F) == 0x3D  # port 1 always an input
        card.ports_write({0: 0x12})
        lines = card.ports_sample()
        assert lines[1] == 0x12  # cabled from port 0
        assert card.ports_set_directions(0x01) == 0x01
        assert card.ports_sample()[4:] == [0xA5, 0x3C]
        with pytest.raises(trivalo.Error) as e:
            card.ports_set_directions(0x40)
        assert e.value.outcome == "bad_value"


def test_interrupts_every_250_ms():
    with trivalo.open(4) as card:
        m = card.measure_irq(600)
        assert m["ms"] == 600
        assert 1 <= m["interrupts"] <= 4
        with pytest.raises(trivalo.Error) as e:
            card.measure_irq(50)
        assert e.value.outcome == "bad_value"


def test_configuration_block_written_and_read_back():
    with trivalo.open(1) as card:
        before = card.read_config()
        written = card.write_config(dout=0xA5, aout0=(1.0, -2.0, 7.5))
        assert written["message"] == "Konfigurační paměť zapsána"
        after = card.read_config()
        assert after["dout"] == 0xA5
        assert [r["volts"] for r in after["aout"][0]] == pytest.approx([1.0, -2.0, 7.5], abs=0.001)
        assert after["aout"][1] == before["aout"][1]
        with pytest.raises(trivalo.Error) as e:
            card.write_config(dout=0x11, aout1=(6.0, 0.0, 0.0))
        assert e.value.outcome == "bad_value" and e.value.message.startswith("Chyba zadaných hodnot")
        assert card.read_config()["dout"] == 0xA5
    with trivalo.open(0) as card:
        with pytest.raises(trivalo.Error) as e:
            card.write_config(aout0=(0.0, 0.0, 0.0))
        assert e.value.outcome == "unsupported"
