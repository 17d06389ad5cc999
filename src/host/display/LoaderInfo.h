#pragma once
// What a Loader reports about the content it decodes: the content once decoded, the parameters
// of the loader context, and the events "complete" (after "init") or "ioError" (an IOErrorEvent
// whose text says what was wrong with the bytes).

#include <map>
#include <string>

#include "host/display/DisplayObject.h"
#include "host/events/EventDispatcher.h"

namespace host::display {

class Loader;

class LoaderInfo : public events::EventDispatcher {
public:
    LoaderInfo() = default;

    // Null until "complete" and after unload.
    const lang::Ref<DisplayObject>& content() const noexcept { return content_; }
    const std::map<std::string, std::string>& parameters() const noexcept { return parameters_; }

private:
    friend class Loader;
    lang::Ref<DisplayObject> content_;
    std::map<std::string, std::string> parameters_;
};

}  // namespace host::display
