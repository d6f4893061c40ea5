# Runs commands in turn, round after round, and prints each one's median wall and processor time and its median ratio to the first.
# Usage: python3 bench/paired.py ROUNDS COMMAND... (each command run through sh -c, its output discarded;
# two warm-up rounds are not counted). Commands that run in turn see the same load, which a busy host
# shares unevenly between one command's runs and the next's.
import os
import statistics
import subprocess
import sys
import time

rounds = int(sys.argv[1])
commands = sys.argv[2:]
walls = [[] for _ in commands]
cpus = [[] for _ in commands]
for r in range(rounds + 2):
    for i, command in enumerate(commands):
        start = time.perf_counter()
        child = subprocess.Popen(["sh", "-c", command], stdout=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        if r >= 2:
            walls[i].append(wall)
            cpus[i].append(usage.ru_utime + usage.ru_stime)
for i, command in enumerate(commands):
    ratio = statistics.median([a / b for a, b in zip(walls[i], walls[0])])
    print(f"{statistics.median(walls[i]) * 1000:9.1f} ms wall {statistics.median(cpus[i]) * 1000:8.1f} ms CPU"
          f"  ratio {ratio:5.2f}  {command}")
