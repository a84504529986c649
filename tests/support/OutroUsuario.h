#pragma once
// Users of one installation, for the tests of what one user may read or write of another's: each
// user is a child process. Under root (whom no file mode binds) the child takes a user id of its own
// and the users' one group; under any other user it stays the test's user, whom the modes bind as
// they bind every user, so each case still sees the modes it sets.
#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// The ids of the test's users and of the group they share (taken under root only).
constexpr uid_t kUsuarioA = 65534;
constexpr uid_t kUsuarioB = 65533;
constexpr gid_t kGrupoUsuarios = 65534;

// Runs aFazer in a child process as user aUsuario, with the environment's variables aAmbiente set
// (an empty value removes the variable); answers what it returned, or "ERRO: " followed by the
// message of what it raised.
std::string ComoUsuario(uid_t aUsuario, const std::vector<std::pair<std::string, std::string>>& aAmbiente,
                        const std::function<std::string()>& aFazer);

// While it lives, the test's users may pass through the folders from the process's temporary
// folder down to aPasta (under root they lack the search right the test's own folders give their
// owner only); Alcancavel() tells whether a user reaches aPasta at all.
class PastaDosUsuarios {
 public:
  explicit PastaDosUsuarios(const std::string& aPasta);
  ~PastaDosUsuarios();
  PastaDosUsuarios(const PastaDosUsuarios&) = delete;
  PastaDosUsuarios& operator=(const PastaDosUsuarios&) = delete;
  bool Alcancavel() const { return alcancavel_; }

 private:
  std::vector<std::pair<std::string, unsigned>> abertas_;  // folder, mode before
  bool alcancavel_ = true;
};

}  // namespace test_support
