#include "engine/utils/execute.h"

namespace engine::utils {

void execute(const lang::Function& func, std::span<const lang::Value> args) {
    if (!func) return;
    func.call(args);  // pads with nulls up to func.length() and drops the rest
}

}  // namespace engine::utils
