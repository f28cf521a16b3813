"""Firmware backup, update and restore with their progress, their refusals, and Ctrl+C
between blocks."""
import os
import signal
import threading

import pytest

import trivalo

BLOCKS, BLOCK_SIZE = 1536, 256


def test_backup_then_update_from_it_with_a_backup_and_progress(tmp_path):
    calls = []
    with trivalo.open(0) as card:
        image = tmp_path / "image.bin"
        assert card.firmware_backup(str(image), progress=lambda *a: calls.append(a)) == str(image)
        assert image.stat().st_size == BLOCKS * BLOCK_SIZE
        assert calls == [("backup", i, BLOCKS) for i in range(BLOCKS)]

        folder = tmp_path / "backups"
        folder.mkdir()
        phases = []
        result = card.firmware_update(str(image), backup_dir=str(folder),
                                      progress=lambda phase, done, total: phases.append((phase, done, total)))
        assert (result.outcome, result.ok, bool(result), result.message) == (
            "programmed", True, True, "Karta naprogramována")
        assert result.blocks_written == BLOCKS and result.reboot_answered
        assert [p for p in phases if p[1] == 0] == [("backup", 0, BLOCKS), ("write", 0, BLOCKS)]
        assert len(phases) == 2 * BLOCKS
        assert os.path.dirname(result.backup) == str(folder)
        assert open(result.backup, "rb").read() == image.read_bytes()
        assert card.info.fpga_state  # identified again

        with pytest.raises(trivalo.Error) as e:
            card.firmware_backup(str(image))
        assert e.value.outcome == "file_exists"
        assert e.value.message.endswith("už existuje; záloha nikdy nepřepisuje soubor")


def test_an_update_that_cannot_start_raises_and_touches_nothing(tmp_path):
    with trivalo.open(0) as card:
        with pytest.raises(trivalo.Error) as e:
            card.firmware_update(str(tmp_path / "missing.bin"))
        assert e.value.outcome == "bad_file" and e.value.message.startswith("Soubor")
        image = tmp_path / "small.bin"
        image.write_bytes(b"\0" * 1024)
        with pytest.raises(trivalo.Error) as e:
            card.firmware_update(str(image), backup_dir=str(tmp_path / "no-folder"))
        assert e.value.outcome == "no_backup_folder"


def _kill_from_callback():
    def progress(phase, done, total):
        if done == 10:
            os.kill(os.getpid(), signal.SIGINT)
    return progress


def _kill_from_thread():
    reached = threading.Event()

    def sender():
        reached.wait()
        os.kill(os.getpid(), signal.SIGINT)

    threading.Thread(target=sender, daemon=True).start()

    def progress(phase, done, total):
        if done == 10:
            reached.set()
    return progress


@pytest.mark.parametrize("make_progress", [_kill_from_callback, _kill_from_thread])
def test_ctrl_c_during_a_backup_leaves_no_file(tmp_path, make_progress):
    folder = tmp_path / "out"
    folder.mkdir()
    with trivalo.open(0) as card:
        with pytest.raises(KeyboardInterrupt):
            card.firmware_backup(str(folder / "fw.bin"), progress=make_progress())
        assert list(folder.iterdir()) == []
        # The card still answers between blocks.
        assert card.read_config()["message"] == "Konfigurační paměť načtena"


def test_an_exception_of_the_callback_stops_the_backup_the_same_way(tmp_path):
    def progress(phase, done, total):
        if done == 3:
            raise ValueError("enough")

    with trivalo.open(0) as card:
        with pytest.raises(ValueError, match="enough"):
            card.firmware_backup(str(tmp_path / "fw.bin"), progress=progress)
    assert list(tmp_path.iterdir()) == []
