#pragma once
// Marks each new instance in the log with "Constructor Called". The engine hands a component its log only
// once it joins the scene, so the line is written when the instance is created there.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Forward.h>

namespace pitstop {

class TesterCS : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    void on_create() override;
};

}
