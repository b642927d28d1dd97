/*
 * Points the services at a batch while open, and puts the real store back once, on commit or
 * destruction.
 */
#include <pitstop/store/PrefTransaction.h>

#include <pitstop/services/Services.h>

namespace pitstop {

PrefTransaction::PrefTransaction(Services& services)
    : services_(services)
    , real_(services.prefs)
    , batch_(*services.prefs)
{
    services_.prefs = &batch_;
}

// Runs before batch_ is destroyed, so the services are not left pointing at it.
PrefTransaction::~PrefTransaction() { restore(); }

void PrefTransaction::restore()
{
    if (!open_)
        return;
    services_.prefs = real_;
    open_ = false;
}

bool PrefTransaction::commit()
{
    restore();
    return batch_.commit();
}

}
