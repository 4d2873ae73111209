#pragma once

#include <string_view>

#include "ui/Application.h"

namespace quelvar::host {

// The application object of a worker thread that serves clocks. A worker has
// no windows of its own: message processing is the main thread's, which
// keeps doing it while workers run, and a message box has no operator here,
// so its text goes to the log. Belongs to its worker thread.
class AplicacaoTrabalhador : public ui::Application {
 public:
  // REQUIRES: `relogio` outlives this object and may be used from any thread.
  explicit AplicacaoTrabalhador(ui::Clock& relogio) : relogio_(relogio) {}

  ui::Clock& Time() override { return relogio_; }
  void ProcessMessages() override {}
  bool MessageBox(std::u16string_view) override { return false; }

 private:
  ui::Clock& relogio_;
};

}  // namespace quelvar::host
