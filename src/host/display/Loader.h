#pragma once
// Decodes images (PNG, JPEG) and movie files from bytes into display content, as the runtime's
// loader does: loadBytes copies the bytes at the call and decodes them on a later turn of the
// runtime, then adds the content as the loader's only child and sends "init" and "complete" on
// contentLoaderInfo. Bytes that are not such a file, or a damaged one, send "ioError" there
// instead (traced when nobody listens); they never crash. A new loadBytes or an unload before
// the decoding ran cancels it.
//
// unloadAndStop also stops the timelines and the sounds of movie content.

#include <cstdint>

#include "host/display/DisplayObjectContainer.h"
#include "host/display/LoaderInfo.h"
#include "host/system/LoaderContext.h"

namespace host::utils {
class ByteArray;
}

namespace host::display {

class Loader : public DisplayObjectContainer {
public:
    Loader();
    ~Loader() override;

    const lang::Ref<LoaderInfo>& contentLoaderInfo() const noexcept { return info_; }
    const lang::Ref<DisplayObject>& content() const noexcept { return info_->content_; }

    // Copies all the array's bytes (its position does not matter). Needs a current runtime
    // (IllegalOperationError otherwise).
    void loadBytes(const utils::ByteArray& bytes, const lang::Ref<system::LoaderContext>& context = nullptr);
    // Removes the content; a pending decoding is cancelled.
    void unload();
    // unload, after stopping every movie clip of the content and the sounds they started.
    void unloadAndStop(bool gc = true);

private:
    void finish(std::uint64_t generation, const lang::Ref<DisplayObject>& content);
    void fail(std::uint64_t generation, const std::string& text, std::int32_t id);

    lang::Ref<LoaderInfo> info_;
    std::uint64_t generation_ = 0;
};

}  // namespace host::display
