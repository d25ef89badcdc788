/*
 * Constructs the analyzer: sets its description, then its default limits and result titles.
 */
#include "analysis/Zentrimo.h"

Zentrimo::Zentrimo() {
    description = "Zentrimo by Dr. Orvane";
    initialResultTitle();
}
