// The manual's wording of the named options (docs/zentrimo.1, section
// OPTIONS), for the manual that app/optionDocs.cpp makes from the table of
// options: per option its paragraph under the heading the table makes, and
// per section the text before and after its options. roff, as man reads it.
#include "app/optionTable.h"

namespace zentrimo {

// Each entry pairs a key with the roff text written for it. A key is either an option's long name
// or a section marker: "<Section>" for the text before that section's options and "</Section>" for
// the text after them. The texts are raw string literals with the delimiter m, so roff escapes
// such as \- and \fI pass through without doubling the backslashes. In man's output, \- gives a
// real minus sign, so option names copied from the page still work. Every text ends with a
// newline, which lets the next roff request, such as .PP or .B, start on a line of its own.
const ManualText kManualTexts[] = {
    {"--output", R"m(Write the result of the single
.I INPUT
to
.IR FILE .
.B \-
writes it to standard output.
Not together with several inputs or with
.BR \-\-output\-dir .
)m"},
    {"--output-dir", R"m(Write each result into
.IR DIR ,
which must exist.
)m"},
    {"--format", R"m(.B table
(the default): the result table with its closing lines, byte for byte the
file of the positional form.
.BR tidy ,
.B json
and
.BR rdml :
see
.BR FORMATS .
)m"},
    {"--output-by-row", R"m(Result table with one sample per line (default: one quantity per line, the
samples side by side).
)m"},
    {"--report", R"m(Also write an HTML report to
.IR FILE :
one self-contained page (inline SVG and CSS, no script, nothing from the
network), the overview first and always open: a summary with the run's
word and exit status, input, settings, samples analysed and failed (each
outcome with what it means and what to try), warnings and errors; for an
instrument export a plate map of each run (wells coloured by CT and by
efficiency, failed wells hatched, negative controls ringed, each linked to
its sample); the CT of each replicate group with its spread. Then the curves
of each group of replicates overlaid; per sample a plot over the whole run
with cycle and fluorescence axes (every reading, those the fit left out in
grey, the exponential phase highlighted), the fitted logistic, the noise
level, the dynamic threshold with CT, CP(SPE) and CP(SDM), and a log view of
the fluorescence above the fitted baseline, where the exponential phase is a
straight line; and the replicate group and gene tables.
Tables hold the numbers of the result table; titles and charts round them
(efficiency in percent, CT with two decimals) and keep the full value in a
tooltip.
On plates of more than 200 samples the sample panels start collapsed;
printing opens them all.
One
.I INPUT
only; the report must replace neither the input, nor the design, nor the
result, nor the table of
.BR \-\-dump\-table ,
and its directory must exist.
A report that cannot be written gives status 13 after the result is written.
)m"},
    {"</Output>", R"m(.PP
Without
.BR \-o ,
the result of
.I INPUT
goes next to it, or into
.BR \-\-output\-dir ,
as
.IB name .results.tsv\fR,\fP
.IB name .tidy.tsv\fR,\fP
.IB name .json
or
.IB name .results.rdml\fR,\fP
where
.I name
is the input's file name without its directory and last extension
.RI ( runs/plate.tsv
gives
.IR plate.results.tsv ).
The result of
.B \-
goes to standard output.
A result file is written under a temporary name in the target's directory
and renamed over the target once complete, so a failed run never leaves a
truncated file; a replaced file keeps its mode and, when run as root, its
owner and group.
A file the user may not write, or one without any write permission (mode
0444, also for root), and a directory that takes no new file are refused with
status 13 and left as they were.
No file the run writes (a result, the report, a table, the plate table, the
log) may be a directory, lie in a directory that does not exist, or be a file
the run reads (an
.IR INPUT ,
the
.B \-\-design
file), also through a link or a hard link: such a command line is refused
with status 64 and one line naming both files, before anything is read.
When a report or table cannot be written, the input's summary line names
that file.
A character device, FIFO or socket (\fI/dev/null\fP, a named pipe, also
through a link) is opened and written in place, never replaced;
.IR /dev/stdout ,
.IR /dev/stderr ,
.IR /dev/fd/ N
and
.IR /proc/self/fd/ N
name the descriptor itself, and
.B \-o /dev/stdout
works as
.BR "\-o \-" .
The same holds for
.B \-\-report
and
.BR \-\-dump\-table .
.PP
A run that stops before its first sample (an input that is missing, empty,
unreadable or a directory, a table without data,
.BR "\-\-first\-data\-index 0" ,
equal cycle numbers in the first sample) writes nothing: no result, no
report, and an earlier result at that path stays as it was.
Standard error names the file and why, for example
.PP
.RS
.nf
zentrimo: plate.tsv: input file cannot be opened (status \-10004); nothing written
.fi
.RE
.PP
and the exit status is the run's.
A run that stops later (equal cycles in a later sample) writes the samples it
analysed, as the positional form does.
)m"},
    {"--input-by-row", R"m(Samples by row (default: samples by column).
)m"},
    {"--max-p", R"m(Largest accepted F-test p-value of an exponential-window fit (strict);
default 0.05; must be above 0.
)m"},
    {"--max-eff", R"m(Largest accepted window efficiency (inclusive); default 1.5.
)m"},
    {"--min-eff", R"m(Smallest accepted window efficiency (inclusive); default 0.5; must be below
.BR \-\-max\-eff .
)m"},
    {"--max-phase-size", R"m(Largest exponential phase, in readings; default 8.
A whole number of at least 4: windows of fewer than four readings are never
fitted, so a smaller phase fails every sample.
)m"},
    {"--first-data-index", R"m(Table line (column with
.BR \-\-input\-by\-row )
taken as the first cycle, counted from 1 below the header; default 1; at
least 1 (the positional form ends the run with status 17 for a value below 1).
)m"},
    {"</Input and analysis>", R"m(.PP
Numbers are plain decimal numbers
.RB ( 0.05 ", " \-0.5 ", " 1e\-3 );
.BR nan ,
.BR inf ,
numbers beyond the range of double
.RB ( 1e999 ),
hexadecimal numbers and trailing text are refused with exit status 64, and so
are values out of the ranges above, with one line saying why, e.g.
.RS
.nf
zentrimo: \-\-min\-eff 2 is not below \-\-max\-eff 1: no window efficiency could be accepted
zentrimo: \-\-max\-phase\-size: '3' is below 4, the fewest readings a window is fitted to
.fi
.RE
The values reach the analysis exactly as the positional ones do, so both forms
give the same result file.
)m"},
    {"<Instrument exports>", R"m(RDML files (zip archives
.IR .rdml ,
.IR .rdm ,
or bare
.IR .xml ;
RDML 1.0 to 1.4; a later 1.x is read as 1.4 with a warning) and RDES tables
are read as well; archives whose members keep their sizes in a data
descriptor (streaming writers) included.
Each reaction's amplification curve becomes one sample named
.IR target _ sample _ replicate
from the target id, the sample id and the replicate's number among reactions
with the same target and sample;
.BR _ ,
spaces, tabs, control characters and
.B ,
in ids become
.BR \- .
What the file holds (experiments, runs, reactions, targets) is listed on
standard error.
A reaction without data, a well without readings, a reaction whose target or
sample the file does not declare are skipped with one line
.RI "zentrimo: " FILE ": warning: ..."
each on standard error, naming run, reaction and target, and the rest of the
file is analysed; a declared target without any curve is named the same way.
.B \-q
silences these lines with the list.
)m"},
    {"--input-format", R"m(.BR tsv ,
.B rdml
or
.BR rdes ;
default: by the file name and content.
)m"},
    {"--experiment", R"m(Analyse only these curves (default: all).
A selection that takes no curve refuses the file (exit status 65) with a line
naming the first id no curve has and the ids of that kind the file has (at
most 8), e.g.
.RS
.nf
zentrimo: x.rdml: no curve matches \-\-target 'bACT'; the file has targets 'bACTXY', 'GAPDH'
.fi
.RE
)m"},
    {"--dump-table", R"m(Also write the plate table that was analysed (one input only); it must
replace neither the input, nor the result, nor the report.
An export's curves are analysed as this table by column would be; curves
with cycles of their own (the table would hold more empty cells than
readings) are each analysed on their own cycles instead, no table holds
them, and the file is refused with status 13.
)m"},
    {"--sample-name", R"m(.B id
(default): the sample part of a name is the sample's id;
.BR description :
its description, or its id where it has none.
)m"},
    {"</Instrument exports>", R"m(.PP
The tidy table gains the columns
.BR well ,
.BR sample_type ,
.BR run ,
.BR sample_id ,
.BR sample_description ,
.BR quantity ,
.BR quantity_unit ,
.B annotations
.RI ( property = value ; ...),
.BR target ,
.B target_type
.RB ( ref " or " toi ),
.B target_efficiency
(the target's stored efficiency) and
.B instrument_cq
after
.BR sample ,
each JSON sample the same fields (a missing number
.BR null ,
annotations an object).
A value the file does not give is an empty cell, never 0; an instrument Cq of
\-1 is no Cq.
In the report each panel names its well and sample type; a negative control
.RB ( ntc ", " nac ", " ntp ", " nrt )
without amplification (without a CT) is not framed as failed and is counted apart, as
.IR "Negative controls without amplification" .
)m"},
    {"<Relative quantification>", R"m(Any of these options asks for relative quantities: per target and biological
sample, the replicates' mean CT, then log2 RQ against the target's mean over
its samples, log2 NRQ normalised by the reference targets, and the value scaled
to the calibrator (or to the samples' geometric mean), each with its
propagated standard error, and fold = 2^value with its 95 % interval.
Target and sample are the export's ids, or the parts of a plate table's name
.IR gene_sample_replicate ;
negative controls
.RB ( ntc ", " nac ", " ntp ", " nrt ),
samples not analysed and excluded reactions are left out and counted.
)m"},
    {"--reference", R"m(Reference targets, separated by commas; default: the targets an export marks
.BR ref .
Without references the values are not normalised, and every row is flagged
.BR not-normalised .
)m"},
    {"--calibrator", R"m(Scale each target's values to this sample's (its value is 0, fold 1).
)m"},
    {"--efficiency", R"m(.B gene
(default): the target's mean efficiency over its sample groups with its
standard error, the gene statistics of the result table;
.BR sample :
the mean of each row's own replicates;
.BR standard-curve :
the target's standard curve;
a number such as
.B 0.95
for every target (standard error 0); or
.IB TARGET = NUMBER ,...
for those targets, the others by gene.
A number must lie above 0 and below 2.
)m"},
    {"--design", R"m(A tab-separated table with a header line:
.B name
(a plate table's sample name or an export's well; may be empty) and any of
.BR target ", " sample ", " type ", " quantity ", " condition ", " exclude " (" yes / no ).
A row without a name applies to every reaction of its sample.
It overrides what names or the export say, for the quantities only.
A row that matches nothing, and a reaction a design of named rows does not
list, get one warning each.
A design larger than 512 MiB is refused, read no further than that.
)m"},
    {"--condition", R"m(The export's sample annotation that holds the condition.
)m"},
    {"--quant", R"m(Write the quantities of the single INPUT to
.IR FILE .
Without it they go beside the result named after the input, or into
.BR \-\-output\-dir ,
as
.IB stem .quant.tsv\fR;
with
.B \-o
and without
.B \-\-quant
only the JSON result and the report carry them.
)m"},
    {"--stdcurve", R"m(Write the standard curves to
.IR FILE :
per target with standards (sample type
.B std
with a quantity), the least-squares line of CT on log10 quantity, its
efficiency 10^(\-1/slope) \- 1 with its standard error, beside the analysis's
own efficiency (flagged
.B efficiency-disagrees
beyond twice their combined standard error).
Unknowns get an absolute quantity with its 95 % prediction interval, and
.B \-\-efficiency standard-curve
quantifies with the curve's efficiency.
)m"},
    {"--stats", R"m(Write the tests between conditions to
.IR FILE :
per target each condition against the control (Welch's t-test), and with more
than two conditions one overall test (Welch's ANOVA), p adjusted by
Benjamini-Hochberg.
)m"},
    {"--control", R"m(The condition the others are tested against; default: the first.
)m"},
    {"--nonparametric", R"m(Mann-Whitney's U and Kruskal-Wallis instead.
)m"},
    {"--genorm", R"m(The stability of reference candidates:
.B auto
(the reference targets when there are three or more, else every target that
every sample has) or a list; M by stepwise exclusion, the pairwise variations
V n/n+1 and the number of references to use.
Fewer than 3 candidates named in a list are refused; fewer than 3 that
.B auto
finds give a warning and an empty stability table, and the rest of the run
is written.
)m"},
    {"--genorm-table", R"m(Write it to
.IR FILE .
)m"},
    {"--combine", R"m(Quantify the inputs together as plates of one experiment, once all are
analysed (each keeps its own result files); the tables are written once, as
.B combined.quant.tsv
and so on in
.B \-\-output\-dir
or beside the first input, or in the files the options name.
Each run of an RDML file is a plate of its own, as if given in a file of its
own.
Plates that share a sample are pooled as one run; plates that share none are
quantified each on its own
.RB ( plates-not-linked ).
A value that pools the replicates of several plates so, uncorrected for their
differences, is flagged
.B plates-pooled
and named in a warning.
)m"},
    {"--inter-run-calibrator", R"m(With
.BR \-\-combine :
samples measured on every plate.
log2 RQ is computed per plate, and per plate and target the mean deviation of
these samples from their mean over the plates is subtracted (its standard
error propagated); a sample's values from several plates are then averaged.
)m"},
    {"</Relative quantification>", R"m(.PP
Without their
.I FILE
these tables go beside the result as
.IB stem .stdcurve.tsv\fR,\fP
.B .stats.tsv
and
.BR .genorm.tsv ,
when the run has their content.
.PP
A reference, calibrator or efficiency target the run does not have, a
reference that is the only target, and a design that cannot be read or used
are refused with one line and status 64; nothing is written for that input.
A run in which no sample can be quantified writes its results and says so.
)m"},
    {"--jobs", R"m(Threads for the sample loop; default: the number of cores.
The results, the diagnostic lines and the error lines are the same for every
.IR N .
)m"},
    {"--quiet", R"m(Only the line of a file that stopped, and of an input that was refused, on
standard error: no contents summary, no warnings, no summary line of a
completed file.
)m"},
    {"--verbose", R"m(Print the analyzer's per-sample lines
.RB ( "Sample " \fIn\fP ,
16 diagnostic lines per analysed sample, each error line of the fit, and for
a failed sample its outcome with what it means and what to try) on standard
error, each begun with
.RI "zentrimo: " FILE ": sample " N ": ".
They are off by default.
)m"},
    {"--log", R"m(Keep the same lines, begun the same way, in
.IR FILE ,
whatever
.B \-q
and
.B \-v
say; the log must replace neither an input, nor the design, nor an output.
It is written at the end with the other files and under their rules: a log
that cannot be written gives status 13, and a run that writes nothing (its
input cannot be opened, or a setting stops it with "nothing written") leaves
an earlier log as it was.
)m"},
    {"--help", R"m(Print the usage summary to standard output and exit with status 0 at once;
nothing is read or written.
)m"},
    {"--version", R"m(Print
.B zentrimo
and the version, and exit with status 0.
)m"},
};

// std::size on a built-in array counts its elements at compile time, so adding or removing an
// entry above changes this count without any edit here. The count covers the section-marker
// entries as well as the options. At present that is 41 entries: 35 options and 6 section texts
// ("</Output>", "</Input and analysis>", "<Instrument exports>", "</Instrument exports>",
// "<Relative quantification>" and "</Relative quantification>"). Code that walks kManualTexts by
// this count will see all 41, so it cannot assume that every key is an option name.
const std::size_t kManualTextCount = std::size(kManualTexts);

}  // namespace zentrimo
