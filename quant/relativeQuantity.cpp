#include "quant/relativeQuantity.h"

namespace zentrimo {

Quantification quantify(const std::vector<QuantReaction>&, const QuantSettings&) { return {}; }

}  // namespace zentrimo
