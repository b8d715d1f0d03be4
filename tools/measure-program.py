#!/usr/bin/env python3
"""The tray program as its user runs it, measured from outside per mode.

    measure-program.py [--seconds N] [--settle N] [--startup-runs N] PROGRAM FACE_CLIP

Runs on a private X server with a tray host and a private session bus. Motion
JPEG clips are made from FACE_CLIP with ffmpeg (1280x720 at 30 fps, 640x480 at
10 fps) and replayed as the camera. Per mode the program starts with a home of
its own and settings written before the start, runs SETTLE seconds (default 5),
then for SECONDS (default 60) is sampled once a second through /proc (scheduled
every minute: from the end of its first check to the end of the next): CPU time
(utime + stime of the process, and every thread's run time), resident memory,
and voluntary and involuntary context switches of every thread. The program
logs main loop stalls over 5 ms (SPINEWISE_STALL_LOG_MS). Last, the warm start:
the median time from exec to "Current monitor:" (the program is assembled and
its tray icon shown; in the default mode, scheduled) over STARTUP_RUNS starts
after one unmeasured start.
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
STALL_THRESHOLD_MS = 5
ASSEMBLED_LINE = "Current monitor:"
SETTINGS_LINE = "Loading preferences from:"
SESSION_STOP_LINE = "Session stop"
STALL_LINE = "Main loop stall: "
LIVE, ONE_MINUTE, MANUAL = 0, 1, 6


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=60, help="sampled seconds per mode (default 60)")
    parser.add_argument("--settle", type=float, default=5,
                        help="seconds after start-up before sampling (default 5); a scheduled program is sampled "
                             "from the end of its first check to the end of the next")
    parser.add_argument("--startup-runs", type=int, default=5, help="measured warm starts (default 5)")
    parser.add_argument("program")
    parser.add_argument("face_clip")
    return parser.parse_args()


def run_inside_session():
    """Runs this script again on a private X server with a tray host, on a private session bus."""
    if os.environ.get("MEASURE_PROGRAM_INSIDE"):
        return
    os.environ["MEASURE_PROGRAM_INSIDE"] = "1"
    support = HERE.parent / "tests/support"
    command = [str(support / "run-with-private-bus.sh"), str(support / "run-with-xvfb.sh"), "--tray", "--",
               sys.executable, str(pathlib.Path(__file__).resolve()), *sys.argv[1:]]
    os.execvp(command[0], command)


def make_clip(source, target, width, height, rate):
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", str(source), "-t", "30", "-an",
                    "-vf", f"scale={width}:{height},fps={rate}", "-c:v", "mjpeg", "-q:v", "5", str(target)],
                   check=True)


def settings(schedule_interval):
    """A whole settings file: no alert sound, the eye line at the bottom so that the clip's face sits well."""
    return {"scheduleInterval": schedule_interval, "correctPostureTime": 5, "poorPostureTime": 2,
            "unknownPostureTime": 10, "eyeLevelInPercent": 0.0,
            "notificationColor": {"red": 1, "green": 0, "blue": 0, "alpha": 1},
            "notificationTransparency": 0.5, "playNotificationSound": False,
            "notificationSoundFilename": "Basso.wav", "showStatusBarItem": True,
            "showPreferencesWindowOnStartUp": False, "launchAtLogin": False, "history": []}


class Program:
    """The program started with a home of its own; its output lines kept with the time they came."""

    def __init__(self, program, work, clip, schedule_interval, arguments=()):
        home = pathlib.Path(tempfile.mkdtemp(dir=work))
        self.home = home
        environment = dict(os.environ, HOME=str(home / "home"), XDG_CONFIG_HOME=str(home / "config"),
                           XDG_DATA_HOME=str(home / "data"), XDG_RUNTIME_DIR=str(home / "runtime"),
                           SPINEWISE_REPLAY_DEVICES=str(clip), SPINEWISE_STALL_LOG_MS=str(STALL_THRESHOLD_MS))
        for folder in ("home", "config", "data/com.brightfold.spinewise", "runtime"):
            (home / folder).mkdir(parents=True)
        (home / "runtime").chmod(0o700)
        (home / "data/com.brightfold.spinewise/preferences.plist").write_text(
            json.dumps(settings(schedule_interval)))
        self.lines = []
        self.line_came = threading.Condition()
        self.started = time.monotonic()
        self.process = subprocess.Popen([program, *arguments], env=environment, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, errors="replace")
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            with self.line_came:
                self.lines.append((time.monotonic(), line.rstrip("\n")))
                self.line_came.notify_all()

    def _first(self, start):
        return next((moment for moment, line in self.lines if line.startswith(start)), None)

    def count(self, start):
        with self.line_came:
            return sum(line.startswith(start) for _, line in self.lines)

    def wait_for_line(self, start):
        """Seconds from exec to the first line that begins with `start`."""
        with self.line_came:
            said = self.line_came.wait_for(lambda: self._first(start) is not None, 30)
        if not said:
            self.stop()
            raise SystemExit(f"measure-program: the program did not say \"{start}\":\n" +
                             "\n".join(line for _, line in self.lines))
        return self._first(start) - self.started

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.reader.join(5)
        shutil.rmtree(self.home, ignore_errors=True)


def read_threads(pid):
    """Per thread: (name, run nanoseconds, voluntary + involuntary switches)."""
    threads = {}
    for task in pathlib.Path(f"/proc/{pid}/task").iterdir():
        try:
            name = (task / "comm").read_text().strip()
            run = int((task / "schedstat").read_text().split()[0])
            status = dict(line.split(":", 1) for line in (task / "status").read_text().splitlines() if ":" in line)
            switches = int(status["voluntary_ctxt_switches"]) + int(status["nonvoluntary_ctxt_switches"])
        except (OSError, KeyError, ValueError):
            continue  # the thread ended meanwhile
        threads[task.name] = (name, run, switches)
    return threads


def process_cpu_seconds(pid):
    """utime + stime of the process, threads that ended included."""
    fields = pathlib.Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def rss_megabytes(pid):
    for line in pathlib.Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    return 0.0


def sample(pid, done):
    """Samples once a second until done(seconds so far): CPU % of one core, RSS MB (mean and peak),
    switches per second in all and per thread name.

    Threads are followed from sample to sample, so that one that ends keeps what it
    did until the last sample; the CPU time is the larger of that sum (nanoseconds)
    and the process's utime + stime (clock ticks, ended threads in full)."""
    first, last = read_threads(pid), {}
    cpu_before = process_cpu_seconds(pid)
    seen = dict(first)
    rss = []
    start = time.monotonic()
    tick = 0
    while not done(tick):
        tick += 1
        time.sleep(max(0.0, start + tick - time.monotonic()))
        last = read_threads(pid)
        seen.update(last)
        rss.append(rss_megabytes(pid))
    elapsed = time.monotonic() - start
    cpu_after = process_cpu_seconds(pid)
    run_ns, by_name = 0, {}
    for tid, (name, run, switches) in seen.items():
        _, run0, switches0 = first.get(tid, (name, 0, 0))
        run_ns += run - run0
        by_name[name] = by_name.get(name, 0) + switches - switches0
    cpu = max(run_ns / 1e9, cpu_after - cpu_before)
    return {"cpu": 100 * cpu / elapsed, "rss": statistics.mean(rss), "peak": max(rss),
            "switches": sum(by_name.values()) / elapsed,
            "by_name": {name: count / elapsed for name, count in by_name.items()}}


def measure_mode(arguments, work, clip, schedule_interval, program_arguments=()):
    """A scheduled program is sampled over one whole period: from the end of its first check to the end
    of the next; any other for arguments.seconds, arguments.settle seconds after its start."""
    program = Program(arguments.program, work, clip, schedule_interval, program_arguments)
    try:
        program.wait_for_line(SETTINGS_LINE)
        if schedule_interval == ONE_MINUTE:
            program.wait_for_line(SESSION_STOP_LINE)
            stops = program.count(SESSION_STOP_LINE)
            done = lambda seconds: program.count(SESSION_STOP_LINE) > stops or seconds >= 150
        else:
            time.sleep(arguments.settle)
            done = lambda seconds: seconds >= arguments.seconds
        window_start = time.monotonic()
        figures = sample(program.process.pid, done)
        window_end = time.monotonic()
    finally:
        program.stop()
    stalls = [float(line[len(STALL_LINE):].split()[0]) for moment, line in program.lines
              if line.startswith(STALL_LINE) and window_start <= moment <= window_end]
    figures["stalls"] = stalls
    figures["seconds"] = window_end - window_start
    return figures


def notes(figures):
    busiest = sorted(figures["by_name"].items(), key=lambda item: -item[1])[:3]
    threads = ", ".join(f"{name} {rate:.1f}" for name, rate in busiest if rate >= 0.05)
    stalls = figures["stalls"]
    stall_text = (f"{len(stalls)} stalls > {STALL_THRESHOLD_MS} ms (max {max(stalls):.1f})" if stalls
                  else f"no stall > {STALL_THRESHOLD_MS} ms")
    return (f"{figures['seconds']:.0f} s; peak {figures['peak']:.0f} MB; {stall_text}; "
            f"switches/s: {threads or 'none'}")


def warm_starts(arguments, work, clip):
    """Per start after the first (which fills the page cache): the seconds to the assembled line and
    the CPU seconds the process had used when it was read, which other load on the machine does not
    lengthen."""
    starts = []
    for run in range(arguments.startup_runs + 1):
        program = Program(arguments.program, work, clip, ONE_MINUTE)
        try:
            seconds = program.wait_for_line(ASSEMBLED_LINE)
            cpu = process_cpu_seconds(program.process.pid)
        finally:
            program.stop()
        if run:
            starts.append((seconds, cpu))
    return starts


def main():
    arguments = parse_arguments()
    run_inside_session()
    work = pathlib.Path(tempfile.mkdtemp(prefix="spinewise-measure."))
    try:
        clip720, clip480 = work / "face-720p30.avi", work / "face-480p10.avi"
        make_clip(arguments.face_clip, clip720, 1280, 720, 30)
        make_clip(arguments.face_clip, clip480, 640, 480, 10)
        modes = [
            ("live, 1280x720 @ 30 fps", clip720, LIVE, ()),
            ("live, 640x480 @ 10 fps", clip480, LIVE, ()),
            ("scheduled 1 min", clip720, ONE_MINUTE, ()),
            ("manual / idle", clip720, MANUAL, ()),
            ("calibration preview, 720p30", clip720, MANUAL, ("--preferences",)),
        ]
        libraries = subprocess.run(["ldd", arguments.program], capture_output=True, text=True).stdout.splitlines()
        print(f"{arguments.program}: {len(libraries)} shared libraries; each mode sampled over "
              f"{arguments.seconds:g} s, {arguments.settle:g} s after start-up", flush=True)
        print(f"| {'mode':<29} | {'CPU % of one core':>17} | {'RSS MB':>6} | {'ctx switches/s':>14} | notes")
        print(f"|{'-' * 31}|{'-' * 19}|{'-' * 8}|{'-' * 16}|------")
        for name, clip, interval, program_arguments in modes:
            figures = measure_mode(arguments, work, clip, interval, program_arguments)
            print(f"| {name:<29} | {figures['cpu']:17.3f} | {figures['rss']:6.1f} | {figures['switches']:14.1f} | "
                  f"{notes(figures)}", flush=True)
        starts = warm_starts(arguments, work, clip720)
        seconds, cpu = [start[0] for start in starts], [start[1] for start in starts]
        print(f"Warm start to the tray icon: {statistics.median(seconds):.3f} s, median of "
              f"{len(starts)} ({min(seconds):.3f}..{max(seconds):.3f}); CPU used by then "
              f"{statistics.median(cpu):.2f} s; load average {os.getloadavg()[0]:.1f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
