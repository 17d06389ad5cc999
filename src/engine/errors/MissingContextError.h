#pragma once
#include <string>

#include "lang/Error.h"

namespace engine::errors {

// Raised when an operation needs the GPU context and the engine has none.
class MissingContextError : public lang::Error {
public:
    explicit MissingContextError(std::string message = "Engine context is missing", int id = 0);
    const char* name() const noexcept override { return "MissingContextError"; }
};

}  // namespace engine::errors
