#!/usr/bin/env python3
"""The tray program with a large history, measured from outside.

    measure-history.py [--runs N] PROGRAM [ENTRIES...]

Per history size (default 200,000, 1,300,000 and 5,000,000 entries, a minute
apart) the settings file is written before the start, then: `--stats` from exec
to exit; the program's start from exec to "Current monitor:" (its settings read,
the program assembled and its tray icon shown) with a replayed camera of one
still picture; and from SIGTERM to exit, which saves the whole history once
more. Each figure is the median of RUNS runs (default 3; one at 5 M entries and
more), with the peak resident memory of the last run. The file read back after
the exit must still hold every entry. Runs on a private X server with a tray
host and a private session bus.
"""
import argparse
import json
import os
import pathlib
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = pathlib.Path(__file__).resolve().parent
ASSEMBLED_LINE = "Current monitor:"
SETTINGS = {"scheduleInterval": 1, "correctPostureTime": 5, "poorPostureTime": 2, "unknownPostureTime": 10,
            "eyeLevelInPercent": 0.5, "notificationColor": {"red": 1, "green": 0, "blue": 0, "alpha": 1},
            "notificationTransparency": 0.5, "playNotificationSound": False,
            "notificationSoundFilename": "Basso.wav", "showStatusBarItem": True,
            "showPreferencesWindowOnStartUp": False, "launchAtLogin": False}


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3, help="runs per figure (default 3)")
    parser.add_argument("program")
    parser.add_argument("entries", type=int, nargs="*", default=[200_000, 1_300_000, 5_000_000])
    return parser.parse_args()


def run_inside_session():
    """Runs this script again on a private X server with a tray host, on a private session bus."""
    if os.environ.get("MEASURE_HISTORY_INSIDE"):
        return
    os.environ["MEASURE_HISTORY_INSIDE"] = "1"
    support = HERE.parent / "tests/support"
    command = [str(support / "run-with-private-bus.sh"), str(support / "run-with-xvfb.sh"), "--tray", "--",
               sys.executable, str(pathlib.Path(__file__).resolve()), *sys.argv[1:]]
    os.execvp(command[0], command)


def settings_text(entries):
    """The settings file as the program writes it: the history oldest first, correct and poor in turn."""
    head = json.dumps(SETTINGS)[:-1]
    states = (',"state":"correct"}', ',"state":"poor"}')
    history = ",".join('{"start":' + str(800_000_000 + 60 * i) + states[i % 2] for i in range(entries))
    return head + ',"history":[' + history + "]}"


class Home:
    """A home of the program's own with the settings file written, and a replayed camera of one picture."""

    def __init__(self, work, text):
        self.root = pathlib.Path(tempfile.mkdtemp(dir=work))
        for folder in ("home", "config", "data/com.brightfold.spinewise", "runtime", "camera"):
            (self.root / folder).mkdir(parents=True)
        (self.root / "runtime").chmod(0o700)
        self.settings = self.root / "data/com.brightfold.spinewise/preferences.plist"
        self.settings.write_text(text)
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=gray:size=320x240",
                        "-frames:v", "1", str(self.root / "camera/0.png")], check=True)
        self.environment = dict(os.environ, HOME=str(self.root / "home"), XDG_CONFIG_HOME=str(self.root / "config"),
                                XDG_DATA_HOME=str(self.root / "data"), XDG_RUNTIME_DIR=str(self.root / "runtime"),
                                SPINEWISE_REPLAY_DEVICES=str(self.root / "camera"))

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def waited(process):
    """Waits for the process; its peak resident memory in MB."""
    _, _, usage = os.wait4(process.pid, 0)
    process.returncode = 0
    return usage.ru_maxrss / 1024


def measure_stats(program, home):
    started = time.monotonic()
    process = subprocess.Popen([program, "--stats"], env=home.environment, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    peak = waited(process)
    return time.monotonic() - started, peak


def measure_run(program, home):
    """Seconds from exec to the tray icon, from SIGTERM to exit, and the peak resident memory."""
    lines = []
    came = threading.Condition()
    started = time.monotonic()
    process = subprocess.Popen([program], env=home.environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                               text=True, errors="replace")

    def read():
        for line in process.stdout:
            with came:
                lines.append((time.monotonic(), line))
                came.notify_all()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    assembled = lambda: next((moment for moment, line in lines if line.startswith(ASSEMBLED_LINE)), None)
    with came:
        if not came.wait_for(lambda: assembled() is not None, 600):
            process.kill()
            raise SystemExit("measure-history: no \"" + ASSEMBLED_LINE + "\":\n" + "".join(l for _, l in lines))
    startup = assembled() - started
    # Until the first picture is judged the program is still busy starting; a second more settles it.
    time.sleep(1)
    stopping = time.monotonic()
    process.send_signal(signal.SIGTERM)
    peak = waited(process)
    stop = time.monotonic() - stopping
    reader.join(5)
    return startup, stop, peak


def history_length(path):
    with open(path) as file:
        return len(json.load(file)["history"])


def main():
    arguments = parse_arguments()
    run_inside_session()
    work = pathlib.Path(tempfile.mkdtemp(prefix="spinewise-history-bench-"))
    print(f"{'entries':>9} {'file MB':>8} {'--stats s':>10} {'RSS MB':>7} {'tray s':>7} {'SIGTERM s':>10} "
          f"{'RSS MB':>7}")
    try:
        for entries in arguments.entries:
            text = settings_text(entries)
            runs = 1 if entries >= 5_000_000 else arguments.runs
            stats, runs_figures = [], []
            for _ in range(runs):
                home = Home(work, text)
                stats.append(measure_stats(arguments.program, home))
                runs_figures.append(measure_run(arguments.program, home))
                saved = history_length(home.settings)
                home.remove()
                if saved < entries:
                    raise SystemExit(f"measure-history: {saved} of {entries} entries saved at exit")
            print(f"{entries:>9} {len(text) / 1e6:>8.1f} {statistics.median(s for s, _ in stats):>10.2f} "
                  f"{stats[-1][1]:>7.0f} {statistics.median(s for s, _, _ in runs_figures):>7.2f} "
                  f"{statistics.median(s for _, s, _ in runs_figures):>10.2f} {runs_figures[-1][2]:>7.0f}",
                  flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
