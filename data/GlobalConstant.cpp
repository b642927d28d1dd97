/*
 * Gives shared access to one set of flags per engine and publishes them as read-only class-wide
 * fields.
 */
#include <pitstop/data/GlobalConstant.h>

#include <pitstop/engine/Engine.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

// The result is a reference into the engine's storage, so a change made through it is seen by the
// next reader.
GlobalConstant::Values& GlobalConstant::get(Engine& engine) { return engine.globals<Values>(); }

void GlobalConstant::register_type(Registry& r)
{
    // Looks the flags up at each read instead of capturing them at registration.
    auto flags = [](Engine& e) -> GlobalConstant::Values& { return GlobalConstant::get(e); };
    TypeBuilder<GlobalConstant>(r, "GlobalConstant")
        .static_field("watchVideo", [flags](Engine& e) { return Json(flags(e).watchVideo); })
        .static_field("isGunStor", [flags](Engine& e) { return Json(flags(e).isGunStor); })
        .static_field("isPause", [flags](Engine& e) { return Json(flags(e).isPause); })
        .static_field("isbuyItem", [flags](Engine& e) { return Json(flags(e).isbuyItem); })
        .static_field("ammoCount", [flags](Engine& e) { return Json(flags(e).ammoCount); });
}

}
