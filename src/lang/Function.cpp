/*
 * Holds Function's out-of-line parts: the identity hash, and call, which keeps the implementation
 * alive across the call and fits the arguments to the declared count.
 */
#include "lang/Function.h"

#include <functional>
#include <string_view>

namespace lang {

namespace function_detail {

std::size_t Impl::identityHash() const noexcept {
    // This matches sameIdentity: a Unique implementation hashes its own address, and others mix
    // the object pointer with the key bytes, so two binds of one method on one object hash alike.
    if (kind_ == Kind::Unique) return std::hash<const void*>()(this);
    std::size_t h = std::hash<const void*>()(object_);
    h ^= std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(key_), sizeof key_)) +
         0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

}  // namespace function_detail

Value Function::call(std::span<const Value> args) const {
    if (!impl_) throwNullReference();
    // Keep the callable alive even if the call drops the last other reference to it.
    function_detail::Impl* impl = impl_;
    impl->retain();
    struct Release {
        function_detail::Impl* p;
        ~Release() { p->release(); }
    } guard{impl};

    const auto arity = static_cast<std::size_t>(impl->arity());
    // Extra arguments are dropped unless the implementation takes rest parameters, which then sees
    // them all.
    if (args.size() >= arity) return impl->invoke(args.data(), impl->takesRest() ? args.size() : arity);

    constexpr std::size_t kInline = 8;
    // Up to eight parameters are padded on the stack; for example, arity 3 with one argument
    // leaves slots 1 and 2 as null Values.
    if (arity <= kInline) {
        Value padded[kInline];
        for (std::size_t i = 0; i < args.size(); ++i) padded[i] = args[i];
        return impl->invoke(padded, arity);
    }
    std::vector<Value> padded(arity);
    for (std::size_t i = 0; i < args.size(); ++i) padded[i] = args[i];
    return impl->invoke(padded.data(), arity);
}

}  // namespace lang
