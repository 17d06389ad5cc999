#pragma once
// A string that may be null, as the language's String type: null is distinct from "".
//
// The text is immutable and shared, so copies cost one reference-count increment. Two views of
// the content are offered:
//   value()  the text itself, "" for null (for code that treats null and "" alike);
//   str()    the text as the language prints it, "null" for null (concatenation, trace).
// Comparisons follow the language's ==: null equals only null, otherwise the texts compare.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace lang {

class Value;

class String {
public:
    String() noexcept = default;  // null
    String(std::nullptr_t) noexcept {}
    // A null pointer gives the null string.
    String(const char* s) : rep_(s ? new Rep{1, std::string(s)} : nullptr) {}
    String(std::string s) : rep_(new Rep{1, std::move(s)}) {}
    String(std::string_view s) : rep_(new Rep{1, std::string(s)}) {}
    String(const String& o) noexcept : rep_(o.rep_) { if (rep_) ++rep_->refs; }
    String(String&& o) noexcept : rep_(std::exchange(o.rep_, nullptr)) {}
    ~String() { release(rep_); }

    String& operator=(const String& o) noexcept { String(o).swap(*this); return *this; }
    String& operator=(String&& o) noexcept { String(std::move(o)).swap(*this); return *this; }
    void swap(String& o) noexcept { std::swap(rep_, o.rep_); }

    bool isNull() const noexcept { return rep_ == nullptr; }
    // The text; "" when null.
    const std::string& value() const noexcept { return rep_ ? rep_->text : emptyText(); }
    // The text as the language prints it: "null" when null.
    std::string str() const { return rep_ ? rep_->text : std::string("null"); }
    const char* c_str() const noexcept { return value().c_str(); }
    std::size_t length() const noexcept { return value().size(); }
    // True for null and for "".
    bool empty() const noexcept { return !rep_ || rep_->text.empty(); }

    friend bool operator==(const String& a, const String& b) noexcept {
        if (a.rep_ == b.rep_) return true;
        if (!a.rep_ || !b.rep_) return false;
        return a.rep_->text == b.rep_->text;
    }
    friend bool operator==(const String& a, std::string_view b) noexcept { return a.rep_ && a.rep_->text == b; }
    friend bool operator==(const String& a, const std::string& b) noexcept { return a.rep_ && a.rep_->text == b; }
    friend bool operator==(const String& a, const char* b) noexcept {
        if (!b) return a.rep_ == nullptr;
        return a.rep_ && a.rep_->text == b;
    }
    friend bool operator==(const String& a, std::nullptr_t) noexcept { return a.rep_ == nullptr; }
    // Orders null before every text, texts by bytes (for ordered containers).
    friend bool operator<(const String& a, const String& b) noexcept {
        if (!b.rep_) return false;
        if (!a.rep_) return true;
        return a.rep_->text < b.rep_->text;
    }

    friend std::ostream& operator<<(std::ostream& os, const String& s) { return os << s.str(); }

private:
    friend class Value;
    struct Rep {
        mutable std::int32_t refs;
        std::string text;
    };
    static void release(Rep* r) noexcept {
        if (r && --r->refs == 0) delete r;
    }
    static const std::string& emptyText() noexcept {
        static const std::string e;
        return e;
    }
    Rep* rep_ = nullptr;
};

}  // namespace lang

template <>
struct std::hash<lang::String> {
    std::size_t operator()(const lang::String& s) const noexcept {
        return s.isNull() ? 0x9e3779b97f4a7c15ull : std::hash<std::string>()(s.value());
    }
};
