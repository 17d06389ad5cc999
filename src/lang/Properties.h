#pragma once
// Numeric properties by name.
//
// The original language reached any property by its name; tweens, the juggler's property lists and the
// timeline code still do ("x", "alpha", "rotation", or a static property of a class). Each class that can
// be animated this way publishes a PropertyTable of named accessors; a table may extend its base class's
// table. A target with a null object reaches a class's static properties through the same table.
//
//   const lang::PropertyTable& Quad::propertyTable() const {
//       static const lang::PropertyTable table(&DisplayObject::classProperties(), {
//           lang::property<&Quad::color, &Quad::setColor>("color"),
//       });
//       return table;
//   }
//
// Lookups happen when a tween is set up; an animation step then costs one indirect call per property.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lang/Error.h"
#include "lang/Object.h"

namespace lang {

struct PropertyAccessor {
    std::string_view name;
    double (*get)(Object* target) = nullptr;         // never null in a table
    void (*set)(Object* target, double value) = nullptr;  // null for a read-only property
};

class PropertyTable {
public:
    PropertyTable(const PropertyTable* base, std::initializer_list<PropertyAccessor> entries)
        : base_(base), entries_(entries) {}

    // The accessor of that name in this table or a base table; null when there is none.
    const PropertyAccessor* find(std::string_view name) const {
        for (const PropertyTable* t = this; t; t = t->base_)
            for (const auto& e : t->entries_)
                if (e.name == name) return &e;
        return nullptr;
    }
    bool has(std::string_view name) const { return find(name) != nullptr; }

    // Like find, but a missing name is the runtime's argument error "Invalid property: " + name.
    const PropertyAccessor& require(std::string_view name) const {
        if (const PropertyAccessor* a = find(name)) return *a;
        throw ArgumentError("Invalid property: " + std::string(name));
    }

private:
    const PropertyTable* base_;
    std::vector<PropertyAccessor> entries_;
};

namespace detail {
template <class M>
struct MemberOf;
template <class C, class R>
struct MemberOf<R (C::*)() const> { using type = C; };
template <class C, class R>
struct MemberOf<R (C::*)() const noexcept> { using type = C; };
}  // namespace detail

// An accessor pair from a getter and an optional setter of class C. The target must be a C (the table
// is only ever consulted for objects of the class that published it).
template <auto Getter, auto Setter = nullptr>
PropertyAccessor property(std::string_view name) {
    using C = typename detail::MemberOf<decltype(Getter)>::type;
    PropertyAccessor a;
    a.name = name;
    a.get = [](Object* o) -> double { return static_cast<double>((static_cast<C*>(o)->*Getter)()); };
    if constexpr (!std::is_same_v<decltype(Setter), std::nullptr_t>) {
        a.set = [](Object* o, double v) { (static_cast<C*>(o)->*Setter)(v); };
    }
    return a;
}

// An accessor pair for a static property: the target is ignored (and may be null).
template <auto Getter, auto Setter = nullptr>
PropertyAccessor staticProperty(std::string_view name) {
    PropertyAccessor a;
    a.name = name;
    a.get = [](Object*) -> double { return static_cast<double>(Getter()); };
    if constexpr (!std::is_same_v<decltype(Setter), std::nullptr_t>) {
        a.set = [](Object*, double v) { Setter(v); };
    }
    return a;
}

}  // namespace lang
