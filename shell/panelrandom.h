#pragma once
// Shows one panel of `PanelList`, chosen uniformly when the component starts. The other panels stay as the
// scene has them; an empty list shows nothing.

#include <pitstop/engine/Component.h>
#include <pitstop/engine/Ref.h>
#include <pitstop/engine/Forward.h>

#include <vector>

namespace pitstop {

class panelrandom : public Component {
public:
    static void register_type(Registry& r); // its scene name, settings, state and operations

    std::vector<ObjectRef> PanelList;

    void on_start() override;
};

}
