#pragma once
// Picks the runtime back end: the one place above the back ends that knows them.

#include <memory>
#include <string>
#include <vector>

#include "host/Runtime.h"

namespace host {

// An SDL window (sdl::SdlRuntime) unless options.headless is set or no window can be opened,
// else the headless runtime (headless::HeadlessRuntime::create); either comes with its GPU
// device set up. What differs from what was asked for (no window, no GPU) is added to `notices`,
// one line each. The runtime is not made current.
std::unique_ptr<Runtime> openRuntime(const Runtime::Options& options, std::vector<std::string>& notices);

}  // namespace host
