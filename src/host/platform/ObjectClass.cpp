/*
 * Stores each class's own methods by selector, each behind a unique_ptr so a Method keeps its
 * address while the map changes. Lookup walks the superclass chain, so a class's own method hides
 * an inherited one of the same name.
 */
#include "host/platform/ObjectClass.h"

#include <utility>

namespace host::platform {

Method* ObjectClass::instanceMethod(std::string_view selector) const {
    for (const ObjectClass* c = this; c; c = c->superclass_) {
        auto it = c->methods_.find(selector);
        if (it != c->methods_.end()) return it->second.get();
    }
    return nullptr;
}

bool ObjectClass::addMethod(const std::string& selector, Implementation implementation, std::string typeEncoding) {
    if (methods_.count(selector)) return false;
    methods_.emplace(selector, std::make_unique<Method>(Method{selector, std::move(implementation), std::move(typeEncoding)}));
    return true;
}

void ObjectClass::replaceMethod(const std::string& selector, Implementation implementation, std::string typeEncoding) {
    auto it = methods_.find(selector);
    if (it == methods_.end()) {
        addMethod(selector, std::move(implementation), std::move(typeEncoding));
        return;
    }
    // The method is updated in place, so Method pointers already returned by instanceMethod see
    // the new implementation.
    it->second->implementation = std::move(implementation);
    it->second->typeEncoding = std::move(typeEncoding);
}

void ObjectClass::exchangeImplementations(Method& a, Method& b) noexcept {
    // Only the implementation and the encoding move; the names stay. Each selector then runs the
    // other's code, and the two methods may belong to different classes.
    std::swap(a.implementation, b.implementation);
    std::swap(a.typeEncoding, b.typeEncoding);
}

}  // namespace host::platform
