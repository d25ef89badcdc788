#!/usr/bin/env python3
"""Writes the test fixtures tests/data/rdml/two_runs*.rdml: an RDML 1.4
export of two plates of one experiment, each a run of its own, that share two
inter-run calibrator samples (IRC1, IRC2) and a sample B, with real curves:

  target Ref (ref)  one reaction mix in every well: reps384's Rep_A_1..12 on
                    the first plate, Rep_A_13..24 on the second
  target Goi (toi)  dil4reps94's dilutions, replicates 1-3 on the first
                    plate, 4-6 on the second: IRC1 X1, IRC2 X10, B X1000 on
                    both, A X100 on the first, C X100 on the second

Each plate is a 96-well grid, row A Ref and row B Goi, three wells per
sample. two_runs.rdml holds both runs; two_runs_plate1.rdml and
two_runs_plate2.rdml each hold one, with the same samples and targets, so
that the runs of one file can be compared with the same plates given as two
files. Every file is a zip archive with one member rdml_data.xml, dated
2000-01-01 12:00, so the same data give the same bytes.

Usage: scripts/make-two-runs-rdml.py [SHARED_DATA_DIR] [OUTPUT_DIR]
(defaults: ../shared/data and tests/data/rdml). Check each document with
  unzip -p FILE rdml_data.xml | xmllint --noout --schema RDML_v1_4_CR.xsd -
"""
import os
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
SHARED = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "shared", "data")
OUT = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "tests", "data", "rdml")


def read_table(name):
    """The plate table's columns by name, each a list of reading texts as the file writes them."""
    with open(os.path.join(SHARED, name), encoding="ascii") as f:
        lines = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    header = lines[0]
    return {header[c]: [line[c] for line in lines[1:]] for c in range(len(header))}


REPS384 = read_table("reps384.tsv")
DILUTIONS = read_table("dil4reps94.tsv")

SAMPLES = [
    ("IRC1", "inter-run calibrator, on both plates", True),
    ("IRC2", "inter-run calibrator, on both plates", True),
    ("A", "first plate only", False),
    ("B", "on both plates, not a calibrator", False),
    ("C", "second plate only", False),
]
# Per plate (run id, number): the samples in well order with the Goi
# dilution of each.
PLATES = [
    ("Plate 1", [("IRC1", "X1"), ("IRC2", "X10"), ("A", "X100"), ("B", "X1000")], 1),
    ("Plate 2", [("IRC1", "X1"), ("IRC2", "X10"), ("B", "X1000"), ("C", "X100")], 2),
]
REPLICATES = 3
COLUMNS = 12


def adp(cycles, readings):
    return "".join(f"<adp><cyc>{c}</cyc><fluor>{r}</fluor></adp>" for c, r in zip(cycles, readings))


def run_xml(run_id, layout, plate_number):
    cycles = REPS384["Cycle"]
    out = [f'<run id="{run_id}"><description>{run_id} of two; '
           f'wells A1-A12 Ref, B1-B12 Goi</description>'
           "<pcrFormat><rows>8</rows><columns>12</columns>"
           "<rowLabel>ABC</rowLabel><columnLabel>123</columnLabel></pcrFormat>"]
    first = (plate_number - 1) * REPLICATES + 1  # dil4reps94's replicate
    ref_well = (plate_number - 1) * COLUMNS + 1  # reps384's reaction
    for row, target in enumerate(["Ref", "Goi"]):
        for s, (sample, dilution) in enumerate(layout):
            for r in range(REPLICATES):
                well = row * COLUMNS + s * REPLICATES + r + 1
                if target == "Ref":
                    source = REPS384[f"Rep_A_{ref_well + s * REPLICATES + r}"]
                else:
                    source = DILUTIONS[f"Dil_{dilution}_{first + r}"]
                assert len(source) == len(cycles)
                out.append(f'<react id="{well}"><sample id="{sample}"/><data><tar id="{target}"/>'
                           f"{adp(cycles, source)}</data></react>\n")
    out.append("</run>\n")
    return "".join(out)


def document(plates):
    used = {sample for _, layout, _ in plates for sample, _ in layout}
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n'
             '<rdml xmlns="http://www.rdml.org" version="1.4">\n'
             "<dateMade>2000-01-01T12:00:00</dateMade>\n"
             '<dye id="SYBR Green I"/>\n']
    for sample, description, calibrator in SAMPLES:
        if sample not in used:
            continue
        parts.append(f'<sample id="{sample}"><description>{description}</description><type>unkn</type>'
                     f"<interRunCalibrator>{'true' if calibrator else 'false'}</interRunCalibrator></sample>\n")
    for target, kind in [("Ref", "ref"), ("Goi", "toi")]:
        parts.append(f'<target id="{target}"><type>{kind}</type><dyeId id="SYBR Green I"/></target>\n')
    parts.append('<experiment id="Two plates"><description>Two plates aligned through inter-run calibrators'
                 "</description>\n")
    for run_id, layout, number in plates:
        parts.append(run_xml(run_id, layout, number))
    parts.append("</experiment>\n</rdml>\n")
    return "".join(parts)


def write(name, text):
    info = zipfile.ZipInfo("rdml_data.xml", date_time=(2000, 1, 1, 12, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    info.external_attr = 0o644 << 16
    with zipfile.ZipFile(os.path.join(OUT, name), "w") as archive:
        archive.writestr(info, text.encode("utf-8"), compresslevel=9)


write("two_runs.rdml", document(PLATES))
write("two_runs_plate1.rdml", document(PLATES[:1]))
write("two_runs_plate2.rdml", document(PLATES[1:]))
