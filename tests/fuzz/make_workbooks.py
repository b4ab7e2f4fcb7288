#!/usr/bin/env python3
"""Writes the hand-made workbooks of tests/data:

- workbook-corpus/minimal-biff8.xls: a small Excel 97-2003 workbook whose
  workbook stream lies in the FAT's sectors (filled-template.xls keeps its
  stream in the mini stream), with shared strings split over a CONTINUE
  record, a date, RK and MULRK numbers, a label, a truth value and a formula
  with its cached text;
- workbook-corpus/mini-stream*.xls, two-sheets-one-name.xls,
  shared-strings-empty-and-one-letter.xls: small workbooks whose stream
  lies in the mini stream, its mini sectors out of order behind another
  stream's (one with an empty record before its cells); a chart sheet and a
  worksheet of one name, the chart's substream holding cells of its own;
  shared strings of no letter and of one;
- workbook-unsupported/excel95-minimal.xls: an Excel 5.0/95 workbook (a
  "Book" stream of BIFF5), which the reader refuses with its reason;
- workbook-corpus/dimensions-*.xls, minimal-dimensions-*.xls,
  two-dimensions.xls, minimal-cell-outside-the-dimensions.xls,
  minimal-two-values-for-one-cell.xls: workbooks whose DIMENSIONS record
  (too small, too large, zeros, a second one) disagrees with the cells, and
  a cell given two values, which the reader reads all the same;
- workbook-corpus/date-format-holding-numbers.xls,
  minimal-date-format-holding-*.xls: numbers in a date format that are no
  date the calendar shows (a telephone number, past 9999, negative, no
  number at all), read as the numbers;
- workbook-corpus/rich-text-labels.xls: texts in RSTRING records;
- workbook-corpus/many-strings-second-sheet.xls: 3,000 distinct strings
  of a second worksheet among the workbook's shared strings;
- workbook-corpus/byte-order-marks.xls: texts beginning with U+FEFF or
  U+FFFE in every record that holds a cell's text (shared strings, one of
  them running through CONTINUE records that each begin with U+FEFF,
  LABEL, RSTRING, a formula's STRING going on in a CONTINUE record), and
  the bytes FE FF as one-byte (Latin-1) characters;
- workbook-corpus/date1904-extension-and-escapes.xlsx: template.xlsx in the
  1904 date system with Excel's extension of the workbook's properties, a
  text holding escapes;
- workbook-damaged/*: workbooks cut short or corrupt, each made from a seed
  of workbook-corpus by one change (or, for the mini stream's, written so),
  every one of which the readers refuse as damaged; among them counts no
  file of their size holds (shared strings, zip entries, a part's size).

With --other-programs it also writes, from one form made with xlwt, the
workbooks of other programs: workbook-corpus/xlwt-form.xls (and
xlwt-form-dimensions-two-rows.xls, a form of 6 students whose DIMENSIONS is
then made to count 2 rows, and xlwt-dates-holding-numbers.xls, a form
whose date column holds a telephone number and numbers no date shows;
xlwt-byte-order-marks.xls, texts beginning with U+FEFF or U+FFFE, one of
them long enough to run through CONTINUE records that each begin with
U+FEFF, on a sheet whose name begins with U+FEFF, and
libreoffice-byte-order-marks.xls, the same saved by LibreOffice;
xlwt-elapsed-times.xls, numbers in elapsed-time formats), Gnumeric's
gnumeric-form.xls and its .xlsx twin gnumeric-form.xlsx (ssconvert), and
workbook-unsupported/gnumeric-excel95-form.xls (Gnumeric's Excel 95). It
needs python3-xlwt, gnumeric and LibreOffice; the files it writes are kept in the
repository.

The .xlsx seeds come from `workbook_fuzz --make-seeds` (the program's own
XlsxWriter); run that first. Usage: make_workbooks.py [--other-programs] [tests/data]
"""

import datetime
import io
import os
import struct
import sys
import zipfile

END, FREE, FATSECT = 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD


def rec(rtype, data):
    return struct.pack('<HH', rtype, len(data)) + data


def narrow(text):
    return bytes([0]) + text.encode('latin-1')


def directory_entry(name, etype, right, child, start, size):
    """A directory entry of a compound document."""
    e = bytearray(128)
    raw = name.encode('utf-16-le')
    e[0:len(raw)] = raw
    struct.pack_into('<HBB', e, 64, len(raw) + 2, etype, 1)
    struct.pack_into('<III', e, 68, FREE, right, child)
    struct.pack_into('<II', e, 116, start, size)
    return e


def compound(streams):
    """A compound document of 512-byte sectors holding the streams (each of
    4,096 bytes or more, so in the FAT's sectors)."""
    datas = []
    for _, d in streams:
        assert len(d) >= 4096
        datas.append(d + bytes((-len(d)) % 512))
    dir_sectors = (len(streams) + 1 + 3) // 4
    sectors = dir_sectors + sum(len(d) // 512 for d in datas)
    fat_sectors = 1
    while fat_sectors * 128 < fat_sectors + sectors:
        fat_sectors += 1
    assert fat_sectors <= 109
    fat = [FATSECT] * fat_sectors
    fat += [len(fat) + 1 if i + 1 < dir_sectors else END for i in range(dir_sectors)]
    starts = []
    for d in datas:
        starts.append(len(fat))
        n = len(d) // 512
        fat += [len(fat) + 1 + i if i + 1 < n else END for i in range(n)]
    fat += [FREE] * (128 * fat_sectors - len(fat))
    header = bytearray(512)
    header[0:8] = b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1'
    struct.pack_into('<HHHHH', header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into('<IIIIIIIII', header, 40, 0, fat_sectors, fat_sectors, 0, 4096, END, 0, END, 0)
    struct.pack_into('<109I', header, 76, *range(fat_sectors), *([FREE] * (109 - fat_sectors)))
    directory = bytearray()

    def entry(name, etype, right, child, start, size):
        directory.extend(directory_entry(name, etype, right, child, start, size))

    entry('Root Entry', 5, FREE, 1, END, 0)
    for i, (name, d) in enumerate(streams):
        entry(name, 2, i + 2 if i + 1 < len(streams) else FREE, FREE, starts[i], len(d))
    directory.extend(bytes(dir_sectors * 512 - len(directory)))
    return bytes(header) + struct.pack('<%dI' % len(fat), *fat) + bytes(directory) + b''.join(datas)


def compound_mini(streams):
    """A compound document of 512-byte sectors whose streams (each under
    4,096 bytes) lie in the mini stream, their 64-byte mini sectors taken in
    turn, one of each stream after the other, so no stream's chain runs in
    order."""
    chunks = [[d[i:i + 64].ljust(64, b'\0') for i in range(0, len(d), 64)] for _, d in streams]
    order = []
    for k in range(max(len(c) for c in chunks)):
        for i, c in enumerate(chunks):
            if k < len(c):
                order.append((i, k))
    mini_fat = [FREE] * len(order)
    place = {key: n for n, key in enumerate(order)}
    starts = []
    for i, c in enumerate(chunks):
        starts.append(place[(i, 0)] if c else END)
        for k in range(len(c)):
            mini_fat[place[(i, k)]] = place[(i, k + 1)] if k + 1 < len(c) else END
    container = b''.join(chunks[i][k] for i, k in order)
    container += bytes((-len(container)) % 512)
    mini_fat_bytes = struct.pack('<%dI' % len(mini_fat), *mini_fat)
    mini_fat_bytes += struct.pack('<I', FREE) * ((-len(mini_fat_bytes) % 512) // 4)
    dir_sectors = (len(streams) + 1 + 3) // 4
    mini_fat_sectors = len(mini_fat_bytes) // 512
    container_sectors = len(container) // 512
    fat = [FATSECT]
    fat += [len(fat) + 1 + i if i + 1 < dir_sectors else END for i in range(dir_sectors)]
    mini_fat_start = len(fat)
    fat += [len(fat) + 1 + i if i + 1 < mini_fat_sectors else END for i in range(mini_fat_sectors)]
    container_start = len(fat)
    fat += [len(fat) + 1 + i if i + 1 < container_sectors else END for i in range(container_sectors)]
    assert len(fat) <= 128
    fat += [FREE] * (128 - len(fat))
    header = bytearray(512)
    header[0:8] = b'\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1'
    struct.pack_into('<HHHHH', header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into('<IIIIIIIII', header, 40, 0, 1, 1, 0, 4096, mini_fat_start, mini_fat_sectors, END, 0)
    struct.pack_into('<109I', header, 76, 0, *([FREE] * 108))
    directory = bytearray()

    def entry(name, etype, right, child, start, size):
        directory.extend(directory_entry(name, etype, right, child, start, size))

    entry('Root Entry', 5, FREE, 1, container_start, len(order) * 64)
    for i, (name, d) in enumerate(streams):
        entry(name, 2, i + 2 if i + 1 < len(streams) else FREE, FREE, starts[i], len(d))
    directory.extend(bytes(dir_sectors * 512 - len(directory)))
    return (bytes(header) + struct.pack('<128I', *fat) + bytes(directory) + mini_fat_bytes + container)


def minimal_biff8():
    def bof(kind):
        return rec(0x0809, struct.pack('<HHHHII', 0x0600, kind, 0x0DBB, 0x07CC, 0, 0x0206))

    def xf(fmt):
        return rec(0x00E0, struct.pack('<HHHHHHIHH', 0, fmt, 0xFFF5 if fmt == 0 else 1, 0x20, 0, 0, 0, 0x20C0, 0))

    def cell(rtype, row, col, xfi, tail):
        return rec(rtype, struct.pack('<HHH', row, col, xfi) + tail)

    long_text = 'Jalan Asia Afrika Nomor ' * 4
    sst = struct.pack('<II', 3, 3)
    for s in ('No', "Siti Nur'aini"):
        sst += struct.pack('<H', len(s)) + narrow(s)
    # The third string: its header and first half here, the rest in a CONTINUE.
    half = len(long_text) // 2
    sst += struct.pack('<H', len(long_text)) + narrow(long_text[:half])
    cont = narrow(long_text[half:])
    fmt = rec(0x041E, struct.pack('<HH', 164, 10) + narrow('dd/mm/yyyy'))
    globals_head = (bof(0x0005) + rec(0x0042, struct.pack('<H', 1200)) + rec(0x0022, struct.pack('<H', 0)) + fmt
                    + b''.join(xf(0) for _ in range(16)) + xf(164))
    name = narrow('Data')
    boundsheet_len = 4 + len(rec(0x0085, struct.pack('<IBBB', 0, 0, 0, 4) + name))
    globals_tail = rec(0x00FC, sst) + rec(0x003C, cont) + rec(0x000A, b'')
    sheet_at = len(globals_head) + boundsheet_len - 4 + len(globals_tail)
    boundsheet = rec(0x0085, struct.pack('<IBBB', sheet_at, 0, 0, 4) + name)
    sheet = bof(0x0010) + rec(0x0200, struct.pack('<IIHHH', 0, 4, 0, 12, 0))
    sheet += cell(0x00FD, 0, 0, 15, struct.pack('<I', 0))
    sheet += cell(0x0203, 1, 0, 15, struct.pack('<d', 1.0))
    sheet += cell(0x00FD, 1, 1, 15, struct.pack('<I', 1))
    sheet += cell(0x0203, 1, 4, 16, struct.pack('<d', 39887.0))
    sheet += cell(0x027E, 1, 9, 15, struct.pack('<I', (42 << 2) | 2))
    sheet += cell(0x0205, 1, 10, 15, struct.pack('<BB', 1, 0))
    # A formula whose cached value is a text (the value's last two bytes
    # 0xFFFF), that text in the STRING record after it.
    formula = struct.pack('<HHH', 1, 7, 15) + bytes(6) + b'\xff\xff'
    formula += struct.pack('<HIH', 0, 0, 3) + bytes([0x1E, 1, 0])
    sheet += rec(0x0006, formula) + rec(0x0207, struct.pack('<H', 11) + narrow('Jl. Merdeka'))
    sheet += rec(0x00BD, struct.pack('<HH', 2, 0) + struct.pack('<HI', 15, (2 << 2) | 2)
                 + struct.pack('<HI', 15, (7 << 2) | 2) + struct.pack('<H', 2))
    sheet += rec(0x0204, struct.pack('<HHHH', 2, 3, 15, 4) + narrow('Budi'))
    sheet += cell(0x00FD, 3, 7, 15, struct.pack('<I', 2))
    sheet += cell(0x0203, 3, 0, 15, struct.pack('<d', 3.0))
    sheet += rec(0x000A, b'')
    stream = globals_head + boundsheet + globals_tail + sheet
    assert stream[sheet_at:sheet_at + 2] == b'\x09\x08'
    return compound([('Workbook', stream + bytes(max(0, 4096 - len(stream))))])


def letters(first, span, count):
    """count characters running through the span characters from first."""
    return ''.join(chr(ord(first) + i % span) for i in range(count))


def shared_strings(strings, limit):
    """The bodies of an SST record and its CONTINUE records, each at most
    limit bytes, holding the strings: (text, formatting runs, phonetic
    bytes). A string's header and first character stay together; its
    characters go on in the next record after a byte giving their width,
    one byte where that record's part fits Latin-1, else two; its runs and
    phonetic data go on without that byte."""
    records = [bytearray(struct.pack('<II', len(strings), len(strings)))]

    def room():
        return limit - len(records[-1])

    def raw(data):
        while data:
            if room() == 0:
                records.append(bytearray())
            n = min(room(), len(data))
            records[-1] += data[:n]
            data = data[n:]

    for text, runs, phonetic in strings:
        flags = (0x08 if runs else 0) | (0x04 if phonetic else 0)
        head = struct.pack('<H', len(text))
        extra = (struct.pack('<H', runs) if runs else b'') + (struct.pack('<I', len(phonetic)) if phonetic else b'')
        wide = any(ord(c) > 255 for c in text)
        if room() < 3 + len(extra) + (2 if wide else 1):
            records.append(bytearray())
        records[-1] += head + bytes([flags | (1 if wide else 0)]) + extra
        first, rest = True, text
        while rest:
            if not first:
                records.append(bytearray())
            wide_part = any(ord(c) > 255 for c in rest[:room()]) if not first else wide
            if not first:
                records[-1] += bytes([1 if wide_part else 0])
            n = min(len(rest), room() // (2 if wide_part else 1))
            records[-1] += rest[:n].encode('utf-16-le' if wide_part else 'latin-1')
            rest, first = rest[n:], False
        raw(b''.join(struct.pack('<HH', min(i * 3, len(text)), 0) for i in range(runs)))
        raw(phonetic)
    return [bytes(r) for r in records]


def biff8_book(rows, limit):
    """A workbook of one worksheet "Data" holding rows (a number, a text or
    None a cell), its texts in shared strings of records of at most limit
    bytes; a text is a str or (str, formatting runs, phonetic bytes)."""
    stream = biff8_stream(rows, limit)
    return compound([('Workbook', stream + bytes(max(0, 4096 - len(stream))))])


def biff8_stream(rows, limit=8224, before_cells=b'', sheets=None, date_format=False):
    """The workbook stream of biff8_book. before_cells: records put before
    the worksheet's first cell. sheets: (name, sheet type, BOF type, rows)
    of the sheets in their order, in place of the one worksheet "Data".
    date_format: a cell format 16 of the number format dd/mm/yyyy."""
    if sheets is None:
        sheets = [('Data', 0, 0x0010, rows)]

    def bof(kind):
        return rec(0x0809, struct.pack('<HHHHII', 0x0600, kind, 0x0DBB, 0x07CC, 0, 0x0206))

    def xf(fmt):
        return rec(0x00E0, struct.pack('<HHHHHHIHH', 0, fmt, 0xFFF5 if fmt == 0 else 1, 0x20, 0, 0, 0, 0x20C0, 0))

    strings, substreams = [], []
    for _, _, kind, sheet_rows in sheets:
        cells = b''
        for r, row in enumerate(sheet_rows):
            for c, value in enumerate(row):
                if value is None:
                    continue
                if isinstance(value, (int, float)):
                    cells += rec(0x0203, struct.pack('<HHHd', r, c, 15, value))
                    continue
                if isinstance(value, str):
                    value = (value, 0, b'')
                cells += rec(0x00FD, struct.pack('<HHHI', r, c, 15, len(strings)))
                strings.append(value)
        columns = max(len(row) for row in sheet_rows)
        substreams.append(bof(kind) + rec(0x0200, struct.pack('<IIHHH', 0, len(sheet_rows), 0, columns, 0))
                          + before_cells + cells + rec(0x000A, b''))
    sst = shared_strings(strings, limit)
    head = bof(0x0005) + rec(0x0042, struct.pack('<H', 1200))
    if date_format:
        head += rec(0x041E, struct.pack('<HH', 164, 10) + narrow('dd/mm/yyyy'))
    head += b''.join(xf(0) for _ in range(16))
    if date_format:
        head += xf(164)

    def boundsheets(offsets):
        return b''.join(rec(0x0085, struct.pack('<IBBB', at, 0, dt, len(name)) + narrow(name))
                        for at, (name, dt, _, _) in zip(offsets, sheets))
    tail = rec(0x00FC, sst[0]) + b''.join(rec(0x003C, c) for c in sst[1:]) + rec(0x000A, b'')
    at = len(head) + len(boundsheets([0] * len(sheets))) + len(tail)
    offsets = []
    for sub in substreams:
        offsets.append(at)
        at += len(sub)
    return head + boundsheets(offsets) + tail + b''.join(substreams)


# The form's first rows.
MINI_FORM = [['No', 'NIS', 'Nama', 'Alamat'],
             [1, '2024/001', "Siti Nur'aini", 'Bandung'],
             [2, '0012345679', 'Budi', 'Jl. Merdeka']]


def mini_stream_books():
    """The form's first rows in a stream in the mini stream, behind a
    summary stream of its own; again with an empty record before the
    cells; and, damaged, with an empty record before a label whose
    character count runs far past its record."""
    rows = MINI_FORM
    summary = bytes(range(256)) * 2
    empty = rec(0x0000, b'')
    long_label = rec(0x0204, struct.pack('<HHHH', 3, 0, 15, 0xFFFF) + narrow('Lebih'))
    out = {}
    for name, before in (('workbook-corpus/mini-stream.xls', b''),
                         ('workbook-corpus/mini-stream-empty-record.xls', empty),
                         ('workbook-damaged/mini-stream-empty-record-before-a-long-label.xls', empty + long_label)):
        stream = biff8_stream(rows, before_cells=before)
        assert len(stream) < 4096
        out[name] = compound_mini([('\x05SummaryInformation', summary), ('Workbook', stream)])
    return out


def two_sheets_one_name():
    """A chart sheet and a worksheet both named "Siswa", the chart first,
    its substream holding cells of its own."""
    chart = [[1001, 'Lembar A'], [555, 'Lembar A']]
    sheet = [['No', 'Nama'], [1, 'Budi Lembar B'], [2, 'Siti Lembar B']]
    stream = biff8_stream(None, sheets=[('Siswa', 2, 0x0020, chart), ('Siswa', 0, 0x0010, sheet)])
    return compound([('Workbook', stream + bytes(max(0, 4096 - len(stream))))])


def excel95_minimal():
    """An Excel 5.0/95 workbook: a "Book" stream of BIFF5 records."""
    def bof(kind):
        return rec(0x0809, struct.pack('<HHHH', 0x0500, kind, 0x0DBB, 0x07CC))
    name = b'Sheet1'
    head = bof(0x0005) + rec(0x0042, struct.pack('<H', 1252))
    boundsheet_len = len(rec(0x0085, struct.pack('<IBBB', 0, 0, 0, len(name)) + name))
    tail = rec(0x000A, b'')
    sheet_at = len(head) + boundsheet_len + len(tail)
    sheet = (bof(0x0010) + rec(0x0200, struct.pack('<HHHHH', 0, 2, 0, 2, 0))
             + rec(0x0204, struct.pack('<HHHH', 0, 0, 15, 2) + b'No')
             + rec(0x0203, struct.pack('<HHHd', 1, 0, 15, 1.0)) + rec(0x000A, b''))
    stream = head + rec(0x0085, struct.pack('<IBBB', sheet_at, 0, 0, len(name)) + name) + tail + sheet
    return compound([('Book', stream + bytes(max(0, 4096 - len(stream))))])


def date_formatted_numbers():
    """A column formatted dd/mm/yyyy holding numbers that are no date the
    calendar shows (a telephone number, a number past 31/12/9999, a negative
    one) beside a date, as NUMBER, RK and MULRK cells: read as the numbers."""
    def number(row, col, value):
        return rec(0x0203, struct.pack('<HHHd', row, col, 16, value))

    def rk(row, col, value):
        return rec(0x027E, struct.pack('<HHHI', row, col, 16, ((value << 2) | 2) & 0xFFFFFFFF))
    cells = (number(1, 2, 81234567890.0) + rk(2, 2, 3000000) + rk(3, 2, -5) + number(4, 2, 39887.0)
             + rec(0x00BD, struct.pack('<HH', 5, 2) + struct.pack('<HI', 16, (3000000 << 2) | 2)
                   + struct.pack('<HI', 16, ((-12 << 2) | 2) & 0xFFFFFFFF) + struct.pack('<H', 3))
             + number(6, 2, 2958466.0) + number(7, 2, float('nan')) + number(8, 2, float('inf')))
    stream = biff8_stream([['No', 'Nama', 'Telepon']] + [[r, 'Siswa %d' % r] for r in range(1, 9)],
                          before_cells=cells, date_format=True)
    return compound([('Workbook', stream + bytes(max(0, 4096 - len(stream))))])


def rich_text_labels():
    """Texts written as RSTRING records (a label with formatting runs, as
    writers other than Excel write text in bold or colour): one of Latin-1
    characters with two runs, one of two-byte characters, one without
    runs."""
    def rstring(row, col, text, runs, wide=False):
        raw = text.encode('utf-16-le') if wide else text.encode('latin-1')
        return rec(0x00D6, struct.pack('<HHHHB', row, col, 15, len(text), 1 if wide else 0) + raw
                   + struct.pack('<H', runs) + b''.join(struct.pack('<HH', i, 0) for i in range(runs)))
    cells = (rstring(1, 1, 'Rich', 2) + rstring(2, 1, '\u0100badi', 1, wide=True)
             + rstring(3, 1, 'Tanpa runs', 0))
    stream = biff8_stream([['No', 'Nama'], [1], [2], [3]], before_cells=cells)
    return compound([('Workbook', stream + bytes(max(0, 4096 - len(stream))))])


def many_strings_second_sheet():
    """A first worksheet of the form's rows and a second of 3,000 distinct
    short strings: the workbook's shared strings hold them all."""
    other = [['s%05d' % (r * 10 + c) for c in range(10)] for r in range(300)]
    stream = biff8_stream(None, sheets=[('Data', 0, 0x0010, MINI_FORM), ('Lain', 0, 0x0010, other)])
    return compound([('Workbook', stream)])


# Texts whose first character (or first after a record's end) a UTF-16
# conversion looking for a byte-order mark would drop or take for the
# order of the bytes after it.
BOM_TEXTS = ['\ufeffAwal', '\ufffeAwal', '\ufeff' * 300 + 'Akhir', '\u00fe\u00ffAwal']


def byte_order_marks():
    """BOM_TEXTS as shared strings in records of at most 100 bytes (every
    CONTINUE record of the long one begins with U+FEFF), then in row 2 a
    LABEL of two-byte characters and one of one-byte characters, an
    RSTRING, and a formula whose STRING goes on in a CONTINUE record that
    begins with U+FEFF."""
    def label(col, text, wide):
        raw = text.encode('utf-16-le') if wide else text.encode('latin-1')
        return rec(0x0204, struct.pack('<HHHHB', 1, col, 15, len(text), 1 if wide else 0) + raw)
    rich = '\ufffeRich'
    rstring = rec(0x00D6, struct.pack('<HHHHB', 1, 2, 15, len(rich), 1) + rich.encode('utf-16-le')
                  + struct.pack('<H', 1) + struct.pack('<HH', 0, 0))
    formula = struct.pack('<HHH', 1, 3, 15) + bytes(6) + b'\xff\xff'
    formula += struct.pack('<HIH', 0, 0, 3) + bytes([0x1E, 1, 0])
    first, rest = '\ufeffRumus', '\ufeff' + 'Lanjut'
    string = (rec(0x0006, formula) + rec(0x0207, struct.pack('<HB', len(first + rest), 1) + first.encode('utf-16-le'))
              + rec(0x003C, bytes([1]) + rest.encode('utf-16-le')))
    cells = label(0, '\ufeffLabel', True) + label(1, '\u00fe\u00ffLabel', False) + rstring + string
    stream = biff8_stream([BOM_TEXTS, [None] * 4], limit=100, before_cells=cells)
    return compound([('Workbook', stream + bytes(max(0, 4096 - len(stream))))])


# The long shared strings of the seeds; WorkbookReaderTest reads them as the
# same rows written as .xlsx.
PLAIN = letters('a', 26, 20000)
WIDE = letters('\u0100', 128, 8200)
MIXED = letters('A', 26, 6000) + letters('\u0100', 128, 4000) + letters('a', 26, 9000)


def long_strings():
    """Strings as Excel and LibreOffice split them, in records of 8,224
    bytes: 20,000 letters, 8,200 two-byte characters after ordinary rows,
    and a string whose width changes from record to record."""
    return biff8_book([['No', 'NIS', 'Nama', 'Alamat'],
                       [1, '2024/001', 'Siti Nur\'aini', 'Bandung'],
                       [2, '2024/002', PLAIN, 'Garut'],
                       [3, '2024/003', 'Budi', WIDE],
                       [4, '2024/004', MIXED, 'Jl. Merdeka']], 8224)


def small_records():
    """Every string run across records of at most 100 bytes, with its
    formatting runs and phonetic data going on in the next record."""
    return biff8_book([['No', 'Nama', 'Alamat'],
                       [1, ("Siti Nur'aini", 2, bytes(range(20))), ('Jalan \u0100badi Nomor 12', 0, bytes(30))],
                       [2, (letters('a', 26, 300), 7, bytes(45)), letters('\u0100', 128, 150)],
                       [3, 'Budi', (letters('A', 26, 100) + letters('\u0100', 128, 100) + letters('a', 26, 100), 30,
                                    bytes(range(90)))]], 100)


class Cfb:
    """The sectors of a compound document of 512-byte sectors and FAT
    sectors listed in its header, enough to find where a stream's bytes lie
    in the file."""

    def __init__(self, data):
        self.data = bytearray(data)
        self.fat = []
        for i in range(struct.unpack_from('<I', data, 44)[0]):
            fat_sector = struct.unpack_from('<I', data, 76 + 4 * i)[0]
            self.fat += struct.unpack_from('<128I', data, self.at(fat_sector))
        self.dir_start = struct.unpack_from('<I', data, 48)[0]
        self.entries = []
        for s in self.chain(self.dir_start):
            for i in range(4):
                self.entries.append(self.at(s) + 128 * i)

    @staticmethod
    def at(sector):
        return (sector + 1) * 512

    def chain(self, start):
        out = []
        while start != END:
            out.append(start)
            start = self.fat[start]
        return out

    def entry(self, name):
        for e in self.entries:
            n = struct.unpack_from('<H', self.data, e + 64)[0]
            if self.data[e:e + n].decode('utf-16-le').rstrip('\0') == name:
                return e
        raise KeyError(name)

    def stream_offsets(self, name):
        """File offsets of the stream's bytes, in order."""
        e = self.entry(name)
        start, size = struct.unpack_from('<II', self.data, e + 116)
        if size >= 4096:
            sectors = self.chain(start)
            return [self.at(sectors[k // 512]) + k % 512 for k in range(size)]
        root = self.entries[0]
        root_sectors = self.chain(struct.unpack_from('<I', self.data, root + 116)[0])
        mini_fat = []
        for s in self.chain(struct.unpack_from('<I', self.data, 60)[0]):
            mini_fat += struct.unpack_from('<128I', self.data, self.at(s))
        mini = []
        while start != END:
            mini.append(start)
            start = mini_fat[start]
        out = []
        for k in range(size):
            pos = mini[k // 64] * 64 + k % 64
            out.append(self.at(root_sectors[pos // 512]) + pos % 512)
        return out

    def records(self, name):
        """(type, offset of the header in the stream, length) of each record."""
        offsets = self.stream_offsets(name)
        stream = bytes(self.data[o] for o in offsets)
        out, at = [], 0
        while at + 4 <= len(stream):
            t, n = struct.unpack_from('<HH', stream, at)
            if t == 0 and n == 0:
                break
            out.append((t, at, n))
            at += 4 + n
        return offsets, stream, out

    def poke(self, offsets, at, raw):
        for i, b in enumerate(raw):
            self.data[offsets[at + i]] = b


def edited(seed, change):
    """The seed with change(Cfb) made to it."""
    c = Cfb(seed)
    change(c)
    return bytes(c.data)


def record_edit(rtype, change, nth=0):
    """A change to the nth record of the type in the workbook stream:
    change(cfb, stream offsets, stream, (type, offset, length))."""
    def run(c):
        offsets, stream, records = c.records('Workbook')
        found = [r for r in records if r[0] == rtype][nth]
        change(c, offsets, stream, found)
    return run


def sheet_descriptions_xls(template, minimal):
    """Workbooks whose records describing the sheet disagree with its cells,
    which are read all the same: a DIMENSIONS of more rows and columns than a
    sheet has, of too few columns, of zeros, a second DIMENSIONS, a cell
    outside the DIMENSIONS, a cell given two values (the later stands)."""
    out = {}

    def huge_dimensions(c, offsets, stream, r):
        c.poke(offsets, r[1] + 4, struct.pack('<IIHH', 0, 0xFFFFFFFF, 0, 0xFFFF))
    out['dimensions-huge.xls'] = edited(template, record_edit(0x0200, huge_dimensions))
    out['minimal-dimensions-columns-65535.xls'] = edited(minimal, record_edit(0x0200, lambda c, o, s, r: c.poke(
        o, r[1] + 4 + 10, struct.pack('<H', 0xFFFF))))
    out['minimal-dimensions-zero.xls'] = edited(minimal, record_edit(0x0200, lambda c, o, s, r: c.poke(
        o, r[1] + 4, bytes(r[2]))))
    # The label "Budi" of row 3 moved to row 10, past the 4 rows counted.
    out['minimal-cell-outside-the-dimensions.xls'] = edited(minimal, record_edit(0x0204, lambda c, o, s, r: c.poke(
        o, r[1] + 4, struct.pack('<H', 9))))
    # The number 3 of A4 moved onto the label "Budi" of D3, after it.
    out['minimal-two-values-for-one-cell.xls'] = edited(minimal, record_edit(0x0203, lambda c, o, s, r: c.poke(
        o, r[1] + 4, struct.pack('<HH', 2, 3)), nth=2))
    # A second DIMENSIONS of one row and one column before the cells.
    stream = biff8_stream(MINI_FORM, before_cells=rec(0x0200, struct.pack('<IIHHH', 0, 1, 0, 1, 0)))
    out['two-dimensions.xls'] = compound([('Workbook', stream + bytes(max(0, 4096 - len(stream))))])
    # The date of E2 made a number no date shows, and no number at all.
    out['minimal-date-format-holding-2000000000.xls'] = edited(minimal, record_edit(0x0203, lambda c, o, s, r: c.poke(
        o, r[1] + 4 + 6, struct.pack('<d', 2.0e9)), nth=1))
    out['minimal-date-format-holding-nan.xls'] = edited(minimal, record_edit(0x0203, lambda c, o, s, r: c.poke(
        o, r[1] + 4 + 6, struct.pack('<d', float('nan'))), nth=1))
    return out


def damaged_xls(template, minimal):
    out = {}

    def edit(seed, name, change):
        out[name] = edited(seed, change)

    def header(offset, fmt, value):
        return lambda c: struct.pack_into(fmt, c.data, offset, value)

    out['cut-at-512.xls'] = template[:512]
    out['cut-in-half.xls'] = template[:len(template) // 2]
    out['cut-in-the-fat.xls'] = template[:700]
    out['minimal-cut-in-the-stream.xls'] = minimal[:len(minimal) - 1000]
    out['minimal-cut-by-one-byte.xls'] = minimal[:-1]
    edit(template, 'sector-shift-65535.xls', header(30, '<H', 0xFFFF))
    edit(template, 'mini-sector-shift-65535.xls', header(32, '<H', 0xFFFF))
    edit(template, 'sector-shift-13.xls', header(30, '<H', 13))
    edit(template, 'fat-count-huge.xls', header(44, '<I', 0x7FFFFFFF))
    edit(template, 'difat-count-without-a-difat.xls', lambda c: (struct.pack_into('<II', c.data, 68, 7, 3)))

    def fat_loop(c):
        c.fat[c.dir_start] = c.dir_start
        struct.pack_into('<128I', c.data, c.at(struct.unpack_from('<I', c.data, 76)[0]), *c.fat)
    edit(template, 'directory-chain-loops.xls', fat_loop)

    def minimal_fat_loop(c):
        e = c.entry('Workbook')
        sectors = c.chain(struct.unpack_from('<I', c.data, e + 116)[0])
        c.fat[sectors[3]] = sectors[1]
        struct.pack_into('<128I', c.data, c.at(struct.unpack_from('<I', c.data, 76)[0]), *c.fat)
    edit(minimal, 'minimal-stream-chain-loops.xls', minimal_fat_loop)

    def minifat_loop(c):
        mini_fat = struct.unpack_from('<I', c.data, 60)[0]
        struct.pack_into('<I', c.data, c.at(mini_fat) + 4 * 5, 2)
    edit(template, 'mini-fat-chain-loops.xls', minifat_loop)

    edit(template, 'workbook-size-zero.xls', lambda c: struct.pack_into('<I', c.data, c.entry('Workbook') + 120, 0))
    edit(template, 'workbook-size-huge.xls',
         lambda c: struct.pack_into('<I', c.data, c.entry('Workbook') + 120, 0xFFFFFFF0))
    edit(minimal, 'minimal-stream-longer-than-its-chain.xls',
         lambda c: struct.pack_into('<I', c.data, c.entry('Workbook') + 120, 6000))
    edit(template, 'directory-name-size-65535.xls',
         lambda c: struct.pack_into('<H', c.data, c.entries[2] + 64, 0xFFFF))

    def first_bof(c, offsets, stream, r):
        c.poke(offsets, r[1], struct.pack('<H', 0x0001))
    edit(template, 'no-bof.xls', record_edit(0x0809, first_bof))

    def past_end(c, offsets, stream, r):
        c.poke(offsets, r[1] + 2, struct.pack('<H', len(stream) - r[1]))
    edit(template, 'record-past-the-stream-end.xls', record_edit(0x000A, past_end, nth=-1))
    edit(minimal, 'minimal-record-longer-than-8224.xls', record_edit(0x000A, lambda c, o, s, r:
                                                                     c.poke(o, r[1] + 2, struct.pack('<H', 0x2100)),
                                                                     nth=-1))

    # The STRING after a formula with a text result turned into another
    # record that runs past the end of the stream: the search for the
    # STRING must stop.
    def string_past_end(c, offsets, stream, r):
        c.poke(offsets, r[1], struct.pack('<HH', 0x04BC, len(stream) - r[1]))
    edit(template, 'string-after-formula-past-the-stream-end.xls', record_edit(0x0207, string_past_end))
    edit(minimal, 'minimal-string-after-formula-past-the-stream-end.xls', record_edit(0x0207, string_past_end))

    edit(minimal, 'minimal-label-past-its-record.xls',
         record_edit(0x0204, lambda c, o, s, r: c.poke(o, r[1] + 4 + 6, struct.pack('<H', 0x7FFF))))
    edit(minimal, 'minimal-sheet-name-past-its-record.xls',
         record_edit(0x0085, lambda c, o, s, r: c.poke(o, r[1] + 4 + 6, bytes([200, 1]))))
    # The sheet's offset leads to no substream: the first worksheet's cells
    # are nowhere.
    edit(minimal, 'minimal-sheet-without-its-substream.xls',
         record_edit(0x0085, lambda c, o, s, r: c.poke(o, r[1] + 4, struct.pack('<I', 100))))
    edit(minimal, 'minimal-format-past-its-record.xls',
         record_edit(0x041E, lambda c, o, s, r: c.poke(o, r[1] + 4 + 2, struct.pack('<H', 0x4000))))
    # The continued shared string claims to be UTF-16 with more characters
    # than its CONTINUE record holds.
    edit(minimal, 'minimal-shared-string-past-its-continue.xls',
         record_edit(0x003C, lambda c, o, s, r: c.poke(o, r[1] + 4, bytes([1]))))
    edit(minimal, 'minimal-shared-string-with-phonetic-text.xls',
         record_edit(0x00FC, lambda c, o, s, r: c.poke(o, r[1] + 4 + 8, struct.pack('<H', 0x1FFF) + bytes([0x0C]))))
    # The label "Budi" moved past a sheet's 256 columns.
    edit(minimal, 'minimal-cell-past-the-last-column.xls',
         record_edit(0x0204, lambda c, o, s, r: c.poke(o, r[1] + 4 + 2, struct.pack('<H', 256))))
    # The count of shared strings: more than any file holds.
    edit(minimal, 'minimal-shared-string-count-4294967295.xls',
         record_edit(0x00FC, lambda c, o, s, r: c.poke(o, r[1] + 4 + 4, struct.pack('<I', 0xFFFFFFFF))))
    # An RSTRING whose text claims more characters than its record holds.
    edit(rich_text_labels(), 'rich-text-label-past-its-record.xls',
         record_edit(0x00D6, lambda c, o, s, r: c.poke(o, r[1] + 4 + 6, struct.pack('<H', 0x7FFF))))
    return out


def rezip(seed, change):
    """The parts of a zip file, each changed by change(name, data) (None
    leaves the part out), zipped again, every entry dated 1 January 1980."""
    buf = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(seed)) as source, zipfile.ZipFile(buf, 'w') as z:
        for info in source.infolist():
            data = change(info.filename, source.read(info.filename))
            if data is not None:
                z.writestr(zipfile.ZipInfo(info.filename, (1980, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)
    return buf.getvalue()


def date1904_and_escapes_xlsx(seed):
    """The seed as a workbook of the 1904 date system, saved by an Excel that
    adds its own workbook properties in an extension, a text holding
    escapes: a carriage return and an escaped underscore."""
    extension = (b'<extLst><ext uri="{140A7094-0E35-4892-8432-C4D2E57EDEB5}" '
                 b'xmlns:x15="http://schemas.microsoft.com/office/spreadsheetml/2010/11/main">'
                 b'<x15:workbookPr chartTrackingRefBase="1"/></ext></extLst>')

    def change(name, data):
        if name == 'xl/workbook.xml':
            return data.replace(b'<workbookPr ', b'<workbookPr date1904="1" ').replace(
                b'</workbook>', extension + b'</workbook>')
        if name == 'xl/sharedStrings.xml':
            return data.replace(b'Garut, 1 Mei 2009', b'Garut_x000D_\n1 Mei_x005F_x0041_2009')
        return data
    return rezip(seed, change)


def zip64_entry_count(seed, count):
    """The seed with a zip64 end of its directory, which counts `count`
    entries, and the plain end pointing to it."""
    eocd = seed.rfind(b'PK\x05\x06')
    size, offset = struct.unpack_from('<II', seed, eocd + 12)
    end = offset + size
    zip64 = struct.pack('<IQHHIIQQQQ', 0x06064b50, 44, 45, 45, 0, 0, count, count, size, offset)
    locator = struct.pack('<IIQI', 0x07064b50, 0, end, 1)
    plain = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0)
    return seed[:end] + zip64 + locator + plain


def part_size(seed, part, size):
    """The seed with the part's unpacked size, in its local header and in the
    zip directory, made `size`."""
    data = bytearray(seed)
    name = part.encode()
    for signature, field, name_at in ((b'PK\x03\x04', 22, 26), (b'PK\x01\x02', 24, 28)):
        at = data.find(signature)
        while at >= 0:
            n = struct.unpack_from('<H', data, at + name_at)[0]
            start = at + name_at + (2 if signature == b'PK\x03\x04' else 18)
            if data[start:start + n] == name:
                struct.pack_into('<I', data, at + field, size)
                break
            at = data.find(signature, at + 4)
    return bytes(data)


def damaged_xlsx(seed):
    out = {'cut-in-half.xlsx': seed[:len(seed) // 2], 'cut-in-the-directory.xlsx': seed[:-30]}

    def rezip_seed(change):
        return rezip(seed, change)

    sheet = 'xl/worksheets/sheet1.xml'
    # Counts and sizes no file of this size holds.
    out['zip64-entry-count-4294967295.xlsx'] = zip64_entry_count(seed, 0xFFFFFFFF)
    out['part-size-4294967280.xlsx'] = part_size(seed, sheet, 0xFFFFFFF0)
    out['sheet-empty.xlsx'] = rezip_seed(lambda n, d: b'' if n == sheet else d)
    out['sheet-xml-broken.xlsx'] = rezip_seed(lambda n, d: d.replace(b'</sheetData>', b'<sheetData>')
                                              if n == sheet else d)
    out['row-past-the-last-row.xlsx'] = rezip_seed(lambda n, d: d.replace(b'<row r="2"', b'<row r="2000000000"')
                                                   if n == sheet else d)
    out['sheet-missing.xlsx'] = rezip_seed(lambda n, d: None if n == sheet else d)
    out['shared-string-missing.xlsx'] = rezip_seed(lambda n, d: b'<sst xmlns="http://schemas.openxmlformats.org/'
                                                   b'spreadsheetml/2006/main"/>' if n == 'xl/sharedStrings.xml' else d)
    # A byte of the sheet's compressed data changed: it no longer unpacks,
    # or fails its check sum.
    data = bytearray(seed)
    name = sheet.encode()
    local = data.find(b'PK\x03\x04')
    while local >= 0:
        n, m = struct.unpack_from('<HH', data, local + 26)
        if data[local + 30:local + 30 + n] == name:
            body = local + 30 + n + m
            data[body + 20] ^= 0xFF
            break
        local = data.find(b'PK\x03\x04', local + 4)
    out['sheet-data-corrupt.xlsx'] = bytes(data)
    return out


def xlwt_form_sheet(xlwt):
    """A workbook of xlwt whose sheet "Siswa" holds the import form's
    captions in row 1: (workbook, sheet)."""
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Siswa')
    for c, caption in enumerate(['No', 'NIS', 'NISN', 'Nama', 'Tanggal Lahir', 'Agama', 'L/P', 'Alamat', 'Kelas',
                                 'Nilai', 'Keterangan', 'Filter']):
        sheet.write(0, c, caption)
    return book, sheet


def xlwt_six_students_two_rows_counted(xlwt):
    """The import form of 6 students written by xlwt, its DIMENSIONS then
    made to count 2 rows (the header and one student), as a writer that
    writes it before its rows leaves it."""
    book, sheet = xlwt_form_sheet(xlwt)
    for r, name in enumerate(["Siti Nur'aini", 'Budi Santoso', 'Dewi Lestari', 'Agus Salim', 'Rina Wati',
                              'Joko Susilo'], 1):
        sheet.write(r, 0, r)
        sheet.write(r, 1, '2025/%03d' % r)
        sheet.write(r, 3, name)
        sheet.write(r, 7, 'Jl. Melati No. %d' % r)
        sheet.write(r, 11, 'Kelas 7A')
    buf = io.BytesIO()
    book.save(buf)
    return edited(buf.getvalue(), record_edit(0x0200, lambda c, o, s, r: c.poke(o, r[1] + 4 + 4,
                                                                                struct.pack('<I', 2))))


def xlwt_dates_holding_numbers(xlwt):
    """A form of 4 students written by xlwt whose column "Tanggal Lahir" is
    formatted dd/mm/yyyy throughout and holds, beside a date, a telephone
    number, a number past the calendar's last day and a negative one."""
    book, sheet = xlwt_form_sheet(xlwt)
    date = xlwt.easyxf(num_format_str='dd/mm/yyyy')
    for r, (name, born) in enumerate([('Siti Nur\'aini', 81234567890), ('Budi Santoso', 3000000),
                                      ('Dewi Lestari', -5), ('Agus Salim', datetime.date(2009, 3, 15))], 1):
        sheet.write(r, 0, r)
        sheet.write(r, 1, '2025/%03d' % r)
        sheet.write(r, 3, name)
        sheet.write(r, 4, born, date)
        sheet.write(r, 11, 'Kelas 7A')
    buf = io.BytesIO()
    book.save(buf)
    return buf.getvalue()


def xlwt_byte_order_marks(xlwt):
    """BOM_TEXTS written by xlwt in row 2 under captions, the long one
    20,000 x U+FEFF long, so that each CONTINUE record xlwt splits it into
    begins with U+FEFF, on a sheet named "\ufeffSiswa"."""
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('\ufeffSiswa')
    texts = BOM_TEXTS[:2] + ['\ufeff' * 20000 + 'Akhir'] + BOM_TEXTS[3:]
    for c, text in enumerate(texts):
        sheet.write(0, c, 'Kolom %d' % (c + 1))
        sheet.write(1, c, text)
    buf = io.BytesIO()
    book.save(buf)
    return buf.getvalue()


# Elapsed-time formats and the numbers written in each; WorkbookReaderTest
# reads them as LibreOffice shows them.
ELAPSED_FORMATS = ['[h]:mm:ss', '[mm]:ss', '[ss]', '[h]:mm', '[hh]:mm:ss', '[h]', '[m]', '[s]', '[h]:mm:ss.00']
ELAPSED_VALUES = [1.5, -1.5, 1.5 + 0.5 / 86400, 1.5 + 0.49 / 86400, 0.99999999, -0.25, 2.5 / 86400, -2.5 / 86400,
                  0, 1e7]


def xlwt_elapsed_times(xlwt):
    """ELAPSED_FORMATS as captions of row 1, each column below holding
    ELAPSED_VALUES in its format ([h]:mm:ss is the built-in format 46)."""
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Lama')
    for c, code in enumerate(ELAPSED_FORMATS):
        style = xlwt.easyxf(num_format_str=code)
        sheet.write(0, c, code)
        for r, value in enumerate(ELAPSED_VALUES, 1):
            sheet.write(r, c, value, style)
    buf = io.BytesIO()
    book.save(buf)
    return buf.getvalue()


def other_programs(root):
    """The import form of 300 students written by xlwt, and saved from it by
    Gnumeric as Excel 97-2003, as .xlsx and as Excel 95."""
    import subprocess
    import xlwt
    book, sheet = xlwt_form_sheet(xlwt)
    date = xlwt.easyxf(num_format_str='dd/mm/yyyy')
    names = ['Siti Nur\'aini', 'Ayu \U0001F600 Lestari', '\u0645\u0631\u064a\u0645 \u0627\u0644\u0639\u0644\u064a',
             '\u0100\u0137\u012b\u013c Wirawan', 'BUDI SANTOSO']
    long_cells = {5: letters('a', 26, 20000), 6: letters('\u0100', 128, 8200), 7: letters('A', 26, 32767)}
    for r in range(1, 301):
        sheet.write(r, 0, r)
        sheet.write(r, 1, '2024/%03d' % r)
        sheet.write(r, 2, '00%08d' % (12345678 + r))
        sheet.write(r, 3, names[r % len(names)])
        sheet.write(r, 4, datetime.date(2008 + r % 4, 1 + r % 12, 1 + r % 28), date)
        sheet.write(r, 5, 'Islam' if r % 3 else 'Kristen')
        sheet.write(r, 6, 'L' if r % 2 else 'P')
        sheet.write(r, 7, long_cells.get(r, 'Jl. Merdeka No. %d' % r))
        sheet.write(r, 8, 'VII-%s' % 'ABC'[r % 3])
        sheet.write(r, 9, r / 4)
        if r % 7 == 0:
            sheet.write(r, 10, 'Pindahan')
        sheet.write(r, 11, 'Kelas 7%s' % 'ABC'[r % 3])
    corpus = os.path.join(root, 'workbook-corpus')
    unsupported = os.path.join(root, 'workbook-unsupported')
    xlwt_form = os.path.join(corpus, 'xlwt-form.xls')
    book.save(xlwt_form)
    with open(os.path.join(corpus, 'xlwt-form-dimensions-two-rows.xls'), 'wb') as f:
        f.write(xlwt_six_students_two_rows_counted(xlwt))
    with open(os.path.join(corpus, 'xlwt-dates-holding-numbers.xls'), 'wb') as f:
        f.write(xlwt_dates_holding_numbers(xlwt))
    with open(os.path.join(corpus, 'xlwt-elapsed-times.xls'), 'wb') as f:
        f.write(xlwt_elapsed_times(xlwt))
    boms = os.path.join(corpus, 'xlwt-byte-order-marks.xls')
    with open(boms, 'wb') as f:
        f.write(xlwt_byte_order_marks(xlwt))
    import tempfile
    with tempfile.TemporaryDirectory() as out:
        subprocess.run(['soffice', '-env:UserInstallation=file://' + os.path.join(out, 'profile'), '--headless',
                        '--convert-to', 'xls', '--outdir', out, boms], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.replace(os.path.join(out, 'xlwt-byte-order-marks.xls'),
                   os.path.join(corpus, 'libreoffice-byte-order-marks.xls'))
    for export, target in (('Gnumeric_Excel:excel_biff8', os.path.join(corpus, 'gnumeric-form.xls')),
                           ('Gnumeric_Excel:xlsx', os.path.join(corpus, 'gnumeric-form.xlsx')),
                           ('Gnumeric_Excel:excel_biff7', os.path.join(unsupported, 'gnumeric-excel95-form.xls'))):
        subprocess.run(['ssconvert', '--export-type=' + export, xlwt_form, target], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    args = sys.argv[1:]
    others = '--other-programs' in args
    args = [a for a in args if a != '--other-programs']
    root = args[0] if args else os.path.join(os.path.dirname(__file__), '..', 'data')
    corpus = os.path.join(root, 'workbook-corpus')
    damaged = os.path.join(root, 'workbook-damaged')
    unsupported = os.path.join(root, 'workbook-unsupported')
    os.makedirs(damaged, exist_ok=True)
    os.makedirs(unsupported, exist_ok=True)
    minimal = minimal_biff8()
    with open(os.path.join(corpus, 'minimal-biff8.xls'), 'wb') as f:
        f.write(minimal)
    made = {'workbook-corpus/long-shared-strings.xls': long_strings(),
            'workbook-corpus/shared-strings-in-small-records.xls': small_records(),
            'workbook-corpus/two-sheets-one-name.xls': two_sheets_one_name(),
            'workbook-corpus/shared-strings-empty-and-one-letter.xls': biff8_book([['x', ''], ['', 'x']], 8224),
            'workbook-corpus/date-format-holding-numbers.xls': date_formatted_numbers(),
            'workbook-corpus/rich-text-labels.xls': rich_text_labels(),
            'workbook-corpus/many-strings-second-sheet.xls': many_strings_second_sheet(),
            'workbook-corpus/byte-order-marks.xls': byte_order_marks(),
            'workbook-unsupported/excel95-minimal.xls': excel95_minimal()}
    made.update(mini_stream_books())
    for name, book in made.items():
        with open(os.path.join(root, name), 'wb') as f:
            f.write(book)
    if others:
        other_programs(root)
    with open(os.path.join(corpus, 'filled-template.xls'), 'rb') as f:
        template = f.read()
    with open(os.path.join(corpus, 'template.xlsx'), 'rb') as f:
        xlsx = f.read()
    read = sheet_descriptions_xls(template, minimal)
    read['date1904-extension-and-escapes.xlsx'] = date1904_and_escapes_xlsx(xlsx)
    for name, data in read.items():
        with open(os.path.join(corpus, name), 'wb') as f:
            f.write(data)
    files = damaged_xls(template, minimal)
    files.update(damaged_xlsx(xlsx))
    for name, data in files.items():
        with open(os.path.join(damaged, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
