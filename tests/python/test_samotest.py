"""The card test from Python: the JSON report's data, and the reports written as
--report writes them."""
import json
import sqlite3

import pytest

import trivalo

from conftest import HISTORY


def card_tests(serial):
    with sqlite3.connect(HISTORY) as db:
        return [json.loads(d) for (d,) in
                db.execute("SELECT data FROM events WHERE kind = 'card-test' AND serial = ?", (serial,))]


def test_selftest_returns_the_report_and_writes_it(tmp_path):
    before = card_tests("SIM-000005") if HISTORY.exists() else []
    with trivalo.open(4) as card:
        data = card.selftest(report_dir=str(tmp_path / "reports"))
    assert data["passed"] is True, data["summary"]
    assert data["card"]["row"] == 4
    assert data["passedCount"] == data["checkCount"] == len(data["checks"]) > 0
    assert data["summary"] == f"Test karty: {data['checkCount']}/{data['checkCount']} v pořádku"
    files = sorted(data["reportFiles"])
    assert [f.rsplit(".", 1)[1] for f in files] == ["html", "json"]
    written = json.loads(open(files[1], encoding="utf-8").read())
    assert written == {k: v for k, v in data.items() if k != "reportFiles"}
    # The card test's operation records it in the card history, as the command's does.
    after = card_tests("SIM-000005")
    assert len(after) == len(before) + 1
    assert after[-1]["summary"] == data["summary"] and after[-1]["report"] == written


def test_a_bad_plug_is_refused_before_the_card_is_touched(tmp_path):
    with trivalo.open(0) as card:
        with pytest.raises(trivalo.Error) as e:
            card.selftest(plug={"dout": [{"out": 9, "in": 0}], "wires": []})
        assert e.value.outcome == "bad_plug"
        with pytest.raises(trivalo.Error) as e:
            card.selftest(plug=str(tmp_path / "missing.json"))
        assert e.value.outcome == "bad_plug"
