#include <cstdio>

int main() {
  std::puts("quelvar " QUELVAR_VERSION);
  return 0;
}
