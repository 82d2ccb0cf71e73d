#pragma once
#include <string>

namespace cli {
/// Writes "ss001.shm" and its fragment library "frag.frg" into dir, each whole or not at all.
/// Refuses (std::runtime_error, nothing written) when either exists, unless `force`.
void writeSample(const std::string& dir, bool force = false);
}  // namespace cli
