#pragma once
// A small model of the platform's object classes, enough for view controllers: each class has
// named instance methods (an implementation and a type encoding), inherits those of its
// superclass, and methods can be added, replaced and exchanged at run time.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "lang/Object.h"
#include "lang/Value.h"

namespace host::platform {

using Implementation = std::function<lang::Value(lang::Object& self)>;

struct Method {
    std::string name;
    Implementation implementation;
    std::string typeEncoding;
};

class ObjectClass {
public:
    explicit ObjectClass(std::string name, ObjectClass* superclass = nullptr)
        : name_(std::move(name)), superclass_(superclass) {}
    ObjectClass(const ObjectClass&) = delete;
    ObjectClass& operator=(const ObjectClass&) = delete;

    const std::string& name() const noexcept { return name_; }

    // The instance method of that name, the class's own or inherited; null when none.
    Method* instanceMethod(std::string_view selector) const;
    // Adds a method to this class; false (and nothing changes) when the class itself already has
    // one of that name. An inherited one does not count.
    bool addMethod(const std::string& selector, Implementation implementation, std::string typeEncoding);
    // Sets this class's own method of that name, adding it when absent.
    void replaceMethod(const std::string& selector, Implementation implementation, std::string typeEncoding);
    static void exchangeImplementations(Method& a, Method& b) noexcept;

private:
    std::string name_;
    ObjectClass* superclass_;
    std::map<std::string, std::unique_ptr<Method>, std::less<>> methods_;
};

}  // namespace host::platform
