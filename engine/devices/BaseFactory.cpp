#include "engine/devices/BaseFactory.h"

namespace korvex {

Module* BaseFactory::createByLabel(Context*, const std::string&) { return nullptr; }

}  // namespace korvex
