/*
 * Runs the loader's decoding on a later turn of the runtime. loadBytes unloads what came before,
 * takes a new number from generation_ and posts a task that holds a copy of the bytes. That task
 * hands the decoded content to finish or the error to fail. Each step compares its number with
 * generation_, so an unload, a newer loadBytes or an "init" listener that unloads stops older work
 * without a sound. unloadAndStop stops the content's clips and their sounds, then does the same
 * unload.
 */
#include "host/display/Loader.h"

#include <memory>
#include <vector>

#include "host/Runtime.h"
#include "host/display/ContentDecoder.h"
#include "host/display/MovieClip.h"
#include "host/events/Event.h"
#include "host/events/IOErrorEvent.h"
#include "host/trace.h"
#include "host/utils/ByteArray.h"
#include "lang/Error.h"

namespace host::display {

namespace {

// Walks the content depth first and stops the sounds of every MovieClip at any depth; a MovieClip
// is itself a container, so its children are visited as well.
void stopClipSounds(DisplayObject* object) {
    if (auto* clip = dynamic_cast<MovieClip*>(object)) clip->stopSounds();
    if (auto* container = dynamic_cast<DisplayObjectContainer*>(object)) {
        for (std::int32_t i = 0; i < container->numChildren(); ++i) stopClipSounds(container->getChildAt(i).get());
    }
}

}  // namespace

Loader::Loader() : info_(lang::make<LoaderInfo>()) {}

Loader::~Loader() = default;

void Loader::loadBytes(const utils::ByteArray& bytes, const lang::Ref<system::LoaderContext>& context) {
    Runtime* runtime = Runtime::current();
    if (!runtime) throw lang::IllegalOperationError("Loader.loadBytes needs a running runtime");
    unload();
    // unload has already raised generation_ once; this second increment gives the new request its
    // own number, which the posted task captures.
    const std::uint64_t generation = ++generation_;
    info_->parameters_ = context ? context->parameters : std::map<std::string, std::string>{};
    // The bytes are copied here at the call, so the task decodes them as they were even if the
    // ByteArray changes before it runs.
    auto copy = std::make_shared<std::vector<std::uint8_t>>(bytes.data(), bytes.data() + bytes.length());
    lang::Ref<Loader> self(this);
    runtime->post([self, copy, generation] {
        // A task whose request was unloaded or replaced before it ran does nothing.
        if (generation != self->generation_) return;
        lang::Ref<DisplayObject> content;
        try {
            content = ContentDecoder::decode(*copy);
        } catch (const lang::Error& e) {
            self->fail(generation, e.message(), e.errorID());
            return;
        } catch (const std::bad_alloc&) {
            self->fail(generation, "Error #1000: The system is out of memory.", 1000);
            return;
        }
        self->finish(generation, content);
    });
}

void Loader::finish(std::uint64_t generation, const lang::Ref<DisplayObject>& content) {
    if (generation != generation_) return;
    info_->content_ = content;
    addChild(content);
    lang::Ref<LoaderInfo> info = info_;
    info->dispatchNativeEvent(lang::make<events::Event>(events::Event::INIT));
    // An "init" listener may call unload or loadBytes, and both change generation_; "complete" is
    // then skipped for this content.
    if (generation != generation_) return;  // unloaded by an "init" listener
    info->dispatchNativeEvent(lang::make<events::Event>(events::Event::COMPLETE));
}

void Loader::fail(std::uint64_t generation, const std::string& text, std::int32_t id) {
    if (generation != generation_) return;
    // With no listener the failure is only traced; nothing is thrown to the caller.
    if (!info_->hasEventListener(events::IOErrorEvent::IO_ERROR)) {
        host::trace("Unhandled ioError: " + text);
        return;
    }
    info_->dispatchNativeEvent(
        lang::make<events::IOErrorEvent>(events::IOErrorEvent::IO_ERROR, false, false, text, id));
}

void Loader::unload() {
    ++generation_;
    if (info_->content_) {
        // The content is removed only while it is still this loader's child, since script may have
        // moved it to another parent.
        if (info_->content_->parent() == this) removeChild(info_->content_);
        info_->content_ = nullptr;
    }
}

// The gc flag is ignored.
void Loader::unloadAndStop(bool) {
    if (info_->content_) {
        if (auto* container = dynamic_cast<DisplayObjectContainer*>(info_->content_.get())) container->stopAllMovieClips();
        stopClipSounds(info_->content_.get());
    }
    unload();
}

}  // namespace host::display
