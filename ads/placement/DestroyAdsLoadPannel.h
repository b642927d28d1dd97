#pragma once
// Put on a loading-panel template: whenever the object that carries it is enabled, the object is removed
// 0.3 seconds of game clock later, so no loading panel outlives its flow for long.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class DestroyAdsLoadPannel : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    static constexpr double kLifetime = 0.3;

    void on_enable() override;
};

}
