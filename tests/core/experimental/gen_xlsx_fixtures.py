#!/usr/bin/python3
"""Small hand-made .xlsx workbooks for the spreadsheet reader's tests.

Run with /usr/bin/python3; writes tests/fixtures/experimental/xlsx/*.xlsx. Each workbook is
written part by part with zipfile, so every trap (titles, empty or text columns, dates, decimal
commas in text, workbook order, namespace prefixes, zip bombs, broken XML, a million empty
rows) is exactly what the file holds.
"""
import os
import zipfile

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures", "experimental", "xlsx")
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
RNS = 'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'

ROOT_RELS = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships {PKG}>'
             f'<Relationship Id="rId1" Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>')


def workbook(sheets):
    """sheets: list of (name, rId) in workbook order."""
    items = "".join(f'<sheet name="{n}" sheetId="{i + 1}" r:id="{rid}"/>' for i, (n, rid) in enumerate(sheets))
    return f'<?xml version="1.0" encoding="UTF-8"?><workbook {NS} {RNS}><sheets>{items}</sheets></workbook>'


def workbook_rels(targets):
    """targets: list of (rId, kind, target)."""
    items = "".join(f'<Relationship Id="{rid}" Type="{REL}/{kind}" Target="{t}"/>' for rid, kind, t in targets)
    return f'<?xml version="1.0" encoding="UTF-8"?><Relationships {PKG}>{items}</Relationships>'


def sheet(rows_xml, prefix=""):
    p = prefix + ":" if prefix else ""
    ns = f'xmlns:{prefix}="http://schemas.openxmlformats.org/spreadsheetml/2006/main"' if prefix else NS
    return f'<?xml version="1.0" encoding="UTF-8"?><{p}worksheet {ns}><{p}sheetData>{rows_xml}</{p}sheetData></{p}worksheet>'


def shared(strings):
    items = "".join(f"<si><t>{s}</t></si>" for s in strings)
    return f'<?xml version="1.0" encoding="UTF-8"?><sst {NS} count="{len(strings)}" uniqueCount="{len(strings)}">{items}</sst>'


STYLES = (f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {NS}>'
          '<numFmts count="3"><numFmt numFmtId="164" formatCode="dd/mm/yyyy\\ hh:mm"/>'
          '<numFmt numFmtId="165" formatCode="[Red]0.00;[Blue]\\-0.00"/>'
          '<numFmt numFmtId="166" formatCode="0.0&quot; dias&quot;"/></numFmts>'
          '<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="166"/></cellXfs>'
          '</styleSheet>')


def write_book(name, sheets_xml, strings=None, styles=None, order=None, compress=zipfile.ZIP_DEFLATED):
    """sheets_xml: list of sheet XML texts saved as worksheets/sheet{i+1}.xml; `order` lists the
    indexes of those files in workbook order (default: file order)."""
    order = order if order is not None else list(range(len(sheets_xml)))
    rels = [(f"rId{i + 1}", "worksheet", f"worksheets/sheet{i + 1}.xml") for i in range(len(sheets_xml))]
    if strings is not None:
        rels.append(("rIdS", "sharedStrings", "sharedStrings.xml"))
    if styles is not None:
        rels.append(("rIdT", "styles", "styles.xml"))
    with zipfile.ZipFile(os.path.join(OUT, name), "w", compress) as z:
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", workbook([(f"Folha{i + 1}", f"rId{i + 1}") for i in order]))
        z.writestr("xl/_rels/workbook.xml.rels", workbook_rels(rels))
        for i, xml in enumerate(sheets_xml):
            z.writestr(f"xl/worksheets/sheet{i + 1}.xml", xml)
        if strings is not None:
            z.writestr("xl/sharedStrings.xml", shared(strings))
        if styles is not None:
            z.writestr("xl/styles.xml", styles)


def num(ref, v, s=None):
    style = f' s="{s}"' if s is not None else ""
    return f'<c r="{ref}"{style}><v>{v}</v></c>'


def sst(ref, index):
    return f'<c r="{ref}" t="s"><v>{index}</v></c>'


def inline(ref, text):
    return f'<c r="{ref}" t="inlineStr"><is><t>{text}</t></is></c>'


def row(r, cells):
    return f'<row r="{r}">{"".join(cells)}</row>'


def main():
    os.makedirs(OUT, exist_ok=True)
    # Title row, numbers, decimal-comma text (shared and inline), a formula with its cached value.
    strings = ["tempo (s)", "tensão", "corrente", "potência", "1,5", "2,25", "abc"]
    write_book("titled.xlsx", [sheet(
        row(1, [sst("A1", 0), sst("B1", 1), sst("C1", 2), sst("D1", 3)])
        + row(2, [num("A2", 0), sst("B2", 4), inline("C2", "3.25"), '<c r="D2"><f>B2*C2</f><v>4.875</v></c>'])
        + row(3, [num("A3", 1), sst("B3", 5), inline("C3", " 7,5 "), '<c r="D3"><f>B3*C3</f><v>16.875</v></c>'])
        + row(4, [num("A4", "2E-3"), num("B4", 3), inline("C4", "1e2"), num("D4", 300)]))], strings=strings)

    # Dates (built-in and custom formats), a boolean and an error drop their rows; coloured and
    # quoted formats are numbers.
    write_book("dates.xlsx", [sheet(
        row(1, [num("A1", 1), num("B1", 10), num("C1", 100)])
        + row(2, [num("A2", 2), num("B2", 44197, 1), num("C2", 200)])
        + row(3, [num("A3", 3), num("B3", 44197.5, 2), num("C3", 300)])
        + row(4, [num("A4", 4), num("B4", 40, 3), num("C4", 400, 4)])
        + row(5, [num("A5", 5), '<c r="B5" t="b"><v>1</v></c>', num("C5", 500)])
        + row(6, [num("A6", 6), '<c r="B6" t="e"><v>#DIV/0!</v></c>', num("C6", 600)])
        + row(7, [num("A7", 7), num("B7", 70), num("C7", 700)]))], styles=STYLES)

    # An empty column inside the used range loses every row.
    write_book("empty_column.xlsx", [sheet(
        "".join(row(r, [num(f"A{r}", r), num(f"C{r}", 2 * r)]) for r in range(1, 6)))])
    # A single column of text.
    write_book("text_column.xlsx", [sheet(
        "".join(row(r, [sst(f"A{r}", 6), num(f"B{r}", r)]) for r in range(1, 4)))], strings=strings)

    # Workbook order puts sheet2.xml first; its data start at C3 and its tags carry a prefix.
    write_book("workbook_order.xlsx", [
        sheet(row(1, [num("A1", 9), num("B1", 9)])),
        sheet("".join(f'<x:row r="{r}"><x:c r="C{r}"><x:v>{r}</x:v></x:c><x:c r="D{r}"><x:v>{r * r}</x:v></x:c></x:row>'
                      for r in range(3, 6)), prefix="x"),
    ], order=[1, 0])

    # A million empty rows (some with styled empty cells) before one data row.
    empty = "<row/>" * 600_000 + '<row><c s="1"/><c s="1"/></row>' * 400_000
    write_book("empty_rows.xlsx", [sheet(empty + row(1_000_001, [num("A1000001", 1.5), num("B1000001", 2.5)]))])

    # A worksheet that inflates past the reader's limit.
    with zipfile.ZipFile(os.path.join(OUT, "bomb.xlsx"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("_rels/.rels", ROOT_RELS)
        z.writestr("xl/workbook.xml", workbook([("Folha1", "rId1")]))
        z.writestr("xl/_rels/workbook.xml.rels", workbook_rels([("rId1", "worksheet", "worksheets/sheet1.xml")]))
        z.writestr("xl/worksheets/sheet1.xml", sheet("") + " " * (130 << 20))

    # Broken XML in the worksheet.
    write_book("corrupt_xml.xlsx", ['<?xml version="1.0"?><worksheet><sheetData><row><c><v>1</v></c><c><v>2'])

    mixed_references()
    past_z()


def past_z():
    """Columns Z, AA and AB: the letters count in base 26 without a zero, so AA follows Z."""
    write_book("past_z.xlsx", [sheet(
        "".join(row(r, [num(f"Z{r}", r), num(f"AA{r}", 10 * r), num(f"AB{r}", 100 * r)]) for r in range(1, 4)))])


def mixed_references():
    """Rows and cells that give their place and others that leave it implied (the row after the
    previous one, the column after the previous cell): rows 1 to 4 of columns A and B."""
    write_book("mixed_references.xlsx", [sheet(
        row(1, [num("A1", 1), num("B1", 10)])
        + row(2, ["<c><v>2</v></c>", "<c><v>20</v></c>"])
        + "<row>" + num("A3", 3) + num("B3", 30) + "</row>"
        + "<row><c><v>4</v></c><c><v>40</v></c></row>")])


if __name__ == "__main__":
    main()
