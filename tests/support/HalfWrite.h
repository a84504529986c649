#pragma once
// Checks that a writer replacing a file never leaves it half written.
#include <functional>
#include <string>

namespace test_support {

// Runs `write` (which replaces the file at `path` with more than `limit` bytes) twice in a child
// process whose files may not grow past `limit`: once the limit makes the write fail half-way (EFBIG), once
// it kills the process mid-write (SIGXFSZ). Both times the file must still hold what it held
// before, and the failed write must have raised and left no temporary file beside it. Returns ""
// when it holds, else what went wrong. Files a killed writer leaves behind are removed.
std::string OldFileSurvivesHalfWrites(const std::string& path, const std::function<void()>& write, long limit = 4096);

}  // namespace test_support
