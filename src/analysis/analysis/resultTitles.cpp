/*
 * Resets the three window-acceptance settings to their defaults and appends the result table's 33
 * titles, taken from the layout's name tables in table order.
 */
#include "analysis/Zentrimo.h"
#include "analysis/resultLayout.h"

void Zentrimo::initialResultTitle() {
    const zentrimo::AnalysisSettings defaults;
    maxPValue = defaults.maxPValue;
    maxEfficiency = defaults.maxEfficiency;
    minEfficiency = defaults.minEfficiency;

    // The 33 titles in table order (resultLayout.h: kCornerTitle and on).
    using namespace zentrimo;
    // The titles are appended rather than assigned, so their positions match kCornerTitle onward
    // only when resultTitles starts empty.
    resultTitles.emplace_back(kCornerTitleText);
    for (const ValueNames& names : kSampleValueNames) resultTitles.emplace_back(names.title);
    resultTitles.emplace_back(kSampleCountTitleText);
    resultTitles.emplace_back(kReplicateHeaderTitleText);
    for (const ValueNames& names : kReplicateValueNames) resultTitles.emplace_back(names.title);
    resultTitles.emplace_back(kGeneHeaderTitleText);
    for (const ValueNames& names : kGeneValueNames) resultTitles.emplace_back(names.title);
}
