#include "CommandRegistry.h"

namespace quelvar::app {

std::vector<Command>& Commands() {
  // Built on first use, so registrations from any unit's static initialiser
  // find it ready whatever the order of initialisation.
  static std::vector<Command> commands;
  return commands;
}

}  // namespace quelvar::app
