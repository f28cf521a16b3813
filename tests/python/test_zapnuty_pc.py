"""The simulated PC that stays on between programs ("pcStaysOn"): what one Python process
writes to DOUT, a second one reads at DIN through the loop-back cable; without the key
the second process finds its card just powered up."""
import pytest

from conftest import card, cards_config

WRITE = "with trivalo.open(0) as c:\n    print(c.write_dout(0x5A))\n"
READ = "with trivalo.open(0) as c:\n    print(c.read_din())\n"


@pytest.mark.parametrize("stays_on, din", [(True, 0x5A), (False, 0x00)])
def test_dout_of_one_process_at_din_of_the_next(own_process, tmp_path, stays_on, din):
    top = {"pcStaysOn": True, "stateDir": str(tmp_path / "state")} if stays_on else {}
    config = cards_config(card(576, serialNumber="SIM-ON01", din={"pattern": "loopback"}), **top)
    first = own_process(WRITE, config)
    assert first.returncode == 0 and first.stdout.split() == [str(0x5A)], first.stderr
    second = own_process(READ, config)
    assert second.returncode == 0, second.stderr
    assert int(second.stdout) == din
