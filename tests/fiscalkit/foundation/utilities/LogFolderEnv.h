#pragma once
// The temporary folder that receives the exception logs of these tests.
#include <functional>
#include <string>

namespace kitcodes_test {
// The folder (with a trailing "/") where every exception of the tests writes its log line.
const std::string& LogDir();
// The lines of a log file of that folder ("nfe_exception.log" ...), empty when it does not exist.
std::string ReadLog(const std::string& aFile);
// Removes every log file of the folder.
void ClearLogs();
// Runs f and returns the message of the exception of type E it raises ("<nenhuma>" when none,
// "<outra classe>" when another class).
template <typename E>
std::string MensagemDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  } catch (...) {
    return "<outra classe>";
  }
  return "<nenhuma>";
}
}  // namespace kitcodes_test
