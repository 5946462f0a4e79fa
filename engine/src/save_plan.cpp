/*
 * Chooses which slots a save writes as rows, and renumbers the log to match. Live records come
 * first in default order, followed by dead slots the log names. A direct plan leaves slots empty
 * and copies the log unchanged.
 */
#include "packet_io.h"

#include <cstring>

#include "packet_format.h"

namespace engine {

SavePlan PlanSave(const Dataset& data) {
  SavePlan plan;
  plan.live = data.live_count();
  const uint32_t slots = data.slot_count();
  const auto& log = data.log();

  // Dead slots the log names become image rows, in slot order.
  std::vector<uint8_t> named;
  uint32_t named_dead = 0;
  if (!log.empty()) {
    named.assign(slots, 0);
    for (const LogEntry& e : log) {
      for (uint32_t s : {e.record, e.image}) {
        // The flag keeps a dead slot named by several entries from being counted twice.
        if (s != kNoSlot && !data.IsLive(s) && !named[s]) {
          named[s] = 1;
          ++named_dead;
        }
      }
    }
  }
  plan.rows = plan.live + named_dead;
  plan.direct = data.default_is_identity() && plan.rows == slots;
  if (plan.direct) {
    plan.log = log;
    return plan;
  }
  plan.slots.resize(plan.rows);
  // Inverse of plan.slots: slots {2, 0, 3} give row_of[2] = 0, row_of[0] = 1 and row_of[3] = 2.
  std::vector<uint32_t> row_of(log.empty() ? 0 : slots, format::kNoRow);
  for (uint32_t p = 0; p < plan.live; ++p) plan.slots[p] = data.DefaultAt(p);
  uint32_t row = plan.live;
  // With an empty log row already equals plan.rows, so the empty named is not read.
  for (uint32_t s = 0; s < slots && row < plan.rows; ++s) {
    if (named[s]) plan.slots[row++] = s;
  }
  if (!log.empty()) {
    for (uint32_t r = 0; r < plan.rows; ++r) row_of[plan.slots[r]] = r;
    plan.log.reserve(log.size());
    for (const LogEntry& e : log) {
      plan.log.push_back(LogEntry{e.kind, e.record == kNoSlot ? format::kNoRow : row_of[e.record],
                                  e.image == kNoSlot ? format::kNoRow : row_of[e.image]});
    }
  }
  return plan;
}

}  // namespace engine
