// The roles a reaction's sample plays, as the exchange formats name them:
// one table of the types with their names. Files carry the names; code asks
// for the type.
#ifndef ZENTRIMO_BASE_SAMPLETYPE_H
#define ZENTRIMO_BASE_SAMPLETYPE_H

#include <array>
#include <string_view>

namespace zentrimo {

enum class SampleType {
    unknown,   // "unkn": a sample of unknown quantity
    standard,  // "std": a standard of known quantity
    ntc,       // "ntc": no template control
    nac,       // "nac": no amplification control
    ntp,       // "ntp": no target present
    nrt,       // "nrt": no reverse transcription
    positive,  // "pos": positive control
    optical,   // "opt": optical calibrator
    other,     // any other name a file gives
};

struct SampleTypeName {
    SampleType type;
    std::string_view name;
};

// Every type a file may name, in the formats' order.
constexpr std::array<SampleTypeName, 8> kSampleTypeNames = {{
    {SampleType::unknown, "unkn"},
    {SampleType::standard, "std"},
    {SampleType::ntc, "ntc"},
    {SampleType::nac, "nac"},
    {SampleType::ntp, "ntp"},
    {SampleType::nrt, "nrt"},
    {SampleType::positive, "pos"},
    {SampleType::optical, "opt"},
}};

constexpr SampleType sampleTypeOf(std::string_view name) {
    for (const SampleTypeName& entry : kSampleTypeNames) {
        if (entry.name == name) return entry.type;
    }
    return SampleType::other;
}

// The name files give the type ("" for other).
constexpr std::string_view sampleTypeName(SampleType type) {
    for (const SampleTypeName& entry : kSampleTypeNames) {
        if (entry.type == type) return entry.name;
    }
    return {};
}

// Negative controls (ntc, nac, ntp, nrt): a curve that does not amplify is
// what such a sample should show, not a failure.
constexpr bool isNegativeControl(SampleType type) {
    return type == SampleType::ntc || type == SampleType::nac || type == SampleType::ntp || type == SampleType::nrt;
}
constexpr bool isNegativeControl(std::string_view name) { return isNegativeControl(sampleTypeOf(name)); }

// The roles of a target, as the exchange formats name them.
constexpr std::string_view kReferenceTargetType = "ref";  // a reference gene
constexpr std::string_view kTargetOfInterestType = "toi";

}  // namespace zentrimo

#endif
