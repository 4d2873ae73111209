#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "health/StatusBoard.h"
#include "health/StatusServer.h"

namespace quelvar::host {

// The status page of a running instance, as SISTEMA.INI asks for it
// (`portastatus`, `enderecostatus`): the board the pass publishes to and the
// server that reads it. Read once at start-up.
//
// Thread contract: created and destroyed on the main window's thread; the
// board is shared with the server's threads (see StatusBoard).
class PaginaSituacao {
 public:
  explicit PaginaSituacao(const std::filesystem::path& pasta);

  // Starts the server when a port is set, with the clocks' health as last
  // kept as its first snapshot. Returns the lines for the activity log
  // (where the page is, or why it did not start); none when the page is off.
  std::vector<std::u16string> Inicia();

  health::StatusBoard& Board() { return board_; }
  bool Ativa() const { return server_ != nullptr; }

 private:
  std::filesystem::path pasta_;
  health::StatusBoard board_;
  std::unique_ptr<health::StatusServer> server_;
};

}  // namespace quelvar::host
