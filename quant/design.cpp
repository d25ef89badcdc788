/*
 * readDesign returns a fixed text; applyDesign leaves the reactions unchanged and returns nothing.
 */
#include "quant/design.h"

namespace zentrimo {

std::string readDesign(std::string_view, Design&) { return "not built yet"; }

std::vector<std::string> applyDesign(const Design&, std::vector<QuantReaction>&) { return {}; }

}  // namespace zentrimo
