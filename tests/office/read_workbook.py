"""Lists what a workbook holds, for the tests to compare with the export and the summary.

One line per item, fields separated by tabs, with backslash, tab and line ends escaped:
  cell  SHEET ROW COLUMN TYPE VALUE NUMBER_FORMAT BOLD   (cells that hold a value)
  freeze SHEET CELL                                      (the first cell out of the frozen panes)
  width SHEET COLUMN WIDTH                               (columns given a width)
  formulas COUNT                                         (formula elements in all sheets' XML)
TYPE is openpyxl's: n number, s string, d date, f formula, b boolean. Dates are YYYY-MM-DD.
"""
import datetime
import re
import sys
import zipfile

import openpyxl
from openpyxl.utils import column_index_from_string


def escaped(value):
    text = str(value)
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def main(path):
    out = []
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                value = cell.value
                if isinstance(value, datetime.datetime):
                    value = value.date().isoformat()
                elif isinstance(value, float):
                    value = repr(value)
                out.append(["cell", sheet.title, cell.row, cell.column, cell.data_type, value,
                            cell.number_format, int(bool(cell.font.b))])
        out.append(["freeze", sheet.title, sheet.freeze_panes or ""])
        for letter, dimension in sheet.column_dimensions.items():
            if dimension.width:
                out.append(["width", sheet.title, column_index_from_string(letter), dimension.width])
    with zipfile.ZipFile(path) as archive:
        formulas = sum(len(re.findall(rb"<f[ >/]", archive.read(name)))
                       for name in archive.namelist() if name.startswith("xl/worksheets/"))
    out.append(["formulas", formulas])
    sys.stdout.write("".join("\t".join(escaped(f) for f in line) + "\n" for line in out))


if __name__ == "__main__":
    main(sys.argv[1])
