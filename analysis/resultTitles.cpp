/*
 * Resets the analyzer's p-value and efficiency limits to the AnalysisSettings defaults. It then
 * appends the 33 titles of the result table in the order the table uses them.
 */
#include "analysis/Zentrimo.h"

void Zentrimo::initialResultTitle() {
    // Only three of the defaults are copied; this method leaves the phase size and first data
    // index as they are.
    const zentrimo::AnalysisSettings defaults;
    maxPValue = defaults.maxPValue;
    maxEfficiency = defaults.maxEfficiency;
    minEfficiency = defaults.minEfficiency;

    // Positions 1 to 19 name the values of a sample's result row; four titles
    // (22, 28, 31, 32) have no closing colon and are written as they stand.
    static const char* const titles[] = {
        "SampleNames:",
        "Logistic_a:",
        "Logistic_b:",
        "Logistic_X0:",
        "Logistic_Y0:",
        "Logistic_Pvalue:",
        "Noise(SPE):",
        "EndofExpPhase(SDM):",
        "CP(SPE):",
        "CP(SDM):",
        "DynamicThreshold:",
        "LowerCycleNumber:",
        "UpperCycleNumber:",
        "PointsForRegression:",
        "Number_OfRegressionWindows:",
        "WeightedAverage_OfPvalue:",
        "Stderr_OfWeightedPvalue:",
        "WeightedAverage_OfEfficiency:",
        "Stderr_OfWeightedEfficiency:",
        "CT:",
        "TotalSampleNumber:",
        "ReplicateSampleNames:",
        "AverageEfficiency_OfReplicateSamples",
        "StdErr_OfReplicateSamplesEfficiency:",
        "CoefficientVariation(CV%)_OfReplicateSamplesEfficiencies:",
        "AverageCT_OfReplicateSamples:",
        "StdErr_OfReplicateSamplesCT:",
        "CV%_OfReplicateSamplesCTs:",
        "GeneNames",
        "AverageEfficiency_OfGenes:",
        "Stdev_OfGenesEfficiency:",
        "MeanCV%_OfGenesEfficiencies",
        "MeanCV%_OfGenesCTs",
    };
    // Titles are appended without clearing first, so each call adds another 33 after any titles
    // already held.
    for (const char* title : titles) resultTitles.emplace_back(title);
}
