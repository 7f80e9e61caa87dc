#!/usr/bin/env python3
"""Tables of bench/typing_bench.sh: median (min-max) per editor and case, the issue's table first.
usage: summarize_typing.py typing_raw.tsv"""
import re
import statistics
import sys
from collections import defaultdict

runs = defaultdict(list)   # (case, editor) -> [dict]
editors, loads, notes = [], [], []
for line in open(sys.argv[1], encoding='utf-8'):
    if line.startswith('#'):
        notes.append(line.strip('# \n'))
        continue
    parts = line.rstrip('\n').split('\t')
    if len(parts) < 4:
        continue
    ed, case, _, rest = parts[:4]
    if ed not in editors:
        editors.append(ed)
    chunks = rest.split(' | ')
    d = dict(re.findall(r'(\w+)=("[^"]*"|\S+)', chunks[0]))
    m = re.search(r'load=([\d.]+)/([\d.]+)', chunks[0])
    if m:
        loads += [float(m.group(1)), float(m.group(2))]
    for kp in chunks[1:]:
        kd = dict(re.findall(r'(\w+)=(\S+)', kp))
        if 'key' in kd:
            ok = kd.get('status') == 'ok' and 'latency_ms' in kd
            d['key:' + kd['key']] = float(kd['latency_ms']) if ok else None
            d['keystatus:' + kd['key']] = kd.get('status', '?')
    runs[(case, ed)].append(d)


def fmt(x):
    return '%.0f' % x if x >= 100 else ('%.1f' % x if x >= 10 else '%.2f' % x)


def values(case, ed, metric, div=1.0):
    out, missing = [], 0
    for d in runs.get((case, ed), []):
        v = d.get(metric)
        try:
            v = float(v)
        except (TypeError, ValueError):
            v = None
        if v is None or v < 0:
            missing += 1
        else:
            out.append(v / div)
    return out, missing


def cell(case, ed, metric, div=1.0):
    v, missing = values(case, ed, metric, div)
    if not v and not missing:
        return '–'
    s = '%s (%s–%s)' % (fmt(statistics.median(v)), fmt(min(v)), fmt(max(v))) if v else 'none'
    if missing:
        s += ' [%d of %d none]' % (missing, missing + len(v))
    return s


def ratio(case, metric, div=1.0):
    """Pelmora's median over the fastest peer's median."""
    p, _ = values(case, 'pelmora', metric, div)
    peers = [statistics.median(values(case, e, metric, div)[0]) for e in editors
             if not e.startswith('pelmora') and values(case, e, metric, div)[0]]
    if not p or not peers:
        return '–'
    return '%.2fx' % (statistics.median(p) / min(peers))


table = [
    ('10 MiB page: one typed character painted, ms', '10mb', 'key:x', 1),
    ('10 MiB page: Ctrl+End painted, ms', '10mb', 'key:ctrl+End', 1),
    ('1,000,000 short lines: one typed character, ms', 'lines1m', 'key:x', 1),
    ('1,000,000 short lines: Ctrl+End painted, ms', 'lines1m', 'key:ctrl+End', 1),
    ('10 MiB single line: text painted, ms', 'oneline', 'text_ms', 1),
    ('the same: End key painted, ms', 'oneline', 'key:End', 1),
    ('the same: one typed character at the end of the line, ms', 'oneline', 'key:x', 1),
]
others = [
    ('start, no page: window mapped, ms', 'nofile', 'map_ms', 1),
    ('start, no page: peak RSS, MiB', 'nofile', 'hwm_kb', 1024),
    ('1 MiB page: text painted, ms', '1mb', 'text_ms', 1),
    ('1 MiB page: peak RSS, MiB', '1mb', 'hwm_kb', 1024),
    ('10 MiB page: text painted, ms', '10mb', 'text_ms', 1),
    ('10 MiB page: peak RSS, MiB', '10mb', 'hwm_kb', 1024),
    ('50 MiB page: text painted, ms', '50mb', 'text_ms', 1),
    ('50 MiB page: peak RSS, MiB', '50mb', 'hwm_kb', 1024),
    ('50 MiB page: ready (idle), ms', '50mb', 'idle_ms', 1),
    ('200 MiB page: text painted, ms', '200mb', 'text_ms', 1),
    ('200 MiB page: ready (idle), ms', '200mb', 'idle_ms', 1),
    ('200 MiB page: peak RSS, MiB', '200mb', 'hwm_kb', 1024),
    ('1,000,000 short lines: text painted, ms', 'lines1m', 'text_ms', 1),
    ('10 MiB single line: peak RSS, MiB', 'oneline', 'hwm_kb', 1024),
]
for title, rows in (('Typing and long lines', table), ('Start, open and memory', others)):
    rows = [r for r in rows if any(runs.get((r[1], e)) for e in editors)]
    if not rows:
        continue
    print('\n### %s (median, min–max)\n' % title)
    print('| case | ' + ' | '.join(editors) + ' | Pelmora / fastest peer |')
    print('|---|' + '---|' * (len(editors) + 1))
    for name, case, metric, div in rows:
        print('| %s | %s | %s |' % (name, ' | '.join(cell(case, e, metric, div) for e in editors),
                                    ratio(case, metric, div)))
if loads:
    print('\nLoad average (1 min) at launches: %.2f–%.2f, median %.2f.' % (
        min(loads), max(loads), statistics.median(loads)))
print('\n' + '\n'.join('- ' + n for n in notes))
