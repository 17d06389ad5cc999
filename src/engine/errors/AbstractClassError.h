#pragma once
#include <string>

#include "lang/Error.h"

namespace engine::errors {

// Raised when a class that only holds static members is constructed.
class AbstractClassError : public lang::Error {
public:
    explicit AbstractClassError(std::string message = "Cannot instantiate abstract class", int id = 0);
    const char* name() const noexcept override { return "AbstractClassError"; }
};

}  // namespace engine::errors
