/*
 * Resets each global of the host layer in turn. The sound mixer must be reset before the current
 * runtime is cleared, because its gains live on that runtime.
 */
#include "host/resetForTests.h"

#include "host/Runtime.h"
#include "host/desktop/NativeApplication.h"
#include "host/external/ExtensionContext.h"
#include "host/external/ScriptObject.h"
#include "host/display/Stage3D.h"
#include "host/filesystem/File.h"
#include "host/media/SoundMixer.h"
#include "host/platform/Platform.h"
#include "host/platform/StorageFile.h"
#include "host/platform/systemLog.h"
#include "host/system/Capabilities.h"
#include "host/text/Font.h"
#include "host/trace.h"
#include "host/ui/Mouse.h"
#include "host/ui/Multitouch.h"

namespace host {

void resetForTests() {
    setTraceSink({});
    // The mixer's master gains live on the current runtime: reset them before it goes.
    media::SoundMixer::resetForTests();
    Runtime::setCurrent(nullptr);
    display::Stage3D::setDefaultDeviceFactory({});
    desktop::NativeApplication::reset();
    external::ExtensionContext::unregisterAll();
    external::ScriptClasses::reset();
    filesystem::File::resetForTests();
    platform::Platform::reset();
    // An empty hook means writeAtomically renames without calling anything first.
    platform::StorageFile::beforeReplaceForTests = {};
    // An empty sink sends the system log back to standard error.
    platform::setSystemLogSink({});
    system::Capabilities::reset();
    text::Font::setFontDirectory("");
    ui::Mouse::reset();
    ui::Multitouch::reset();
}

}  // namespace host
