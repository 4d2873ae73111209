#!/usr/bin/python3
"""The status page of a running quelvar under idle and slow clients.

quelvar runs on a demo workspace with a low open-files limit (128). Before
its first pass, 400 connections to the page are opened and left idle, and two
clients send their request one byte every 3 seconds, reopening when closed.
Then: the page answers an ordinary client quickly, the process holds few
descriptors, and the pass stores its records as if nobody had connected.

Usage: page_flood.py QUELVAR_EXE SOURCE_DIR OUTPUT_DIR
"""
import os
import resource
import shutil
import socket
import sqlite3
import subprocess
import sys
import threading
import time
import urllib.request

IDLE_CONNECTIONS = 400
OPEN_FILES = 128

exe, source_dir, out = sys.argv[1:4]
shutil.rmtree(out, ignore_errors=True)
os.makedirs(out)
ws = os.path.join(out, "ws")
subprocess.run([os.path.join(source_dir, "scripts/make-workspace.sh"), ws], check=True,
               stdout=subprocess.DEVNULL)
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
port = probe.getsockname()[1]
probe.close()
with open(os.path.join(ws, "SISTEMA.INI"), "a", newline="") as ini:
    ini.write(f"portastatus={port}\r\ntemposinc=60\r\n")

# The clients need more descriptors than quelvar is given.
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 4096)), hard))


def limited():
    resource.setrlimit(resource.RLIMIT_NOFILE, (OPEN_FILES, OPEN_FILES))


log_path = os.path.join(out, "quelvar.log")
log = open(log_path, "w")
quelvar = subprocess.Popen([exe, "--dir", ws], stdout=log, stderr=subprocess.STDOUT,
                           preexec_fn=limited)
failures = []
stop = threading.Event()


def get(path="/status.json", timeout=5.0):
    started = time.monotonic()
    with urllib.request.urlopen(f"http://127.0.0.1:{port}{path}", timeout=timeout) as answer:
        answer.read()
        return answer.status, time.monotonic() - started


def slow_client():
    """Sends a request one byte every 3 s; reconnects when the page closes it."""
    request = b"GET / HTTP/1.1\r\nHost: x\r\n\r\n"
    while not stop.is_set():
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
                for byte in request:
                    s.sendall(bytes([byte]))
                    if stop.wait(3):
                        return
        except OSError:
            stop.wait(0.2)


try:
    for _ in range(100):
        try:
            get(timeout=1)
            break
        except OSError:
            time.sleep(0.1)
    else:
        sys.exit("FAIL: the page never answered")
    started = time.monotonic()

    idle = []
    for _ in range(IDLE_CONNECTIONS):
        try:
            idle.append(socket.create_connection(("127.0.0.1", port), timeout=2))
        except OSError as e:
            failures.append(f"connecting idle client {len(idle)}: {e}")
            break
    slow = [threading.Thread(target=slow_client, daemon=True) for _ in range(2)]
    for thread in slow:
        thread.start()
    time.sleep(0.5)
    opened = len(os.listdir(f"/proc/{quelvar.pid}/fd"))

    # An ordinary client, several times while the idle and slow ones stay.
    latencies = []
    for _ in range(10):
        try:
            status, seconds = get(timeout=5)
            latencies.append(seconds)
            if status != 200:
                failures.append(f"page answered {status}")
        except OSError as e:
            failures.append(f"page did not answer: {e}")
        time.sleep(0.3)
    if latencies and max(latencies) > 1.0:
        failures.append(f"page slow: {max(latencies):.2f} s")
    if opened > 40:
        failures.append(f"quelvar holds {opened} descriptors with {IDLE_CONNECTIONS} idle clients")

    # The first pass starts about 5 s after start-up, during the flood.
    deadline = time.monotonic() + 90
    while time.monotonic() < deadline and "Tudo sincronizado" not in open(log_path).read():
        time.sleep(0.5)
    text = open(log_path).read()
    if "Tudo sincronizado" not in text:
        failures.append("the pass did not end")
    if "unable to open database file" in text or "Too many open files" in text:
        failures.append("the pass ran out of descriptors")
    with sqlite3.connect(os.path.join(ws, "halvoret_afd.db")) as afd:
        tables = [r[0] for r in afd.execute(
            "select name from sqlite_master where type = 'table' and name like 'tbafd%'")]
        stored = sum(afd.execute(f'select count(*) from "{t}"').fetchone()[0] for t in tables)
    if stored == 0:
        failures.append("no record stored")
    try:
        get(timeout=2)
    except OSError as e:
        failures.append(f"page did not answer after the pass: {e}")
    stop.set()
    for s in idle:
        s.close()
finally:
    stop.set()
    quelvar.terminate()
    try:
        quelvar.wait(20)
    except subprocess.TimeoutExpired:
        quelvar.kill()
    log.close()

if failures:
    for failure in failures:
        print("FAIL:", failure)
    print(f"(log: {log_path})")
    sys.exit(1)
print(f"status page under {IDLE_CONNECTIONS} idle and 2 slow clients, open files {OPEN_FILES}: "
      f"slowest answer {max(latencies):.3f} s, {opened} descriptors held, {stored} records "
      f"stored by the pass")
