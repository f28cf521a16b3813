"""The example production test (examples/smycka.py) on the simulator's loop-back
configurations: it passes with every wire and fails, naming the wire, when one is
missing (AIN1 not cabled to AOUT1 on the MFX-5380KP, the DOUT3 → DIN3 wire of the LXR-5120S
left out of its loop-back's wires)."""
import json
import os
import pathlib
import subprocess
import sys

from conftest import SIM_LIBRARY

EXAMPLES = pathlib.Path(os.environ["TRIVALO_EXAMPLES"])


def run_example(tmp_path, config, *args):
    runtime = tmp_path / "run"
    runtime.mkdir(mode=0o700, exist_ok=True)
    env = dict(os.environ, ZORVA_SIM_CONFIG=str(EXAMPLES / config), XDG_RUNTIME_DIR=str(runtime))
    return subprocess.run([sys.executable, str(EXAMPLES / "smycka.py"), "--library", SIM_LIBRARY, *args],
                          env=env, capture_output=True, text=True, timeout=120)


def test_every_wire_there_passes_and_writes_the_reports(tmp_path):
    r = run_example(tmp_path, "smycka-sim.json", "--report", str(tmp_path / "reports"))
    assert r.returncode == 0, r.stdout + r.stderr
    lines = r.stdout.splitlines()
    assert "PASS 0: MFX-5380KP SIM-LOOP01" in lines and "PASS 1: LXR-5120S SIM-LOOP03" in lines
    assert lines[-1] == "PASSED"
    reports = sorted((tmp_path / "reports").glob("*.json"))
    assert [p.name.split("_")[0] for p in reports] == ["SIM-LOOP01", "SIM-LOOP03"]
    for p in reports:
        data = json.loads(p.read_text(encoding="utf-8"))
        assert data["passed"] and data["loopbackPlug"]
        assert any(c["id"].startswith("loopback") or "→" in c["check"] for c in data["checks"])


def test_a_missing_wire_fails_and_is_named(tmp_path):
    r = run_example(tmp_path, "smycka-sim-bez-dratu.json")
    assert r.returncode == 1, r.stdout + r.stderr
    lines = r.stdout.splitlines()
    assert lines[0].startswith("FAIL 0: MFX-5380KP SIM-LOOP01: AOUT1 -> AIN1 (")
    assert lines[1] == "FAIL 1: LXR-5120S SIM-LOOP03: DOUT3 -> DIN3 (DOUT 0x08, DIN 0x00)"
    assert lines[-1] == "FAILED"
