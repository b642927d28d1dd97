/*
 * Registers the slider with its value as the one field.
 */
#include <pitstop/engine/ui/Slider.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void Slider::register_type(Registry& r)
{
    TypeBuilder<Slider>(r, "Slider").field("value", &Slider::value);
}

}
