// The 38 print exports of libkordaedoc.so called through dlopen with the host's certificate form
// (the stand-alone exports with its stand-alone form): the 18 certificate editions print and the
// transit guides say their layouts are not in this build.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "erpdb/Fixture.h"
#include "erpdb/SeedCertificados.h"
#include "erpdb/SeedNotas.h"
#include "host/CertificateForm.h"
#include "module/KordaHostApi.h"

namespace {

const std::set<std::string> kImprimem = {
    "ex_impressao_certificado_sanitario_ostrel",         "ex_impressao_certificado_sanitario_ostrel_venro",
    "ex_impressao_certificado_sanitario_ostrel_calmira", "ex_ImpressaoCertificadoSanitarioOstrelDertu",
    "ex_impressao_certificado_sanitario_kelvora",        "ex_impressao_certificado_sanitario_epsira",
    "ex_impressao_certificado_sanitario_ardemo",         "ex_impressao_certificado_sanitario_gustrel",
    "ex_impressao_certificado_sanitario_pradex",         "ex_impressao_certificado_sanitario_yorfen",
    "ex_impressao_certificado_sanitario_nuvelo",         "ex_impressao_certificado_sanitario_marquel",
    "ex_impressao_certificado_sanitario_marquelnorte",   "ex_impressao_certificado_sanitario_zentor",
    "ex_impressao_certificado_sanitario_zentor_norvi",   "ex_impressao_certificado_sanitario_hexaro",
    "ex_impressao_certificado_sanitario_tolvane",        "ex_impressao_certificado_sanitario_avulso_tolvane"};

TEST(Exportacoes, EveryPrintExportReachesItsRoutine) {
  erpdb::Fixture host("Host_Base");
  erpdb::SeedNotas(host.Db());
  erpdb::SeedCertificados(host.Db());
  host.Exec({"insert into korda.korda_session (name, c_value, n_value) values ('*BDE*SERVER NAME', 'x', 4)"});
  void* m = dlopen(KORDA_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(m, nullptr) << dlerror();
  KordaDatabaseHandle handle{KORDA_HOST_API_VERSION, "sqlite", host.Key().c_str(), &host.Db().Connection()};
  reinterpret_cast<KordaDBSyncFn>(dlsym(m, "DBSync"))(nullptr, &handle, nullptr);

  // Export and routine names as the module's export list gives them.
  std::ifstream def(std::string(KORDA_SOURCE_DIR) + "/module/PrintExports.def");
  const std::regex linha(R"(^KORDA_PRINT\((\w+), (\w+), (\w+)\))");
  int exportacoes = 0, impressas = 0, guias = 0, indisponiveis = 0;
  for (std::string l; std::getline(def, l);) {
    std::smatch mt;
    if (!std::regex_search(l, mt, linha)) continue;
    const std::string exportacao = mt[1], rotina = mt[2];
    SCOPED_TRACE(exportacao);
    ++exportacoes;
    // The host fills the chosen orders before every call (an edition may refill them itself).
    host.Exec({"DELETE FROM KORDA.CLAUSULA_IN WHERE CHAVE = 0",
               "INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7001)",
               "INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (0, 7002)"});
    auto print = reinterpret_cast<KordaPrintExportFn>(dlsym(m, exportacao.c_str()));
    ASSERT_NE(print, nullptr);
    // The stand-alone exports get the host's stand-alone form, with two products typed in.
    const bool avulsa = mt[3] == "TF_CertificadoInspecaoAvulsa";
    host::CertificateForm form(&host.Db(),
                               avulsa ? host::CertificateForm::Tipo::Avulsa : host::CertificateForm::Tipo::Inspecao);
    if (avulsa) {
      form.SetProducts({{"CARNE", "10,5", "1", "CX"}, {"OSSO", "2", "1", "SC"}});
    } else {
      form.SetPlain("QuantidadePedidos", rtl::Variant(2.0));
      form.SetPlain("NumeroDocumento", rtl::Variant(7.0));
      form.OpenQueries();
    }
    form.OpenJob();
    KordaCertificateForm* variavel = form.Handle();
    std::string erro;
    try {
      print(&variavel);
    } catch (const std::exception& e) {
      erro = e.what();
    }
    if (kImprimem.count(exportacao)) {
      ++impressas;
      EXPECT_EQ(erro, "");
      EXPECT_GT(form.Cells().size(), 10u);
    } else if (rotina.rfind("ImprimeGuiaTransito", 0) == 0) {
      ++guias;
      EXPECT_EQ(erro, rotina + ": os leiautes da guia de trânsito não fazem parte desta versão; nada foi impresso");
      EXPECT_TRUE(form.Cells().empty());
    } else {
      ++indisponiveis;
      EXPECT_EQ(erro, rotina + ": impressão ainda não disponível nesta versão do módulo");
    }
  }
  EXPECT_EQ(exportacoes, 38);
  EXPECT_EQ(impressas, 18);
  EXPECT_EQ(guias, 20);
  EXPECT_EQ(indisponiveis, 0);
  // Only lots of the orders' company SIF were stamped, "C" with the form's number.
  EXPECT_EQ(host.Scalar("SELECT COUNT(*) FROM KORDA_PCP.LOTE_ENTRADA WHERE TIPO_DOCUMENTO = 'C' AND "
                        "NUMERO_DOCUMENTO = 7 AND CODIGO_SIF = '1234'")
                .AsInteger(),
            3);
  EXPECT_EQ(host.Scalar("SELECT COUNT(*) FROM KORDA_PCP.LOTE_ENTRADA WHERE CODIGO_SIF <> '1234' AND "
                        "TIPO_DOCUMENTO IS NOT NULL")
                .AsInteger(),
            0);
  reinterpret_cast<KordaLibExitFn>(dlsym(m, "LibExit"))();
  dlclose(m);
}

}  // namespace
