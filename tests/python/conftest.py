"""What the module's tests share: the simulated library for this process (its six
configurable cards with a fast microcontroller link), a private runtime folder for the
card locks, and a way to run a script or the program in a process of its own with a
configuration of its own (the simulator reads its configuration once per process)."""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

import pytest

SIM_LIBRARY = os.environ["TRIVALO_SIM_LIBRARY"]
PROGRAM = os.environ.get("TRIVALO_PROGRAM", "")

FAST = {"uartClock": 921600000, "mcu": {"blockProgrammingUs": 0, "latencyUs": {"reboot": 1000}}}


def card(model, **keys):
    """A card of the configuration with the fast link on cards with a microcontroller."""
    c = {"model": model}
    if model in (576, 578, 528, 534):
        c.update(json.loads(json.dumps(FAST)))
    c.update(keys)
    return c


def cards_config(*cards, **top):
    return {"driverVersion": 101, "cards": list(cards), **top}


# The built-in set's cards (sim/README.md), rows 0-5, and the LXR-5120R it passes over.
DEFAULT = cards_config(
    card(576, bus=2, slot=4, cardId=1, serialNumber="SIM-000001"),
    card(578, bus=2, slot=5, cardId=2, serialNumber="SIM-000002"),
    card(770, bus=3, slot=0, cardId=3, serialNumber="SIM-000003"),
    card(772, bus=3, slot=1, cardId=4, serialNumber="SIM-000004"),
    card(528, bus=4, slot=0, cardId=5, serialNumber="SIM-000005"),
    card(534, bus=4, slot=1, cardId=6, serialNumber="SIM-000006"),
    card(512, bus=5, slot=2, cardId=7, serialNumber="SIM-000007"),
)

_session_dir = pathlib.Path(tempfile.mkdtemp(prefix="trivalo-pytest-"))
_runtime = _session_dir / "run"
_runtime.mkdir(mode=0o700)
(_session_dir / "sim.json").write_text(json.dumps(DEFAULT))
# Before the module loads the library in this process.
os.environ["XDG_RUNTIME_DIR"] = str(_runtime)
os.environ["ZORVA_SIM_CONFIG"] = str(_session_dir / "sim.json")
# The card history of the session's operations in its own file, not the user's.
HISTORY = _session_dir / "historie.sqlite"
os.environ["TRIVALO_HISTORY"] = str(HISTORY)

import trivalo  # noqa: E402

trivalo.use_library(SIM_LIBRARY)


@pytest.fixture
def own_process(tmp_path):
    """run(code, config=None, args=()): the Python code in a new interpreter with its own
    simulator configuration (the session's set when None) and its own runtime folder;
    the code starts with trivalo imported on the simulated library. Returns the
    completed process (text output)."""
    def run(code, config=None, args=()):
        env = dict(os.environ)
        if config is not None:
            path = tmp_path / "sim-own.json"
            path.write_text(json.dumps(config))
            env["ZORVA_SIM_CONFIG"] = str(path)
        prelude = "import json, os, sys, trivalo\ntrivalo.use_library(os.environ['TRIVALO_SIM_LIBRARY'])\n"
        return subprocess.run([sys.executable, "-c", prelude + code, *args], env=env, capture_output=True,
                              text=True, timeout=120)

    return run


@pytest.fixture
def program():
    """The program on the session's simulated cards, with the same runtime folder (so it
    sees this process's card locks)."""
    assert PROGRAM, "TRIVALO_PROGRAM names the built program"

    def run(*args):
        env = dict(os.environ, LD_LIBRARY_PATH=str(pathlib.Path(SIM_LIBRARY).parent))
        return subprocess.run([PROGRAM, *args], env=env, capture_output=True, text=True, timeout=120)

    return run
