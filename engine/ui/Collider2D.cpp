/*
 * Registers the collider by name alone, without fields or operations.
 */
#include <pitstop/engine/ui/Collider2D.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void Collider2D::register_type(Registry& r)
{
    TypeBuilder<Collider2D>(r, "Collider2D");
}

}
