#pragma once
// Replacing a file so that a crash, a full disk or a kill at any moment leaves either the old
// content or the new one, never a mix, and never a stray temporary after a success.
#include <string>
#include <string_view>

namespace velorim {

// Writes `bytes` to a temporary created exclusively beside the file `path` finally names
// (through symbolic links, which stay links), flushes it to the disk, and renames it over the
// target; the folder is flushed too. An existing target keeps its permissions. On any failure the
// temporary is removed, the old file stays, and velorim::Error carries
// "<failure_prefix>: <reason in Portuguese>.".
void write_file_atomically(const std::string& path, std::string_view bytes, const std::string& failure_prefix);

}  // namespace velorim
