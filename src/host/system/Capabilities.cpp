/*
 * Keeps the capability values in one static State that is made on first use and read and written
 * through Capabilities' static members. reset() replaces it with a fresh State, which also reads
 * the kernel release again for os.
 */
#include "host/system/Capabilities.h"

#include <sys/utsname.h>

#include <utility>

namespace host::system {

namespace {

std::string defaultOs() {
    struct utsname info {};
    // A release of "6.1.0" gives "Linux 6.1.0"; when uname fails or the release is empty, the
    // value is just "Linux".
    if (uname(&info) == 0 && info.release[0] != '\0') return std::string("Linux ") + info.release;
    return "Linux";
}

struct State {
    std::string version = Capabilities::kDefaultVersion;
    std::string playerType = Capabilities::kDefaultPlayerType;
    std::string os = defaultOs();
    double screenDPI = Capabilities::kDefaultScreenDPI;
};

State& state() {
    // A function-local static, so it is built on first use rather than during static
    // initialisation.
    static State s;
    return s;
}

}  // namespace

const std::string& Capabilities::version() { return state().version; }
const std::string& Capabilities::playerType() { return state().playerType; }
const std::string& Capabilities::os() { return state().os; }
double Capabilities::screenDPI() { return state().screenDPI; }

void Capabilities::setVersion(std::string value) { state().version = std::move(value); }
void Capabilities::setPlayerType(std::string value) { state().playerType = std::move(value); }
void Capabilities::setOs(std::string value) { state().os = std::move(value); }
void Capabilities::setScreenDPI(double value) { state().screenDPI = value; }

void Capabilities::reset() { state() = State{}; }

}  // namespace host::system
