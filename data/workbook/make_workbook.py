#!/usr/bin/python3
"""Builds the settings workbook (.xls) from its text source: make_workbook.py <source folder> <target .xls>.

Each sheet named in sheets.txt comes from the CSV file of the same name; every cell is written as text,
so the program reads exactly what the source holds. The target is replaced only when the whole workbook
was written.
"""
import csv
import os
import sys

import xlwt


def main(src, target):
    with open(os.path.join(src, "sheets.txt"), encoding="utf-8") as f:
        sheets = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    book = xlwt.Workbook(encoding="utf-8")
    for name in sheets:
        sheet = book.add_sheet(name)
        with open(os.path.join(src, name + ".csv"), encoding="utf-8", newline="") as f:
            rows = list(csv.reader(f))
        width = len(rows[0])
        for r, row in enumerate(rows):
            if len(row) != width:
                sys.exit("%s.csv line %d: %d cells, the header has %d" % (name, r + 1, len(row), width))
            for c, value in enumerate(row):
                if value != "":
                    sheet.write(r, c, value)
    tmp = target + ".tmp"
    book.save(tmp)
    os.replace(tmp, target)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: make_workbook.py <source folder> <target .xls>")
    main(sys.argv[1], sys.argv[2])
