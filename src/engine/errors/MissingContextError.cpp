/*
 * Defines the constructor, which passes message and id unchanged to lang::Error.
 */
#include "engine/errors/MissingContextError.h"

#include <utility>

namespace engine::errors {

MissingContextError::MissingContextError(std::string message, int id) : lang::Error(std::move(message), id) {}

}  // namespace engine::errors
