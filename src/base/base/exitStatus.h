// The codes a run and a sample end with, and the exit status of the process
// for each, in one place: the analyzer sets them, the command line, the page
// and the packages end with them, and the help texts and the manual list
// them from this table.
#ifndef ZENTRIMO_BASE_EXITSTATUS_H
#define ZENTRIMO_BASE_EXITSTATUS_H

#include <array>

namespace zentrimo {

// -------------------------------------------------------------- status codes

// The codes a run and a sample end with (the analyzer's errorCode). A sample
// row carries a failed sample's code as its marker in the values it lacks.
enum Status : int {
    kAnalysed = 0,
    kNoExponentialWindow = 10002,  // no window of the phase accepted; CT exists
    kNoExponentialPhase = 10003,   // no usable exponential phase
    kLogisticFitFailed = -100007,  // the logistic fit failed; the whole row is this code
    kNoData = -8,                  // the table holds no sample data
    kDataWarnings = -10001,        // warnings while reading, and no sample analysed
    kOutputFailed = -10003,        // the result file cannot be written
    kInputOpenFailed = -10004,     // the input file cannot be opened
    kInputEmpty = -10005,          // the input file is empty
    kEqualCycles = -10006,         // two readings of a sample share a cycle number
    kFirstDataIndexOutOfRange = -10007,
};

// The codes a sample ends with (and a run with, as its last sample's); every
// other code stops a run.
constexpr bool isSampleStatus(int status) {
    return status == kAnalysed || status == kNoExponentialWindow || status == kNoExponentialPhase ||
           status == kLogisticFitFailed;
}

// The error line the analyzer writes as a sample fails with one of the
// codes above: a stored text, which the positional form prints as it is and
// the named form replaces with the outcome's sentence. Null for any other
// code.
constexpr const char* sampleFailureLine(int status) {
    switch (status) {
        case kNoExponentialWindow: return "Error found! No Exponential window found!";
        case kNoExponentialPhase: return "Error found! No Exponential phase found!";
        case kLogisticFitFailed: return "Error found! Logistic curve fitting failed!";
        default: return nullptr;
    }
}

// -------------------------------------------------------------- exit statuses

// Exit statuses of the process that do not come from a run status.
constexpr int kOtherStatusExit = 1;  // a run status not in the table below
// A command line that cannot be run (the usage error of sysexits.h): unknown
// option, missing or malformed value, conflicting options, missing output
// directory.
constexpr int kUsageErrorExit = 64;
// An RDML or RDES input that cannot be used (the data error of sysexits.h):
// the readers return it and nothing is written for the file.
constexpr int kUnreadableInstrumentData = 65;
// Memory ran out (an internal software error in the terms of sysexits.h):
// one line names the input, and nothing is written for it.
constexpr int kOutOfMemoryExit = 70;

// What each run status means and the exit status it gives. The help texts
// and the manual page list exit statuses from this table.
struct StatusMeaning {
    int status;
    int exitStatus;
    const char* meaning;
};
constexpr std::array<StatusMeaning, 11> kStatusMeanings = {{
    {kAnalysed, 0, "last sample analysed"},
    {kNoExponentialWindow, 2, "last sample: no exponential window accepted"},
    {kNoExponentialPhase, 3, "last sample: no exponential phase"},
    {kLogisticFitFailed, 7, "last sample: logistic fit failed"},
    {kNoData, 8, "no data in the table"},
    {kDataWarnings, 9, "data warnings and no sample analysed"},
    {kOutputFailed, 13, "output file cannot be written"},
    {kInputOpenFailed, 14, "input file cannot be opened"},
    {kInputEmpty, 15, "input file is empty"},
    {kEqualCycles, 16, "equal cycle numbers"},
    {kFirstDataIndexOutOfRange, 17, "first data index below 1"},
}};

// The exit status of a run status: from the table, kOtherStatusExit otherwise.
constexpr int exitStatus(int runStatus) {
    for (const StatusMeaning& entry : kStatusMeanings) {
        if (entry.status == runStatus) return entry.exitStatus;
    }
    return kOtherStatusExit;
}

}  // namespace zentrimo

#endif
