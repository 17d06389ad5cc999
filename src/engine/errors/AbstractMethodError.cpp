/*
 * Defines the constructor, which passes message and id unchanged to lang::Error.
 */
#include "engine/errors/AbstractMethodError.h"

#include <utility>

namespace engine::errors {

AbstractMethodError::AbstractMethodError(std::string message, int id) : lang::Error(std::move(message), id) {}

}  // namespace engine::errors
