#pragma once

#include <string>
#include <vector>

namespace quelvar::app {

// Files of template records, one record per line, UTF-8: what `templates
// export` writes and `templates import` reads. The name "-" stands for the
// standard output or input.

// Writes the records, each followed by a line feed. A named file is replaced
// only once everything is written, so a failed export leaves an earlier file
// whole. Throws std::runtime_error naming the file.
void WriteTemplateFile(const std::string& name, const std::vector<std::u16string>& records);

// Reads the records: CR LF or LF line ends, a leading byte-order mark and
// blank lines are accepted. Throws std::runtime_error naming the file and the
// line when the file cannot be read or a line is not a sound template record,
// before anything is sent.
std::vector<std::u16string> ReadTemplateFile(const std::string& name);

}  // namespace quelvar::app
