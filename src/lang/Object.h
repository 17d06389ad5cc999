#pragma once
// Intrusive reference counting for engine and game objects.
//
// Every object the engine or the game shares derives from lang::Object and is held by Ref<T>.
// Parents own children through Refs; back links (a child's parent, an event's target) are plain
// pointers cleared when the link ends. Dereferencing a null Ref throws the null-reference error
// instead of crashing, so the frame guard can show it like any other error.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace lang {

[[noreturn]] void throwNullReference();
class PropertyTable;

class Object {
public:
    Object() = default;
    Object(const Object&) : refCount_(0) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    void retain() const noexcept { ++refCount_; }
    void release() const noexcept {
        if (--refCount_ == 0) delete this;
    }
    std::int32_t refCount() const noexcept { return refCount_; }

    // The numeric properties this object publishes by name (lang/Properties.h); null for none.
    virtual const PropertyTable* propertyTable() const { return nullptr; }

private:
    mutable std::int32_t refCount_ = 0;
};

template <class T>
class Ref {
public:
    using element_type = T;

    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    Ref(T* p) noexcept : p_(p) { if (p_) counted(p_)->retain(); }
    Ref(const Ref& o) noexcept : p_(o.p_) { if (p_) counted(p_)->retain(); }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) noexcept : p_(o.get()) { if (p_) counted(p_)->retain(); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(Ref<U>&& o) noexcept : p_(o.detach()) {}
    ~Ref() { if (p_) counted(p_)->release(); }

    Ref& operator=(const Ref& o) noexcept { Ref(o).swap(*this); return *this; }
    Ref& operator=(Ref&& o) noexcept { Ref(std::move(o)).swap(*this); return *this; }
    Ref& operator=(std::nullptr_t) noexcept { reset(); return *this; }
    Ref& operator=(T* p) noexcept { Ref(p).swap(*this); return *this; }

    T* get() const noexcept { return p_; }
    T* operator->() const { if (!p_) throwNullReference(); return p_; }
    T& operator*() const { if (!p_) throwNullReference(); return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    void reset() noexcept { if (p_) { T* p = std::exchange(p_, nullptr); counted(p)->release(); } }
    void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
    // Gives up ownership without releasing; the caller takes over one reference.
    T* detach() noexcept { return std::exchange(p_, nullptr); }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.p_ == b.p_; }
    friend bool operator==(const Ref& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }
    friend bool operator==(const Ref& a, const T* b) noexcept { return a.p_ == b; }

private:
    // The count is reached through Object, so that a member of T named retain or release (a
    // pool's release, a heap block's release) is never taken for it.
    static const Object* counted(const T* p) noexcept { return p; }

    T* p_ = nullptr;
};

// Holds an object for the rest of a scope in which it may lose its last owner (a listener or a list
// removal dropping the Ref that kept it). An object that no Ref owns (one on the stack) is left alone.
class KeepAlive {
public:
    explicit KeepAlive(const Object* object) noexcept
        : object_(object && object->refCount() > 0 ? object : nullptr) {
        if (object_) object_->retain();
    }
    ~KeepAlive() {
        if (object_) object_->release();
    }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    const Object* object_;
};

template <class T, class... Args>
Ref<T> make(Args&&... args) {
    return Ref<T>(new T(std::forward<Args>(args)...));
}

// Casts like the original language's "as": null when the object is not a T.
template <class T, class U>
Ref<T> as(const Ref<U>& r) noexcept {
    return Ref<T>(dynamic_cast<T*>(r.get()));
}
template <class T, class U>
T* as(U* p) noexcept {
    return dynamic_cast<T*>(p);
}

}  // namespace lang

template <class T>
struct std::hash<lang::Ref<T>> {
    std::size_t operator()(const lang::Ref<T>& r) const noexcept { return std::hash<T*>()(r.get()); }
};
