#pragma once
// The temporary folder that receives the exception logs of these tests.
#include <string>

namespace kitcodes_test {
// The folder (with a trailing "/") where every exception of the tests writes its log line.
const std::string& LogDir();
// The lines of a log file of that folder ("nfe_exception.log" ...), empty when it does not exist.
std::string ReadLog(const std::string& aFile);
// Removes every log file of the folder.
void ClearLogs();
}  // namespace kitcodes_test
