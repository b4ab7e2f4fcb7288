#!/usr/bin/env python3
"""Writes N mutants of the .xls seeds whose changes lie inside the workbook
stream only (a byte, a 16- or 32-bit field of a record, a record's type or
length), so that most pass the compound document's checks and reach the
reader's record walk, which mutations of whole files seldom do.
Run them through the libFuzzer target once each:
  mutate_xls_streams.py SEED OUTDIR N
  build-fuzz/tests/workbook_fuzz -runs=0 -timeout=5 OUTDIR
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_workbooks import Cfb  # noqa: E402

random.seed(int(sys.argv[1]))
out = sys.argv[2]
n = int(sys.argv[3])
corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'workbook-corpus')
seeds = []
for name in ('minimal-biff8.xls', 'filled-template.xls', 'long-shared-strings.xls',
             'shared-strings-in-small-records.xls', 'mini-stream.xls', 'mini-stream-empty-record.xls',
             'two-sheets-one-name.xls', 'shared-strings-empty-and-one-letter.xls', 'xlwt-form.xls',
             'gnumeric-form.xls', 'libreoffice-long-cells.xls', 'xlwt-form-dimensions-two-rows.xls',
             'two-dimensions.xls', 'date-format-holding-numbers.xls', 'rich-text-labels.xls',
             'many-strings-second-sheet.xls', 'xlwt-dates-holding-numbers.xls'):
    d = open(os.path.join(corpus, name), 'rb').read()
    c = Cfb(d)
    offs, stream, recs = c.records('Workbook')
    seeds.append((d, offs, recs))
for i in range(n):
    d, offs, recs = random.choice(seeds)
    b = bytearray(d)
    for _ in range(random.randint(1, 4)):
        kind = random.random()
        t, at, ln = random.choice(recs)
        if kind < 0.3 and ln:   # a byte inside a record's data
            k = at + 4 + random.randrange(ln)
            b[offs[k]] = random.randrange(256)
        elif kind < 0.6 and ln >= 2:  # a 16-bit field inside the data
            k = at + 4 + random.randrange(ln - 1)
            v = random.choice([0, 1, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF, random.randrange(65536)])
            b[offs[k]] = v & 0xFF; b[offs[k + 1]] = v >> 8
        elif kind < 0.8 and ln >= 4:  # a 32-bit field
            k = at + 4 + random.randrange(ln - 3)
            v = random.choice([0, 1, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF, random.randrange(2**32)])
            for j in range(4): b[offs[k + j]] = (v >> (8 * j)) & 0xFF
        elif kind < 0.9:  # a record's type
            v = random.choice([0x0006, 0x000A, 0x003C, 0x0085, 0x00BD, 0x00E0, 0x00FC, 0x00FD, 0x0200, 0x0203,
                               0x0204, 0x0205, 0x0207, 0x027E, 0x041E, 0x0809, 0x0042, 0x0022, 0x00D6])
            b[offs[at]] = v & 0xFF; b[offs[at + 1]] = v >> 8
        else:  # a record's length, a little off
            v = max(0, min(0xFFFF, ln + random.choice([-4, -2, -1, 1, 2, 4, 8])))
            b[offs[at + 2]] = v & 0xFF; b[offs[at + 3]] = v >> 8
    open(os.path.join(out, '%06d.xls' % i), 'wb').write(b)
