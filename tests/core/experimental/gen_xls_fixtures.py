#!/usr/bin/python3
"""Writes the small .xls workbooks the reader is tested with (Debian's python3-xlwt, needed only to
regenerate them): a title row, numbers, a decimal-comma text cell, a date row, boolean and error
rows beside whole numbers 1 and 0 on the first sheet, and a decoy second sheet."""
import datetime
import os

import xlwt

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "experimental", "xls")


def titled():
    book = xlwt.Workbook()
    sheet = book.add_sheet("Medidas")
    sheet.write(0, 0, "Ensaio de dilatação")
    sheet.write(1, 0, "t (s)")
    sheet.write(1, 1, "L (mm)")
    rows = [(0.0, 1.5), (1.0, 2.25), (2.0, "3,5")]
    for i, (a, b) in enumerate(rows, start=2):
        sheet.write(i, 0, a)
        sheet.write(i, 1, b)
    date_style = xlwt.easyxf(num_format_str="dd/mm/yyyy")
    sheet.write(5, 0, datetime.date(2024, 3, 1), date_style)
    sheet.write(5, 1, 9.0)
    sheet.write(6, 0, True)
    sheet.write(6, 1, 10.0)
    sheet.write(7, 0, 3.0)
    sheet.write(7, 1, 4.75)
    # Whole numbers that a boolean would be confused with, then a false and an error cell.
    sheet.write(8, 0, 1)
    sheet.write(8, 1, 5.5)
    sheet.write(9, 0, False)
    sheet.write(9, 1, 6.0)
    sheet.row(10).set_cell_error(0, "#DIV/0!")
    sheet.write(10, 1, 7.0)
    sheet.write(11, 0, 0)
    sheet.write(11, 1, 8.25)
    decoy = book.add_sheet("Outra")
    decoy.write(0, 0, 100.0)
    decoy.write(0, 1, 200.0)
    book.save(os.path.join(OUT, "titled.xls"))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    titled()
