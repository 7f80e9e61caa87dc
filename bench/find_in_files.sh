#!/bin/bash
# Find in Files against grep -rn on the same folder: 10,000 pages, 200 MB, warm cache,
# the same pattern. Prints the median of RUNS runs of each, side by side, and the time
# to the first result. Usage: bench/find_in_files.sh [BUILD_DIR] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-7}
tree=${FIND_BENCH_TREE:-${TMPDIR:-/tmp}/pelmora-find-bench}
cmake --build "$build" --target folder_search_bench >/dev/null
bench=$build/bench/folder_search_bench

if [ ! -f "$tree/.complete" ]; then
    rm -rf "$tree"
    /usr/bin/python3 - "$tree" <<'PY'
import os, random, sys
root = sys.argv[1]
random.seed(7)
words = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore "
         "et dolore magna aliqua enim ad minim veniam quis nostrud exercitation ullamco laboris").split()
size = 200 * 1024 * 1024 // 10000
kinds = ["html", "html", "html", "css", "js"]
for i in range(10000):
    folder = os.path.join(root, "part%02d" % (i // 200), "sub%d" % (i % 4))
    os.makedirs(folder, exist_ok=True)
    kind = kinds[i % len(kinds)]
    lines, total = [], 0
    while total < size:
        text = " ".join(random.choice(words) for _ in range(random.randint(6, 14)))
        if kind == "html":
            line = '  <div class="c%d"><p>%s</p></div>' % (random.randint(0, 99), text)
        elif kind == "css":
            line = ".c%d { margin: %dpx; } /* %s */" % (random.randint(0, 99), random.randint(0, 40), text)
        else:
            line = "const v%d = '%s';" % (random.randint(0, 999), text)
        lines.append(line)
        total += len(line) + 1
    if i % 100 == 0:
        lines[len(lines) // 2] += " needle-marker"
    with open(os.path.join(folder, "page%05d.%s" % (i, kind)), "w") as f:
        f.write("\n".join(lines) + "\n")
open(os.path.join(root, ".complete"), "w").close()
PY
fi
echo "tree: $(find "$tree" -type f -name 'page*' | wc -l) files, $(du -sm "$tree" | cut -f1) MB"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { local s e; s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N); echo $(( (e - s) / 1000000 )); }

for pattern in needle-marker lorem; do
    for icase in "" "-i"; do
        # Warm the cache and both programs.
        grep -rn $icase "$pattern" "$tree" >/dev/null || true
        "$bench" "$tree" "$pattern" ${icase:+--icase} >/dev/null
        g=$(for _ in $(seq "$runs"); do ms grep -rn $icase "$pattern" "$tree"; done | median)
        ours=$("$bench" "$tree" "$pattern" ${icase:+--icase} --runs "$runs")
        p=$(echo "$ours" | awk '{print $1}' | median)
        first=$(echo "$ours" | awk '{print $2}' | median)
        matches=$(echo "$ours" | head -1 | awk '{print $4}')
        printf '%-14s %-3s grep -rn %6d ms   Find in Files %6d ms (first result %d ms, %s matches)   ratio %.2f\n' \
            "$pattern" "${icase:-  }" "$g" "$p" "$first" "$matches" "$(echo "$p / $g" | bc -l)"
    done
done
