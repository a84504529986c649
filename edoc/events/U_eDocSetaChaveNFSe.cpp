/*
 * Shows a small dialog for an NFS-e key and, on OK, writes the key to the matching row of TvizNFSe
 * over a connection of its own. The number field is disabled, so the caller has to fill edNFSe
 * before showing the form. B_OKClick validates first, then connects, updates and hands over to the
 * base handler, so refused input never reaches the database. Connection and query are created at
 * the first accepted OK and kept by the form.
 */
#include "edoc/events/U_eDocSetaChaveNFSe.h"

#include <cstdio>
#include <cstdlib>

#include "forms/Componentes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/ui/Dialogs.h"

namespace U_eDocSetaChaveNFSe {

namespace {

// getenv gives null for a variable that is not set, and a std::string must not be built from null.
std::string Setting(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

const char* SqlSetaChave() {
  // The REJEITADA condition protects rows in any other state. Since the update itself sets
  // ENVIADA, a second OK for the same number no longer matches the row.
  return "UPDATE \"TvizNFSe\"\n"
         "   SET nprotocolo = :nprotocolo,\n"
         "       dtautorizacao = :dtautorizacao,\n"
         "       nnota = :nnota,\n"
         "       codverificacao = :codverificacao,\n"
         "       situacao = 'ENVIADA'\n"
         " WHERE nrps = :nrps\n"
         "   AND situacao = 'REJEITADA'";
}

TF_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe(ui::TComponent* AOwner) : C_Filter::TFilter(AOwner) {
  SetName("F_eDocSetaChaveNFSe");
  Caption = "Informe Chave NFSe";
  Label1 = Componentes::Novo<ui::TLabel>(this, "Label1", this);
  Label1->Caption = "Informe Chave Consultada na Prefeitura";
  Label2 = Componentes::Novo<ui::TLabel>(this, "Label2", this);
  Label2->Caption =
      "É necessário informar manualmente a chave da nota consultada na prefeitura. Porque por algum motivo a "
      "prefeitura não retornou essa chave da nota que é composta por 8 letras separadas por um hifen, por exemplo: "
      "ABCD-XYZW";
  Label2->AutoSize = false;
  edChave = Componentes::Novo<ui::TEdit>(this, "edChave", this);
  edChave->CharCase = ui::TEditCharCase::ecUpperCase;
  Label3 = Componentes::Novo<ui::TLabel>(this, "Label3", this);
  Label3->Caption = "NFSe";
  edNFSe = Componentes::Novo<ui::TEdit>(this, "edNFSe", this);
  edNFSe->Enabled = false;
  edNFSe->TabStop = false;
  B_OK->OnClick = [this](ui::TComponent* s) { B_OKClick(s); };
}

TF_eDocSetaChaveNFSe::~TF_eDocSetaChaveNFSe() = default;

void TF_eDocSetaChaveNFSe::B_OKClick(ui::TComponent* Sender) {
  const std::string chave = edChave->Text();
  const std::string nfse = edNFSe->Text();
  // The sample key ABCD-XYZW has 9 characters; a minimum of 8 also admits it typed without the
  // hyphen.
  if (rtl::Utf8Length(chave) < 8 || nfse.empty()) {
    ui::ShowMessage("Informe a chave!");
    throw rtl::EAbort();
  }
  // The settings are read only here, once per form: a variable changed later is seen by a new
  // form, not by this one.
  if (!Database1) {
    Database1 = std::make_unique<db::TDatabase>(AliasEdocNFSe);
    Database1->LoginPrompt = false;
    Database1->Params.Add("SERVER NAME=" + Setting("KORDA_EDOCNFSE_SERVER_NAME"));
    Database1->Params.Add("USER NAME=" + Setting("KORDA_EDOCNFSE_USER_NAME"));
    Database1->Params.Add("PASSWORD=" + Setting("KORDA_EDOCNFSE_PASSWORD"));
    Database1->Params.Add("OPEN MODE=READ/WRITE");
    Database1->Params.Add("SQLPASSTHRU MODE=SHARED AUTOCOMMIT");
  }
  Database1->Open();
  if (!Q_SetaChave) {
    Q_SetaChave = std::make_unique<db::TQuery>(AliasEdocNFSe);
    Q_SetaChave->SQL.SetText(SqlSetaChave());
  }
  const rtl::TDateTime hoje = rtl::Date();
  int ano = 0, mes = 0, dia = 0;
  rtl::DecodeDate(hoje, ano, mes, dia);
  char data[16];
  std::snprintf(data, sizeof data, "%02d/%02d/%04d", dia, mes, ano);
  // The key is stored inside a composed protocol text: ABCD-XYZW confirmed on 5 March 2024 becomes
  // "ABCD-XYZW_05/03/2024 00:00:00_1_2705101".
  Q_SetaChave->ParamByName("nprotocolo").SetAsString(chave + "_" + data + " 00:00:00_1_2705101");
  Q_SetaChave->ParamByName("dtautorizacao").SetAsDateTime(hoje);
  // The same number serves as the note's number here and as the RPS number that finds the row
  // below.
  Q_SetaChave->ParamByName("nnota").SetAsString(nfse);
  Q_SetaChave->ParamByName("codverificacao").SetAsString("");
  Q_SetaChave->ParamByName("nrps").SetAsString(nfse);
  // A number without a rejected RPS updates nothing; the manager's resolve that follows reads the
  // server's own state either way.
  Q_SetaChave->ExecSQL();
  ui::ShowMessage("Ok, chave aplicada!");
  C_Filter::TFilter::B_OKClick(Sender);
}

}  // namespace U_eDocSetaChaveNFSe
