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

// A host folder for a test, made in aPasta (the test's temporary folder): the entries of the build
// folder aBuild linked into it (the templates, schemas, the components' ini files, the module),
// but not the components' working folders (Log/, LogErro/, XmlDestinatario/, ...) and files
// (exception logs, the stored-values key), which a test writes in its own. The fiscal
// kit's components anchor their relative folders at the host folder and, given none, create
// their working folders in it: beside the program, in the build tree, unless a test gives them
// this one. The build folder's programs are put there as programs of their own (hard links, or
// copies), since a program's host folder is the one it was started from. With aPrograma (a
// program of the build folder), its path there is answered; else the folder's, with a "/".
std::string HostFolder(const std::string& aBuild, const std::string& aPasta, const std::string& aPrograma = "");

}  // namespace test_support
