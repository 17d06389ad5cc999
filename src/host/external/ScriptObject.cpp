/*
 * Keeps one process-wide table from qualified class name to factory. create looks names up there,
 * except that Date is always built directly and a "Vector.<Name>" name yields an empty TypedVector
 * once Name itself is known.
 */
#include "host/external/ScriptObject.h"

#include <unordered_map>
#include <utility>

#include "host/external/Date.h"

namespace host::external {

namespace {

std::unordered_map<std::string, ScriptClasses::Factory>& classes() {
    // Allocated once and never destroyed, so the table stays usable while other statics are torn
    // down.
    static auto* table = new std::unordered_map<std::string, ScriptClasses::Factory>();
    return *table;
}

constexpr std::string_view kVectorPrefix = "Vector.<";

}  // namespace

void ScriptClasses::define(const std::string& qualifiedName, Factory factory) {
    classes()[qualifiedName] = std::move(factory);
}

bool ScriptClasses::isDefined(const std::string& qualifiedName) {
    return qualifiedName == Date::kClassName || classes().count(qualifiedName) != 0;
}

lang::Ref<lang::Object> ScriptClasses::create(const std::string& className) {
    const std::string_view name(className);
    if (name.starts_with(kVectorPrefix) && name.ends_with('>')) {
        // For "Vector.<a.B>" (12 chars) this takes the 3 chars after the 8-char prefix, giving
        // "a.B". A nested vector name is never defined itself, so it gives null.
        std::string element(name.substr(kVectorPrefix.size(), name.size() - kVectorPrefix.size() - 1));
        if (!isDefined(element)) return nullptr;
        return lang::make<TypedVector>(std::move(element));
    }
    if (className == Date::kClassName) return lang::make<Date>();  // the runtime's own, never redefined
    auto it = classes().find(className);
    if (it == classes().end()) return nullptr;
    return it->second();
}

void ScriptClasses::reset() {
    classes().clear();
}

bool TypedVector::accepts(const lang::Value& value) const {
    if (value.isNull()) return true;
    const auto* object = dynamic_cast<const ScriptObject*>(value.object());
    return object && object->className() == elementClass_;
}

}  // namespace host::external
