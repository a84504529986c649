#pragma once
// Runs a command line from a test and captures what it prints.
#include <string>

namespace test_support {

struct CommandResult {
  int rc = -1;      // exit status; -1 when the command could not start or did not exit normally
  std::string out;  // standard output (and whatever the command line redirects into it)
};

// Runs the command line through the shell, as written by the test (redirections included).
CommandResult RunCommand(const std::string& commandLine);

}  // namespace test_support
