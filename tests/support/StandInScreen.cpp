/*
 * Registers in a storyboard a maker that, for the given identifier, builds a StandInScreen
 * carrying that identifier.
 */
#include "support/StandInScreen.h"

#include "kit/ui/Storyboard.h"

namespace testsupport {

void registerStandIn(kit::Storyboard& storyboard, const std::string& identifier) {
  storyboard.registerController(identifier,
                                [identifier](kit::Storyboard&) { return std::make_shared<StandInScreen>(identifier); });
}

}  // namespace testsupport
