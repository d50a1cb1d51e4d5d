/*
 * Keeps one pointer per utility number into a rule list that the caller owns, and answers lookups
 * from it. RegisterDialogRules replaces the whole set; before it runs, DialogRulesOf returns one
 * shared default object for each number.
 */
#include "forms/dialog_rules.h"

#include <array>

#include "forms/utility_ids.h"

namespace {

// Registered rules by utility number; null where a utility has none.
std::array<const DialogRules*, kUtilityCount> gRules{};

}  // namespace

void RegisterDialogRules(std::span<const DialogRules> rules) {
  gRules.fill(nullptr);
  // Of two entries with the same utility number the later one wins; a number outside the table is
  // skipped.
  for (const DialogRules& rule : rules)
    if (rule.utility >= 0 && rule.utility < kUtilityCount) gRules[static_cast<size_t>(rule.utility)] = &rule;
}

const DialogRules& DialogRulesOf(int utility) {
  static const DialogRules none{};
  if (utility < 0 || utility >= kUtilityCount) return none;
  const DialogRules* rules = gRules[static_cast<size_t>(utility)];
  return rules != nullptr ? *rules : none;
}
