#pragma once
// What a Loader reports about the content it decodes: the content once decoded, the parameters
// of the loader context, the byte count, and the events "complete" (after "init") or "ioError"
// (an IOErrorEvent whose text says what was wrong with the bytes).

#include <cstdint>
#include <map>
#include <string>

#include "host/display/DisplayObject.h"
#include "host/events/EventDispatcher.h"

namespace host::display {

class Loader;

class LoaderInfo : public events::EventDispatcher {
public:
    explicit LoaderInfo(Loader* loader) : loader_(loader) {}

    // Null until "complete" and after unload.
    const lang::Ref<DisplayObject>& content() const noexcept { return content_; }
    Loader* loader() const noexcept { return loader_; }
    const std::map<std::string, std::string>& parameters() const noexcept { return parameters_; }
    std::uint32_t bytesLoaded() const noexcept { return bytesLoaded_; }
    std::uint32_t bytesTotal() const noexcept { return bytesTotal_; }

private:
    friend class Loader;
    Loader* loader_;
    lang::Ref<DisplayObject> content_;
    std::map<std::string, std::string> parameters_;
    std::uint32_t bytesLoaded_ = 0;
    std::uint32_t bytesTotal_ = 0;
};

}  // namespace host::display
