#include <pitstop/shell/TesterCS.h>

namespace pitstop {

void TesterCS::on_create() { log_info("Constructor Called"); }

}
