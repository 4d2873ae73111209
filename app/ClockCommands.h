#pragma once

#include <string>
#include <vector>

#include "ClockSession.h"

namespace quelvar::app {

// What the command line of `quelvar clock ...` gave.
struct ClockOptions {
  ClockAddress address;
  bool json = false;
  // set-employer
  std::string name;
  std::string place;
  std::string type;
  std::string document;
  std::string cei;
  // templates
  std::vector<std::string> cpfs;
  bool all = false;
  std::string file;
};

// Each returns the exit status of its command (kExitOk and the others of
// ClockSession.h); what the clock holds goes to stdout, failures to stderr.
int RunInfo(ClockSession& session, const ClockOptions& options);
int RunConfig(ClockSession& session, const ClockOptions& options);
int RunEmployer(ClockSession& session, const ClockOptions& options);
int RunEmployees(ClockSession& session, const ClockOptions& options);
int RunSetEmployer(ClockSession& session, const ClockOptions& options);
int RunTemplatesList(ClockSession& session, const ClockOptions& options);
int RunTemplatesExport(ClockSession& session, const ClockOptions& options);
int RunTemplatesDelete(ClockSession& session, const ClockOptions& options);
int RunTemplatesImport(ClockSession& session, const ClockOptions& options);

}  // namespace quelvar::app
