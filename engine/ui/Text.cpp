/*
 * Registers the text component with its string as the one field.
 */
#include <pitstop/engine/ui/Text.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void Text::register_type(Registry& r)
{
    TypeBuilder<Text>(r, "Text").field("text", &Text::text);
}

}
