/*
 * Defines the constructor, which passes message and id unchanged to lang::Error.
 */
#include "engine/errors/AbstractClassError.h"

#include <utility>

namespace engine::errors {

AbstractClassError::AbstractClassError(std::string message, int id) : lang::Error(std::move(message), id) {}

}  // namespace engine::errors
