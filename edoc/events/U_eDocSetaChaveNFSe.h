#pragma once
// U_eDocSetaChaveNFSe: the verification key of an NFS-e that the municipality accepted without
// returning it. The user types the key shown at the municipality's portal; the dialog writes it
// with the NFS-e number into the document server's own database (alias "EdocNFSe"), turning the
// rejected RPS into a sent one.
#include <memory>

#include "forms/C_Filter.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/ui/StdCtrls.h"

namespace U_eDocSetaChaveNFSe {

// The alias of the document server's database.
inline constexpr const char* AliasEdocNFSe = "EdocNFSe";

class TF_eDocSetaChaveNFSe : public C_Filter::TFilter {
 public:
  explicit TF_eDocSetaChaveNFSe(ui::TComponent* AOwner);
  ~TF_eDocSetaChaveNFSe() override;
  std::string ClassName() const override { return "TF_eDocSetaChaveNFSe"; }

  ui::TLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
  ui::TEdit* edChave = nullptr;  // typed in capitals
  ui::TEdit* edNFSe = nullptr;   // the RPS number, filled by the caller
  // The connection to the document server's database: file, user and password come from the
  // settings KORDA_EDOCNFSE_SERVER_NAME, KORDA_EDOCNFSE_USER_NAME and KORDA_EDOCNFSE_PASSWORD.
  std::unique_ptr<db::TDatabase> Database1;
  std::unique_ptr<db::TQuery> Q_SetaChave;

  // Writes the key to the rejected RPS of that number and closes; refuses a key shorter than
  // 8 characters or a missing number, and says so when no rejected RPS had that number.
  void B_OKClick(ui::TComponent* Sender);
};

// The update statement (for the schema tests).
const char* SqlSetaChave();

}  // namespace U_eDocSetaChaveNFSe
