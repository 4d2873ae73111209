#pragma once

#include <string>
#include <string_view>

#include "health/StatusSnapshot.h"

namespace quelvar::health {

// The three forms of the status page, UTF-8. Every text that came from the
// database or a clock is escaped for its form.

// An HTML page that reloads itself every `refresh_seconds`.
std::string RenderHtml(const StatusSnapshot& snapshot, int refresh_seconds = 10);
std::string RenderJson(const StatusSnapshot& snapshot);
// The Prometheus text exposition format, version 0.0.4.
std::string RenderMetrics(const StatusSnapshot& snapshot);

// Text made safe inside HTML elements and quoted attribute values.
std::string EscapeHtml(std::u16string_view text);

}  // namespace quelvar::health
