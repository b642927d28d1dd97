#include <pitstop/data/GlobalConstant.h>

#include <pitstop/engine/Engine.h>

namespace pitstop {

GlobalConstant::Values& GlobalConstant::get(Engine& engine) { return engine.globals<Values>(); }

}
