#pragma once
// What a Loader is told about the bytes it decodes: whether code in a movie may be imported (it
// never runs here: movies are read for their clips and sounds only, so the flag changes
// nothing), when images are decoded ("onLoad" or "onDemand"; both decode before "complete"),
// and text parameters that the content's LoaderInfo hands back.

#include <map>
#include <string>

#include "lang/Object.h"

namespace host::system {

class LoaderContext : public lang::Object {
public:
    LoaderContext() = default;

    bool allowCodeImport = false;
    std::string imageDecodingPolicy = "onDemand";
    std::map<std::string, std::string> parameters;
};

}  // namespace host::system
