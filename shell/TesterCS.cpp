/*
 * Logs a fixed line from on_construct and has nothing to configure or call.
 */
#include <pitstop/shell/TesterCS.h>
#include <pitstop/engine/Registry.h>

namespace pitstop {

void TesterCS::on_construct() { log_info("Constructor Called"); }

void TesterCS::register_type(Registry& r)
{
    TypeBuilder<TesterCS>(r, "TesterCS");
}

}
