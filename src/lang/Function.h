#pragma once
// A callable with a declared parameter count and an identity: event listeners, callbacks, tween
// callbacks and `execute`.
//
// Identity, so that what was added can be removed again:
//   - a lambda or functor gets a fresh identity each time it is wrapped; copies of the Function
//     keep it. Keep the Function you registered (that is the token) to remove it later;
//   - Function::bind(obj, &Class::method) is identified by (object, method): two binds of the same
//     method on the same object are equal. The Function does not own the object;
//   - a free function or static member is identified by its address.
// length() is the declared parameter count. call() pads missing arguments with null Values and
// drops extra ones, so a listener may take fewer parameters than its caller passes. Parameters
// may be Value, double, float, int32_t, uint32_t, bool, std::string (null arrives as ""),
// lang::String (null stays null), Ref<T> or T* of an Object subclass (null when the argument is
// not a T), or const references to these; the return type void or anything a Value holds.
// Calling a null Function throws the null-reference error.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "lang/Error.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Value.h"

namespace lang {

namespace function_detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

// Converts one argument to the declared parameter type P.
template <class P>
decltype(auto) fromValue(const Value& v) {
    using D = std::remove_cvref_t<P>;
    static_assert(!std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>,
                  "callable parameters must be values or const references");
    if constexpr (std::is_same_v<D, Value>) {
        return static_cast<const Value&>(v);
    } else if constexpr (std::is_same_v<D, bool>) {
        return v.toBoolean();
    } else if constexpr (std::is_same_v<D, double>) {
        return v.toNumber();
    } else if constexpr (std::is_same_v<D, float>) {
        return static_cast<float>(v.toNumber());
    } else if constexpr (std::is_same_v<D, std::int32_t>) {
        return v.toInt32();
    } else if constexpr (std::is_same_v<D, std::uint32_t>) {
        return v.toUint32();
    } else if constexpr (std::is_same_v<D, std::string>) {
        return v.isNull() ? std::string() : v.toString();
    } else if constexpr (std::is_same_v<D, String>) {
        return v.toStringValue();
    } else if constexpr (IsRef<D>::value) {
        return v.template as<typename D::element_type>();
    } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
        // The argument Value keeps the object alive for the duration of the call.
        return static_cast<D>(dynamic_cast<std::remove_cv_t<std::remove_pointer_t<D>>*>(v.object()));
    } else {
        static_assert(sizeof(D) == 0, "unsupported callable parameter type");
    }
}

template <class R>
Value toValue(R&& r) {
    return Value(std::forward<R>(r));
}

// Signature of a call operator or member function.
template <class M>
struct MemberSig;
#define KM2_MEMBER_SIG(QUAL)                                                   \
    template <class C, class R, class... A>                                    \
    struct MemberSig<R (C::*)(A...) QUAL> {                                    \
        using Class = C;                                                       \
        using Result = R;                                                      \
        using Args = std::tuple<A...>;                                         \
        static constexpr int arity = sizeof...(A);                             \
    };
KM2_MEMBER_SIG()
KM2_MEMBER_SIG(const)
KM2_MEMBER_SIG(noexcept)
KM2_MEMBER_SIG(const noexcept)
KM2_MEMBER_SIG(&)
KM2_MEMBER_SIG(const&)
#undef KM2_MEMBER_SIG

class Impl {
public:
    enum class Kind : std::uint8_t { Unique, Free, Member };
    Impl(int arity, Kind kind) noexcept : arity_(arity), kind_(kind) {}
    virtual ~Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // `args` holds at least arity() entries (exactly `count`, which is >= arity()).
    virtual Value invoke(const Value* args, std::size_t count) const = 0;

    int arity() const noexcept { return arity_; }
    bool takesRest() const noexcept { return rest_; }
    bool sameIdentity(const Impl& o) const noexcept {
        if (this == &o) return true;
        if (kind_ == Kind::Unique || kind_ != o.kind_) return false;
        return object_ == o.object_ && std::memcmp(key_, o.key_, sizeof key_) == 0;
    }
    std::size_t identityHash() const noexcept;

    void retain() const noexcept { ++refs_; }
    void release() const noexcept {
        if (--refs_ == 0) delete this;
    }

protected:
    template <class K>
    void setKey(const void* object, const K& key) noexcept {
        static_assert(sizeof(K) <= sizeof(key_));
        object_ = object;
        std::memcpy(key_, &key, sizeof(K));
    }
    bool rest_ = false;

private:
    mutable std::int32_t refs_ = 0;
    int arity_;
    Kind kind_;
    const void* object_ = nullptr;
    unsigned char key_[2 * sizeof(void*)] = {};
};

template <class F, class Sig, class Seq>
class CallableImpl;
template <class F, class R, class... A, std::size_t... I>
class CallableImpl<F, R(A...), std::index_sequence<I...>> final : public Impl {
public:
    template <class G>
    explicit CallableImpl(G&& f, Kind kind) : Impl(sizeof...(A), kind), f_(std::forward<G>(f)) {}
    template <class K>
    void identify(const void* object, const K& key) noexcept { setKey(object, key); }
    Value invoke([[maybe_unused]] const Value* args, std::size_t) const override {
        if constexpr (std::is_void_v<R>) {
            std::invoke(f_, fromValue<A>(args[I])...);
            return Value();
        } else {
            return toValue(std::invoke(f_, fromValue<A>(args[I])...));
        }
    }

private:
    mutable F f_;
};

template <class F>
class RestImpl final : public Impl {
public:
    template <class G>
    RestImpl(int declared, G&& f) : Impl(declared, Kind::Unique), f_(std::forward<G>(f)) { rest_ = true; }
    Value invoke(const Value* args, std::size_t count) const override {
        std::span<const Value> s(args, count);
        if constexpr (std::is_void_v<std::invoke_result_t<F&, std::span<const Value>>>) {
            f_(s);
            return Value();
        } else {
            return Value(f_(s));
        }
    }

private:
    mutable F f_;
};

template <class M, class Tuple>
struct MemberCall;
template <class M, class... A>
struct MemberCall<M, std::tuple<A...>> {
    using Class = typename MemberSig<M>::Class;
    using R = typename MemberSig<M>::Result;
    Class* obj;
    M method;
    R operator()(A... a) const {
        if (!obj) throwNullReference();
        return (obj->*method)(std::forward<A>(a)...);
    }
};

}  // namespace function_detail

class Function {
public:
    Function() noexcept = default;
    Function(std::nullptr_t) noexcept {}

    // A lambda or functor; its call operator must not be a template.
    template <class F>
        requires(std::is_class_v<std::remove_cvref_t<F>> && !std::is_same_v<std::remove_cvref_t<F>, Function> &&
                 requires { &std::remove_cvref_t<F>::operator(); })
    Function(F&& f) {
        using D = std::remove_cvref_t<F>;
        using Sig = function_detail::MemberSig<decltype(&D::operator())>;
        adopt(makeImpl<D, typename Sig::Result>(std::forward<F>(f), std::type_identity<typename Sig::Args>{},
                                                function_detail::Impl::Kind::Unique));
    }

    // A free function or static member, identified by its address.
    template <class R, class... A>
    Function(R (*fp)(A...)) {
        if (!fp) return;
        auto* impl = makeImpl<R (*)(A...), R>(fp, std::type_identity<std::tuple<A...>>{}, function_detail::Impl::Kind::Free);
        impl->identify(nullptr, fp);
        adopt(impl);
    }
    template <class R, class... A>
    Function(R (*fp)(A...) noexcept) : Function(static_cast<R (*)(A...)>(fp)) {}

    // A method bound to its object, identified by (object, method). The object is not owned:
    // remove the Function before the object goes.
    template <class O, class M, std::enable_if_t<std::is_member_function_pointer_v<M>, int> = 0>
    static Function bind(O* obj, M method) {
        using Sig = function_detail::MemberSig<M>;
        using C = typename Sig::Class;
        static_assert(std::is_base_of_v<C, std::remove_cv_t<O>> || std::is_same_v<C, std::remove_cv_t<O>>,
                      "the method must belong to the object's class");
        using Call = function_detail::MemberCall<M, typename Sig::Args>;
        C* target = const_cast<C*>(static_cast<const C*>(obj));
        Function f;
        auto* impl = f.makeImpl<Call, typename Sig::Result>(Call{target, method}, std::type_identity<typename Sig::Args>{},
                                                             function_detail::Impl::Kind::Member);
        impl->identify(static_cast<const void*>(target), method);
        f.adopt(impl);
        return f;
    }
    template <class O, class M, std::enable_if_t<std::is_member_function_pointer_v<M>, int> = 0>
    static Function bind(const Ref<O>& obj, M method) {
        return bind(obj.get(), method);
    }

    // A callable that receives every argument given (at least `declared`, padded with nulls):
    // the language's rest parameters. Its declared count is `declared`; it has a fresh identity.
    template <class F>
    static Function variadic(int declared, F&& f) {
        Function fn;
        fn.adopt(new function_detail::RestImpl<std::remove_cvref_t<F>>(declared, std::forward<F>(f)));
        return fn;
    }

    Function(const Function& o) noexcept : impl_(o.impl_) { if (impl_) impl_->retain(); }
    Function(Function&& o) noexcept : impl_(std::exchange(o.impl_, nullptr)) {}
    Function& operator=(const Function& o) noexcept { Function(o).swap(*this); return *this; }
    Function& operator=(Function&& o) noexcept { Function(std::move(o)).swap(*this); return *this; }
    Function& operator=(std::nullptr_t) noexcept { Function().swap(*this); return *this; }
    ~Function() { if (impl_) impl_->release(); }
    void swap(Function& o) noexcept { std::swap(impl_, o.impl_); }

    bool isNull() const noexcept { return impl_ == nullptr; }
    explicit operator bool() const noexcept { return impl_ != nullptr; }
    // The declared parameter count (0 for null).
    int length() const noexcept { return impl_ ? impl_->arity() : 0; }

    // Calls with the arguments fitted to length(): missing ones are null, extra ones dropped.
    Value call(std::span<const Value> args) const;
    template <class... Args>
    Value operator()(Args&&... args) const {
        if constexpr (sizeof...(Args) == 0) {
            return call(std::span<const Value>());
        } else {
            const Value values[] = {Value(std::forward<Args>(args))...};
            return call(std::span<const Value>(values, sizeof...(Args)));
        }
    }

    friend bool operator==(const Function& a, const Function& b) noexcept {
        if (a.impl_ == b.impl_) return true;
        if (!a.impl_ || !b.impl_) return false;
        return a.impl_->sameIdentity(*b.impl_);
    }
    friend bool operator==(const Function& a, std::nullptr_t) noexcept { return a.impl_ == nullptr; }
    std::size_t hash() const noexcept { return impl_ ? impl_->identityHash() : 0; }

private:
    template <class F, class R, class G, class... A>
    static auto* makeImpl(G&& f, std::type_identity<std::tuple<A...>>, function_detail::Impl::Kind kind) {
        return new function_detail::CallableImpl<F, R(A...), std::index_sequence_for<A...>>(std::forward<G>(f),
                                                                                             kind);
    }
    void adopt(function_detail::Impl* impl) noexcept {
        impl->retain();
        impl_ = impl;
    }

    function_detail::Impl* impl_ = nullptr;
};

}  // namespace lang

template <>
struct std::hash<lang::Function> {
    std::size_t operator()(const lang::Function& f) const noexcept { return f.hash(); }
};
