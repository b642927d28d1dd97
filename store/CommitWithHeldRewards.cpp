/*
 * Puts the held rewards into the batch before committing, and reports them saved only once the
 * commit has succeeded.
 */
#include <pitstop/store/CommitWithHeldRewards.h>

#include <pitstop/data/Data_GT.h>
#include <pitstop/store/PrefBatch.h>

namespace pitstop {

bool commit_with_held_rewards(Engine& engine, PrefBatch& batch)
{
    const bool held = Data_GT::AddHeldRewards(engine, batch);
    if (!batch.commit())
        return false;
    if (held)
        Data_GT::HeldRewardsSaved(engine);
    return true;
}

}
