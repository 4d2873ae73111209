#include "support/TempDir.h"

#include <random>
#include <string>
#include <system_error>

namespace quelvar::testing {

TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / ("quelvar-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ignored;  // a leftover folder in /tmp is no reason to fail a test
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace quelvar::testing
