#include "engine/filters/FragmentFilter.h"

#include "engine/display/QuadBatch.h"
#include "engine/errors/AbstractMethodError.h"

namespace engine::filters {

const std::string& FragmentFilter::mode() const {
    static const std::string sReplace = "replace";
    return sReplace;
}

lang::Ref<display::QuadBatch> FragmentFilter::compile(display::DisplayObject*) {
    throw errors::AbstractMethodError();
}

}  // namespace engine::filters
