"""The card test from Python: the JSON report's data, and the reports written as
--report writes them."""
import json

import pytest

import trivalo


def test_selftest_returns_the_report_and_writes_it(tmp_path):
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


def test_a_bad_plug_is_refused_before_the_card_is_touched(tmp_path):
    with trivalo.open(0) as card:
        with pytest.raises(trivalo.Error) as e:
            card.selftest(plug={"dout": [{"out": 9, "in": 0}], "wires": []})
        assert e.value.outcome == "bad_plug"
        with pytest.raises(trivalo.Error) as e:
            card.selftest(plug=str(tmp_path / "missing.json"))
        assert e.value.outcome == "bad_plug"
