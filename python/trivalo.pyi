"""Type stub of the trivalo module (python/Modul.cpp, KartaPython.cpp, TestyPython.cpp,
ZaznamPython.cpp): what an editor completes and a type checker checks."""
from os import PathLike
from types import TracebackType
from typing import Any, Callable, Iterator, Literal, Mapping, Optional, Sequence, Union, overload

SIMULATOR_LIBRARY: str

Progress = Callable[[str, int, int], object]
"""progress(phase, done, total): phase "backup", "write" or "restore"."""

class Error(Exception):
    """A card operation failed: message (the program's text), outcome (a short name)."""
    message: str
    outcome: str

def use_library(path: Optional[str]) -> None: ...
def library() -> Optional[str]: ...

class CardInfo:
    row: int
    driver_index: int
    model: str
    model_code: int
    pci_did: str
    bus: int
    slot: int
    card_id: int
    type_designation: str
    serial: str
    firmware_mcu: str
    firmware_fpga: str
    fpga_state: str
    messages: list[str]

class SkippedCard:
    driver_index: int
    model_code: int
    pci_did: str
    bus: int
    slot: int
    reason: str
    text: str

class Overview:
    cards: list[CardInfo]
    skipped: list[SkippedCard]
    status: str
    messages: list[str]
    def __len__(self) -> int: ...
    def __getitem__(self, i: int) -> CardInfo: ...
    def __iter__(self) -> Iterator[CardInfo]: ...

def cards() -> Overview: ...
def library_versions() -> dict[str, Any]:
    """{'interface': '1.00', 'driver': '1.01', 'cards': 7}"""

class UpdateResult:
    outcome: Literal["programmed", "backup_failed", "write_not_started", "write_interrupted",
                     "reboot_unanswered", "fpga_not_booted", "not_identified"]
    ok: bool
    message: str
    backup: Optional[str]
    blocks_written: int
    reboot_answered: bool
    messages: list[str]
    def __bool__(self) -> bool: ...

class Recording:
    columns: list[str]
    interval: float
    rows: int
    missed: int
    def __iter__(self) -> Recording: ...
    def __next__(self) -> dict[str, Any]: ...
    def __enter__(self) -> Recording: ...
    def __exit__(self, t: Optional[type[BaseException]], v: Optional[BaseException],
                 tb: Optional[TracebackType]) -> bool: ...
    def close(self) -> None: ...

CounterSettings = Mapping[str, Any]
"""{'mode': 0-5, 'filter': bool, 'reset': bool, 'reset_polarity': 0|1, 'range': int|None, 'preset': int}"""

class Card:
    is_open: bool
    row: int
    model: str
    family: str
    abilities: list[str]
    info: CardInfo
    def __enter__(self) -> Card: ...
    def __exit__(self, t: Optional[type[BaseException]], v: Optional[BaseException],
                 tb: Optional[TracebackType]) -> bool: ...
    def close(self) -> None: ...
    # firmware (multifunction and counter cards)
    def firmware_backup(self, path: str, progress: Optional[Progress] = None) -> str: ...
    def firmware_update(self, path: str, backup_dir: Optional[str] = None,
                        progress: Optional[Progress] = None) -> UpdateResult: ...
    def firmware_restore(self, path: str, progress: Optional[Progress] = None) -> None: ...
    def restart(self) -> dict[str, str]: ...
    # the configuration block (multifunction cards)
    def read_config(self) -> dict[str, Any]: ...
    def write_config(self, dout: Optional[int] = None, aout0: Optional[Sequence[float]] = None,
                     aout1: Optional[Sequence[float]] = None) -> dict[str, Any]: ...
    # identification and Info (every family)
    def read_info(self) -> dict[str, Any]:
        """{'rows': {caption: value}, 'status': 'Ok', 'messages': [...]}"""
    # Zone5, the power-up configuration in the bridge EEPROM (digital I/O cards)
    def read_zone5(self) -> dict[str, Any]:
        """{'direction': int, 'pullup': bool, 'outputs': [6 ints], 'message': str}"""
    def write_zone5(self, direction: Optional[int] = None, pullup: Optional[bool] = None,
                    outputs: Union[None, Mapping[int, int], Sequence[Optional[int]]] = None) -> dict[str, Any]: ...
    # the card test
    def selftest(self, plug: Union[None, str, PathLike[str], Mapping[str, Any]] = None,
                 report_dir: Optional[str] = None) -> dict[str, Any]: ...
    # the test tabs
    def read_ain(self, gains: Union[None, int, Sequence[int]] = None) -> list[float]: ...
    def read_din(self) -> int: ...
    def write_dout(self, value: int, rtdout: Optional[int] = None) -> int: ...
    def read_dout(self) -> int: ...
    def write_aout(self, channel: int, volts: float) -> dict[str, list[Any]]: ...
    def aout_range(self) -> dict[str, list[Any]]: ...
    def counters_info(self) -> dict[str, Any]: ...
    def counters_set(self, settings: Sequence[CounterSettings]) -> None: ...
    def counters_start(self) -> None: ...
    def counters_stop(self) -> None: ...
    def counters_clear(self) -> None: ...
    def read_counters(self) -> list[tuple[int, int]]: ...
    def ports_set_directions(self, mask: int) -> int: ...
    def ports_write(self, values: Union[Mapping[int, int], Sequence[Optional[int]]]) -> None: ...
    def ports_sample(self) -> list[int]: ...
    def measure_irq(self, ms: int = 2000) -> dict[str, int]: ...
    # the recording
    def record(self, interval: float = 0.1, samples: Optional[int] = None,
               duration: Optional[float] = None) -> Recording: ...

def open(index: int) -> Card: ...
