#pragma once
// Makes a run of preference writes atomic without changing the code that makes them: while the transaction
// is open, the services' preference store is a PrefBatch over the real one, so GameData's accessors (with
// their own keys and encodings) write into the batch; `commit` puts the real store back and applies the batch
// in one write.
//
//   PrefTransaction purchase(services());
//   data->SetCoins(balance - cost);
//   data->SetPurchasedItemList(owned);
//   if (!purchase.commit()) ... neither value changed
//
// Main thread only, and only around plain synchronous calls: nothing else may run while it is open. A
// transaction that is destroyed without `commit` drops its writes.

#include <pitstop/store/PrefBatch.h>

namespace pitstop {

struct Services;

class PrefTransaction {
public:
    explicit PrefTransaction(Services& services);
    ~PrefTransaction();
    PrefTransaction(const PrefTransaction&) = delete;
    PrefTransaction& operator=(const PrefTransaction&) = delete;

    // Restores the real store and applies the collected writes in one batch; true when they are durable.
    bool commit();

private:
    void restore();

    Services& services_;
    PrefStore* real_;
    PrefBatch batch_;
    bool open_ = true;
};

}
