#pragma once
// Script classes that native code may create by name and fill through their properties, and the
// typed list ("Vector.<Name>") that holds them. The runtime's own "Date" (host/external/Date.h)
// is always known; the others are defined by the script side.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "lang/Object.h"
#include "lang/Value.h"

namespace host::external {

// An object of a script class that native code can create by name.
class ScriptObject : public lang::Object {
public:
    // The class's qualified name ("package.Class").
    virtual const std::string& className() const = 0;
    enum class SetResult { Ok, NoSuchName, TypeMismatch };
    // Sets a public property by name.
    virtual SetResult setProperty(std::string_view name, const lang::Value& value) = 0;
};

// The classes native code may create by qualified name.
class ScriptClasses {
public:
    using Factory = std::function<lang::Ref<ScriptObject>()>;

    ScriptClasses() = delete;

    // Defines (or redefines) a class.
    static void define(const std::string& qualifiedName, Factory factory);
    static bool isDefined(const std::string& qualifiedName);
    // A new object of the class; null when it is not defined. "Vector.<Name>" gives an empty
    // typed list when Name is defined.
    static lang::Ref<lang::Object> create(const std::string& className);

    // Forgets every definition (tests); "Date" stays.
    static void reset();
};

// A typed list: an array whose elements are objects of one script class, or null.
class TypedVector : public lang::Array {
public:
    explicit TypedVector(std::string elementClass) : elementClass_(std::move(elementClass)) {}

    const std::string& elementClass() const noexcept { return elementClass_; }
    // Whether value may be stored in this list.
    bool accepts(const lang::Value& value) const;

private:
    std::string elementClass_;
};

}  // namespace host::external
