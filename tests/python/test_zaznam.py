"""The recording as an iterator: the log command's columns with the simulator's
signals, its end, Ctrl+C between samples, and one recording at a time."""
import os
import signal
import threading

import pytest

import trivalo


def test_multifunction_rows_carry_the_logs_columns_and_the_signals():
    with trivalo.open(0) as card:
        rec = card.record(interval=0.02, samples=3)
        assert rec.columns[:3] == ["AIN0", "AIN1", "AIN2"] and rec.columns[-1] == "CNT1_status"
        rows = list(rec)
        assert len(rows) == 3 and rec.rows == 3
        for row in rows:
            assert list(row) == ["time", "seconds", *rec.columns]
            assert row["AIN2"] == pytest.approx(2.5, abs=0.002)
            assert row["AIN5"] == pytest.approx(-1.25, abs=0.002)
            assert sum(row[f"DIN{n}"] for n in range(16)) == 1
        # Due at whole intervals of the monotonic clock, each missed one skipped.
        assert rows[0]["seconds"] == 0
        assert [r["seconds"] for r in rows] == sorted(r["seconds"] for r in rows)
        assert rows[2]["seconds"] >= 2 * rec.interval - 0.0005


def test_digital_io_rows_read_the_ports():
    with trivalo.open(2) as card:
        (row,) = list(card.record(interval=0.01, samples=1))
        assert [row[f"DIR{p}"] for p in range(6)] == [0] * 6
        assert sum(row[f"DIO{16 + b}"] << b for b in range(8)) == 0xA5
        assert sum(row[f"DIO{40 + b}"] << b for b in range(8)) == 0x3C


def test_ctrl_c_between_samples_ends_the_recording_and_frees_the_card():
    with trivalo.open(0) as card:
        rec = card.record(interval=300, samples=2)
        next(rec)
        waiting = threading.Event()

        def sender():
            waiting.wait()
            os.kill(os.getpid(), signal.SIGINT)

        with pytest.raises(KeyboardInterrupt):
            threading.Thread(target=sender).start()
            waiting.set()
            next(rec)  # the next sample is due in 300 s
        with pytest.raises(StopIteration):
            next(rec)
        assert len(list(card.record(interval=0.01, samples=2))) == 2


def test_one_recording_at_a_time_and_closing_the_card_ends_it():
    card = trivalo.open(4)
    rec = card.record(interval=0.01)
    next(rec)
    with pytest.raises(trivalo.Error) as e:
        card.record()
    assert e.value.outcome == "busy"
    card.close()
    assert not card.is_open
    rows = list(rec)  # what was read before the close, then the end
    assert len(rows) <= 1
    with pytest.raises(trivalo.Error) as e:
        card.record()
    assert e.value.outcome == "closed"


def test_bad_recording_values_are_refused():
    with trivalo.open(0) as card:
        for kwargs in ({"interval": -1}, {"samples": 0}, {"duration": 0}):
            with pytest.raises(trivalo.Error) as e:
                card.record(**kwargs)
            assert e.value.outcome == "bad_value"
