#include "data/GlobalConstant.h"

#include "platform/Engine.h"

namespace pitstop {

GlobalConstant::Values& GlobalConstant::get(Engine& engine) { return engine.globals<Values>(); }

}
