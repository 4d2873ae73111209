#include "common/LocalTime.h"

namespace quelvar {

std::tm LocalFields(std::chrono::system_clock::time_point moment) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
  std::tm fields{};
  // The reentrant forms: log lines and health rows are made on several threads.
#ifdef _WIN32
  localtime_s(&fields, &seconds);
#else
  localtime_r(&seconds, &fields);
#endif
  return fields;
}

}  // namespace quelvar
