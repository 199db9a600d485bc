#!/usr/bin/env python3
"""Writes the synthetic sample data of examples/ (standard library only, fixed seed):

- raman_fundo_inclinado.txt: Raman-like spectrum (three bands) on a sloped, curved
  background; TAB-separated, "#" header. Try the baseline methods on it.
- decaimento_ruidoso.dat: noisy exponential decay with an offset, blank-separated.
- medidas_virgula_decimal.csv: a Brazilian-style CSV: a header line, semicolons and decimal
  commas, three channels.
- planilha_com_titulo.xlsx: a spreadsheet whose first row holds column titles.
- lente_termica_1.dat … lente_termica_3.dat: three thermal-lens transients of one sample
  (I₀ = 1, θ = 0.12, tc = 4 ms), each with its own noise; average them with their ±σ band.
- lente_termica_chopper.dat: a chopped recording, five cycles of 100 ms (laser on for the
  first half, the probe recovering in the second); try the average over cycles on it.

Run: python3 examples/make_examples.py
"""
import math
import os
import random
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(2024)
# The thermal-lens files draw from their own generator, so the older files stay as they were.
tl_rng = random.Random(2026)
TL_THETA, TL_TC = 0.12, 0.004


def raman_spectrum():
    lines = ["# Espectro Raman sintético: deslocamento (cm-1)\tintensidade (contagens)"]
    bands = [(520.0, 900.0, 5.0), (1350.0, 420.0, 22.0), (1580.0, 650.0, 14.0)]
    for i in range(1500):
        x = 200.0 + i * 1.2
        background = 300.0 + 0.12 * x + 120.0 * math.exp(-((x - 1400.0) / 900.0) ** 2)
        peaks = sum(a * g * g / ((x - x0) ** 2 + g * g) for x0, a, g in bands)
        lines.append(f"{x:.2f}\t{background + peaks + rng.gauss(0.0, 6.0):.3f}")
    return "\n".join(lines) + "\n"


def noisy_decay():
    lines = ["# tempo (ms)  sinal (V)"]
    for i in range(400):
        t = i * 0.05
        lines.append(f"{t:.3f} {2.5 * math.exp(-t / 3.2) + 0.4 + rng.gauss(0.0, 0.03):.5f}")
    return "\n".join(lines) + "\n"


def thermal_lens_intensity(t):
    """I(t)/I₀ = (1 − θ/(1 + 2·tc/t))², the transient of a thermal lens switched on at t = 0."""
    d = 1.0 - TL_THETA / (1.0 + 2.0 * TL_TC / t)
    return d * d


def thermal_lens_transient():
    lines = ["# tempo (s)\tintensidade (u.a.)"]
    for i in range(1, 2001):
        t = i * 1e-4
        lines.append(f"{t:.4f}\t{thermal_lens_intensity(t) + tl_rng.gauss(0.0, 0.002):.6f}")
    return "\n".join(lines) + "\n"


def chopped_recording():
    lines = ["# tempo (s)\tintensidade (u.a.) — chopper de 10 Hz, cinco ciclos"]
    period, samples_per_cycle = 0.1, 1000
    for i in range(5 * samples_per_cycle):
        t = i * period / samples_per_cycle
        phase = t % period
        if phase < period / 2:
            value = thermal_lens_intensity(phase) if phase > 0 else 1.0
        else:
            lowest = thermal_lens_intensity(period / 2)
            value = 1.0 - (1.0 - lowest) * math.exp(-(phase - period / 2) / TL_TC)
        lines.append(f"{t:.5f}\t{value + tl_rng.gauss(0.0, 0.002):.6f}")
    return "\n".join(lines) + "\n"


def decimal_comma_csv():
    lines = ["tempo (s);temperatura (°C);pressão (kPa)"]
    for i in range(120):
        t = i * 0.5
        temperature = 22.0 + 15.0 * (1.0 - math.exp(-t / 12.0)) + rng.gauss(0.0, 0.1)
        pressure = 101.3 + 0.02 * temperature + rng.gauss(0.0, 0.01)
        lines.append(f"{t:.1f};{temperature:.2f};{pressure:.3f}".replace(".", ","))
    return "\r\n".join(lines) + "\r\n"


def xlsx_with_title(path):
    ns = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
    rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
    pkg = 'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"'
    titles = ["comprimento (cm)", "período (s)"]
    rows = ['<row r="1">' + "".join(f'<c r="{c}1" t="s"><v>{i}</v></c>' for i, c in enumerate("AB")) + "</row>"]
    for r in range(2, 22):
        length = 10.0 * (r - 1)
        period = 2.0 * math.pi * math.sqrt(length / 100.0 / 9.81) + rng.gauss(0.0, 0.005)
        rows.append(f'<row r="{r}"><c r="A{r}"><v>{length:g}</v></c><c r="B{r}"><v>{period:.4f}</v></c></row>')
    sst = "".join(f"<si><t>{t}</t></si>" for t in titles)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="xml" ContentType="application/xml"/>'
                   '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
                   '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
                   '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
                   "</Types>")
        z.writestr("_rels/.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships {pkg}>'
                                  f'<Relationship Id="rId1" Type="{rel}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", f'<?xml version="1.0" encoding="UTF-8"?><workbook {ns} xmlns:r="{rel}">'
                                      '<sheets><sheet name="Pêndulo" sheetId="1" r:id="rId1"/></sheets></workbook>')
        z.writestr("xl/_rels/workbook.xml.rels", f'<?xml version="1.0" encoding="UTF-8"?><Relationships {pkg}>'
                                                 f'<Relationship Id="rId1" Type="{rel}/worksheet" Target="worksheets/sheet1.xml"/>'
                                                 f'<Relationship Id="rId2" Type="{rel}/sharedStrings" Target="sharedStrings.xml"/>'
                                                 "</Relationships>")
        z.writestr("xl/worksheets/sheet1.xml", f'<?xml version="1.0" encoding="UTF-8"?><worksheet {ns}><sheetData>'
                                               + "".join(rows) + "</sheetData></worksheet>")
        z.writestr("xl/sharedStrings.xml", f'<?xml version="1.0" encoding="UTF-8"?><sst {ns} count="2" uniqueCount="2">{sst}</sst>')


def main():
    outputs = {
        "raman_fundo_inclinado.txt": raman_spectrum(),
        "decaimento_ruidoso.dat": noisy_decay(),
        "medidas_virgula_decimal.csv": decimal_comma_csv(),
    }
    for name, text in outputs.items():
        with open(os.path.join(HERE, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)
    xlsx_with_title(os.path.join(HERE, "planilha_com_titulo.xlsx"))
    thermal_lens = {f"lente_termica_{k}.dat": thermal_lens_transient() for k in (1, 2, 3)}
    thermal_lens["lente_termica_chopper.dat"] = chopped_recording()
    for name, text in thermal_lens.items():
        with open(os.path.join(HERE, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)


if __name__ == "__main__":
    main()
