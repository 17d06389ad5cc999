#pragma once
// The error classes of the original runtime: a message, a numeric id and the stack trace
// captured where the error was made. Engine and game errors derive from these.
//
// Making an error only records the return addresses; they are turned into text when the stack
// is first read, so errors that are thrown and caught as part of normal control flow stay cheap.

#include <array>
#include <exception>
#include <string>
#include <vector>

namespace lang {

class Error : public std::exception {
public:
    explicit Error(std::string message = "", int id = 0);
    ~Error() override = default;

    const std::string& message() const noexcept { return message_; }
    int errorID() const noexcept { return id_; }
    // The runtime's class name of this error ("Error", "ArgumentError", ...).
    virtual const char* name() const noexcept { return "Error"; }
    // "Name: message" (just the name when the message is empty), as the runtime prints it.
    std::string toString() const;
    // toString() followed by one "\tat frame" line per captured frame.
    std::string getStackTrace() const;
    // toString() followed by one "\tat name" line per captured frame whose function has a name:
    // the trace for a player's eyes, to whom a bare address says nothing (the log takes the whole
    // getStackTrace()).
    std::string getNamedStackTrace() const;
    // One text per captured frame, innermost first (symbolised on the first call).
    const std::vector<std::string>& stackFrames() const;

    // The function a line of the platform's backtrace names ("binary(symbol+0x1f) [0x...]"),
    // demangled where it can be; empty when the line gives no name ("binary(+0x1f) [0x...]").
    static std::string frameName(const std::string& symbol);

    const char* what() const noexcept override { return message_.c_str(); }

private:
    static constexpr int kMaxFrames = 48;

    std::string message_;
    int id_;
    std::array<void*, kMaxFrames> addresses_{};
    int numAddresses_ = 0;
    mutable bool symbolised_ = false;
    mutable std::vector<std::string> frames_;
    mutable std::vector<std::string> frameNames_;  // per frame, empty where it has no name
};

#define KM2_LANG_ERROR_CLASS(Cls, Base)                                        \
    class Cls : public Base {                                                  \
    public:                                                                    \
        explicit Cls(std::string message = "", int id = 0)                     \
            : Base(std::move(message), id) {}                                  \
        const char* name() const noexcept override { return #Cls; }            \
    };

KM2_LANG_ERROR_CLASS(ArgumentError, Error)
KM2_LANG_ERROR_CLASS(RangeError, Error)
KM2_LANG_ERROR_CLASS(TypeError, Error)
KM2_LANG_ERROR_CLASS(IllegalOperationError, Error)
KM2_LANG_ERROR_CLASS(MemoryError, Error)
KM2_LANG_ERROR_CLASS(EOFError, Error)
KM2_LANG_ERROR_CLASS(IOError, Error)
KM2_LANG_ERROR_CLASS(ReferenceError, Error)

#undef KM2_LANG_ERROR_CLASS

// The runtime's null-reference error (a TypeError, id 1009).
constexpr int kNullReferenceErrorId = 1009;
extern const char* const kNullReferenceMessage;

}  // namespace lang
