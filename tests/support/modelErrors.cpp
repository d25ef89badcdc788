/*
 * Points a model's errorStream at an owned buffer until destruction restores the saved stream;
 * take drains it.
 */
#include "modelErrors.h"

namespace zentrimo::test {

ModelErrors::ModelErrors(curvefit& model) : model_(model), previous_(model.errorStream) {
    model_.errorStream = &lines_;
}

ModelErrors::~ModelErrors() { model_.errorStream = previous_; }

std::string ModelErrors::take() {
    std::string lines = lines_.str();
    lines_.str("");
    return lines;
}

}  // namespace zentrimo::test
