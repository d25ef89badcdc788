// A run's results as RDML 1.4, the exchange format other qPCR tools read:
// per curve the quantification cycle, the starting quantity and the
// amplification efficiency with its standard error, per target the run's
// mean efficiency.
//
// For an RDML export the results go back into the export's own document:
// every analysed curve's <data> element gets
//   <cq>        CT, -1.0 where the curve has none
//   <N0>        (DynamicThreshold - Logistic_Y0) / (1 + E)^CT, with E the mean
//               efficiency of the curve's gene in this run; -1.0 where any
//               of them is missing
//   <ampEffMet> the method: program name and version
//   <ampEff>    1 + efficiency (RDML gives the fold increase per cycle)
//   <ampEffSE>  the efficiency's standard error
//   <note>      the outcome text of a curve that was not fully analysed
// replacing earlier values of these elements, in the order the 1.4 schema
// sets; ampEff and ampEffSE are left out where the run has no such value (a
// standard error from a single window is no standard error), and an earlier
// value is then removed rather than left beside this run's CT. Each target
// with a mean efficiency gets it (1 + mean) as amplificationEfficiency, its
// standard error where more than one replicate group made the mean, and the
// method. Everything else in the document stays: ids, annotations, runs,
// readings, melting data, other analyses' elements. A document older than
// 1.4 is raised to 1.4 (see the .cpp for what RDML 1.0 needs moved).
//
// For a plate table there is no document to extend: a new one holds one
// experiment and run named after the input, one target per gene, one sample
// per replicate group's sample part (the name between gene and replicate),
// and one reaction per sample with its readings and results. For an export
// read into such a table (an RDES table) the new document keeps what the
// export said: its sample and target ids as written, sample types,
// descriptions, annotations and quantities, target types and dyes, and its
// wells as the plate positions that read back as the same wells.
//
// Every document written is XML 1.0 in UTF-8: bytes that are no UTF-8 and
// characters XML forbids (controls, U+FFFE, U+FFFF) in names, ids and text
// become U+FFFD, as in the JSON results.
//
// The document's text is never held whole: it goes through deflate into the
// archive as it is written (input/rdmlArchive.h), a new document one
// reaction at a time, an export's document (edited as a tree) as the tree is
// saved. The memory a result takes is then that of the archive and, for an
// export, of the export's own tree, not that of the text, which is ten times
// the archive.
#ifndef ZENTRIMO_OUTPUT_RDMLRESULTS_H
#define ZENTRIMO_OUTPUT_RDMLRESULTS_H

#include "analysis/plateResults.h"
#include "base/problem.h"
#include "input/rdmlArchive.h"
#include "output/finishedRun.h"
#include "output/resultView.h"

#include <string>
#include <vector>

namespace zentrimo {

// The RDML document `document` (the XML text of the export the run read)
// with the run's results written in, its text into `archive`. A problem of
// kind outputNotWritten, one line, when the document cannot be parsed.
Problem rdmlWithResults(const std::string& document, const ResultView& results, const std::string& method,
                        RdmlArchiveWriter& archive);

// A new RDML 1.4 document for a run read from a plate table, its text into
// `archive` as it is made (one reaction's elements at a time); `readings`
// are the samples' readings as the table gave them (one per sample),
// `runName` names the experiment and the run.
void rdmlFromPlate(const ResultView& results, const std::vector<SampleCurve>& readings, const std::string& runName,
                   const std::string& method, RdmlArchiveWriter& archive);

// The run's results as an RDML archive in `archive`: written into the
// export's own document where the run kept one, else a new document (whose
// experiment and run `runName` names) with the readings it kept. A problem
// of kind outputNotWritten, one line, when the document cannot be parsed or
// packed.
Problem rdmlResults(const FinishedRun& run, const std::string& runName, const std::string& method,
                    std::string& archive);

}  // namespace zentrimo

#endif
