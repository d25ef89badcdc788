// The program's options as the page offers them, made from its table of
// options (app/optionTable.cpp); not to be edited: `zentrimo_docs write .`
// in the source folder writes it anew (see app/optionDocsMain.cpp).
"use strict";
const zentrimoOptions = {
  // The form's numbers, as the command line takes them by default.
  "defaults": {
    "max-p": "0.05",
    "max-eff": "1.5",
    "min-eff": "0.5",
    "max-phase-size": "8",
    "first-data-index": "1"
  },
  // Each choice's value and label, the default first (its value empty:
  // the option is not passed).
  "choices": {
    "input-format": [["", "from name and content"], ["tsv", "tsv"], ["rdml", "rdml"], ["rdes", "rdes"]],
    "sample-name": [["", "the sample's id"], ["description", "its description"]],
    "efficiency": [["", "target's mean"], ["sample", "sample's replicates"], ["standard-curve", "standard curve"]]
  },
  // Any of these options asks for relative quantities.
  "quantification": ["--reference", "--calibrator", "--efficiency", "--design", "--condition", "--quant", "--stdcurve", "--stats", "--control", "--nonparametric", "--genorm", "--genorm-table", "--combine", "--inter-run-calibrator"],
  // The result formats, with the suffix of a result named after its input.
  "formats": [
    { "name": "table", "suffix": ".results.tsv", "description": "result table" },
    { "name": "tidy", "suffix": ".tidy.tsv", "description": "tidy table" },
    { "name": "json", "suffix": ".json", "description": "JSON" },
    { "name": "rdml", "suffix": ".results.rdml", "description": "RDML with results" }
  ],
};
