#pragma once
// Marks each new instance in the log with "Constructor Called": at every load of a scene that holds one, on
// an inactive object too, and for every copy of a template that holds one.

#include <pitstop/engine/Component.h>

namespace pitstop {

class Registry;

class TesterCS : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    void on_construct() override;
};

}
