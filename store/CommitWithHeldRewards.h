#pragma once
// Commits a store screen's batch with the rewards held in memory (a store that refused to keep them, see
// Data_GT) on its pending list, so that the first write the store accepts saves them too:
//
//   PrefBatch purchase(*services().prefs);
//   ... the purchase's writes ...
//   if (!commit_with_held_rewards(engine(), purchase)) ... nothing was changed, the rewards are still held

namespace pitstop {

class Engine;
class PrefBatch;

bool commit_with_held_rewards(Engine& engine, PrefBatch& batch);

}
