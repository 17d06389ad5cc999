#pragma once
#include <string>

#include "lang/Error.h"

namespace engine::errors {

// Raised when an abstract operation is called that a subclass should have overridden.
class AbstractMethodError : public lang::Error {
public:
    explicit AbstractMethodError(std::string message = "Method needs to be implemented in subclass", int id = 0);
    const char* name() const noexcept override { return "AbstractMethodError"; }
};

}  // namespace engine::errors
