// The NFC-e rule engine: the four lists, the skip forms of ExcecoesDeRegras, the first-failure
// stop with its text and log line, the clock rules with an injected clock, and the rules of the key,
// the identification and the issuer on one-field mutations of a valid coupon.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "NFCeFixture.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfce/NFCeRules.h"

using namespace vizNFCeModel;
using namespace vizNFCeUtils;
namespace fs = std::filesystem;

namespace {

// Ends in a slash because a file name is joined straight onto it, here for
// NFCeDataSets_pl008a.xml, and it is also handed to ArquivoDicionarioNFCe. The root comes from a
// macro set at build time, so the tests read the dictionaries of the source tree.
const std::string kDados = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfce/data/";

// 2026-12-18T13:00:00Z = 10:00 at -03:00, the coupon's emission time.
constexpr std::int64_t kEmissao = 1797598800;

// Scope guard around the clock of the rules: the constructor installs a fixed time and the
// destructor hands over an empty function. The clock is one shared setting, so a guard has to live
// as long as the runs that depend on it. Guards don't restore one another: with two alive, the
// later one rules, and the end of either clears the clock for both.
struct Relogio {
  explicit Relogio(std::int64_t aAgora) {
    // The time is captured by value because the function is called long after the constructor's
    // parameter is gone.
    DefinirRelogioRegrasNFCe([aAgora] { return aAgora; });
  }
  // Runs at scope end even when an ASSERT leaves the test early, so a fixed time can't leak into
  // the next test.
  ~Relogio() { DefinirRelogioRegrasNFCe({}); }
};

// Fixture around one set of data sets and one private directory. A test saves a coupon with Salvo,
// spoils it with Mudar, runs the rules with Rodar and may then read what was logged with Log.
// googletest builds a new fixture for each test, so changes made to ds_ end with the test that
// made them.
class NFCeRules : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps tests of one process apart and the process id keeps apart test runs
    // going on at the same time, which share the system's temporary directory.
    dir_ = fs::temp_directory_path() /
           ("nfce_rules_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    // Process ids are reused, so a directory left by a run that died could have this very name.
    // Its old log would then satisfy a search in Log for a line the present run never wrote.
    // Removing a path that doesn't exist is no error.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A saved coupon of the package (typed through the dictionary given, else the shipped one).
  void Salvo(TVersaoEsquema v, const std::string& aDicionario = "") {
    // These settings come before the typing, which works through them. They also have to start a
    // new batch: the save test further down types two coupons with no setter between them and
    // finds two documents, while the size check below expects one after each call, also when a
    // loop calls this method row after row on the same ds_.
    ds_.SetVersaoEsquema(v);
    ds_.SetXMLDicionario(aDicionario.empty() ? ArquivoDicionarioNFCe(kDados, v) : aDicionario);
    ds_.SetDiretorioLogErro(dir_.string());
    nfce_fixture::Tipar(ds_, nfce_fixture::Cupom(v, 2));
    ASSERT_EQ(ds_.LoteNFCe().size(), 1u);
    // An identified consumer in the homologation environment has this name.
    Mudar("xNome_E04", "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    // And the first item this description.
    ds_.FindDataSet("H")->First();
    // Mudar writes to the record on which a group stands, so group H has to be on its first item
    // here. It is left there, and callers count on that: a single Next after Salvo reaches the
    // second item.
    Mudar("xProd_I04", "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
  }
  // Changes a field of the saved document. A required field emptied stays in its edited record:
  // posted, the record check would refuse it (as it refuses it when typed), and the rule has to
  // report it missing all the same.
  void Mudar(const std::string& aCampo, const std::string& aValor) {
    // The field belongs to its group, and the edit falls on the group's current record. For a
    // group with several records, such as the items in H, the caller moves to the right one first;
    // nothing here does it.
    TvizNFCeXMLField* f = ds_.Campo(aCampo);
    f->DataSet()->Edit();
    f->SetAsString(aValor);
    if (!aValor.empty() || !f->Required) f->DataSet()->Post();
  }
  // Runs the registered rules of the package's list; answers the failure text ("" when none).
  std::string Rodar(TVersaoEsquema v, const std::string& aExcecoes = "") {
    // Each run gets its own controller, so neither the exceptions text nor any state of the rules
    // passes from one call to the next. The same document can therefore be run several times with
    // different exceptions.
    TvizControllerRulesNFCe c;
    // The controller gets a pointer to the active data sets inside ds_, so it sees the fields as
    // the last Mudar left them. ds_ belongs to the fixture and outlives the local controller.
    c.NFCeDataSet = &ds_.Ativo();
    c.VersaoEsquema = v;
    c.ExcecoesDeRegras = aExcecoes;
    try {
      // Just the rule exception is turned into a text. An exception of another type, such as a
      // conversion error on an emptied field, passes through and fails the test, which is how the
      // rows with an empty value tell a rule's refusal from a breakdown.
      c.AplicarRegras();
    } catch (const vizNFCe::EvizNFCeRuleException& e) {
      // Checked on this path as well as on the passing one: a run that is cut short by a failure
      // must leave no rule object alive, just like one that reaches the end of its list.
      EXPECT_EQ(c.RegrasVivas(), 0u);
      return e.Message();
    }
    EXPECT_EQ(c.RegrasVivas(), 0u);
    // The empty text stands for a pass. It can't be confused with a rule's failure, whose text
    // begins with the rule's name in square brackets.
    return {};
  }
  // Reads the whole log afresh at each call. The binary mode keeps the carriage return and line
  // feed inside a failure text as they were written, so the text expected by the tests can be
  // searched for unchanged. When there is no log the stream gives nothing and the answer is an
  // empty string, so the search fails instead of the reading.
  std::string Log() {
    std::ifstream in(dir_ / "nfce_exception.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Set in SetUp and removed in TearDown with all it holds: the log and the changed dictionary
  // that one test writes.
  fs::path dir_;
  // The one document holder of a test. Each Salvo refills it and each Mudar alters it in place, so
  // the outcome of a run depends on the calls made since the last Salvo.
  TvizNFCeDataSets ds_;
};

}  // namespace

// Pins the size, the first and the last name of each list, then checks lists and registrations
// against each other in both directions. The order matters as much as the content, because a run
// stops at the first failure and the mutation tests expect a particular rule to come first. Adding
// a rule means changing its list, its registration and the totals here together.
TEST(NFCeRuleLists, FourListsInTheirOrderWithTheirCountsByManualVersion) {
  struct Caso {
    TVersaoManual v;
    std::size_t total;
    const char* primeira;
    const char* ultima;
  } casos[] = {{vm50, 113, "GA03", "GZC01"},
               {vm50a, 139, "GA03", "GB06_4"},
               {vm50b, 158, "GA03", "GN23.10"},
               {vm60, 161, "GA03", "GW16"}};
  for (const auto& c : casos) {
    const auto& l = ListaRegrasNFCe(c.v);
    EXPECT_EQ(l.size(), c.total);
    EXPECT_EQ(l.front(), c.primeira);
    EXPECT_EQ(l.back(), c.ultima);
  }
  // The second name tells list 1 from list 2 where the first name, GA03, is the same in all four.
  // The rule on the series goes by GB07 in list 1 and by GB26_1 in the later ones, with the same
  // rejection code 266.
  EXPECT_EQ(ListaRegrasNFCe(vm50)[1], "GB07");
  EXPECT_EQ(ListaRegrasNFCe(vm50a)[1], "GB26_1");
  // A run is given the schema version, and this mapping decides which list it uses: pl_008c leads
  // to list 2, pl_008g to list 3 and pl_009o to list 4.
  EXPECT_EQ(VersaoEsquemaToVersaoManual(pl_008c), vm50a);
  EXPECT_EQ(VersaoEsquemaToVersaoManual(pl_008g), vm50b);
  EXPECT_EQ(VersaoEsquemaToVersaoManual(pl_009o), vm60);
  // Every name of a list has its registration there, and every registration names a rule of each
  // list it claims.
  for (int i = 0; i < 4; ++i)
    for (const auto& nome : ListaRegrasNFCe(static_cast<TVersaoManual>(i))) {
      // Counted rather than just found, so both errors show: 0 means a listed name that has no
      // registration for this list, 2 means two registrations competing for it. One name may still
      // have several registrations if they claim different lists.
      int n = 0;
      // Listas is a bit mask in which bit i stands for list i + 1. A mask of 14, which is 2 + 4 +
      // 8, claims lists 2, 3 and 4 and leaves out list 1.
      for (const auto& r : RegistrosRegrasNFCe()) n += nome == r.Nome && (r.Listas & (1u << i));
      EXPECT_EQ(n, 1) << nome << " list " << i + 1;
    }
  for (const auto& r : RegistrosRegrasNFCe())
    for (int i = 0; i < 4; ++i)
      if (r.Listas & (1u << i)) {
        // The opposite direction: a registration that claims a list lacking its name isn't seen by
        // the loop above, which starts from the names of the lists.
        const auto& l = ListaRegrasNFCe(static_cast<TVersaoManual>(i));
        EXPECT_NE(std::find(l.begin(), l.end(), r.Nome), l.end()) << r.Nome << " list " << i + 1;
      }
}

// The ground on which the mutation tests stand: they change a coupon that passes, so the failure
// they see comes from the change. If this test fails, look at it first, since an unchanged coupon
// that breaks an early rule would hide the rules after it in the mutation rows too.
TEST_F(NFCeRules, AValidCouponPassesTheRegisteredRulesOfEachList) {
  // One minute after the emission. That is inside the tolerance on both sides, so neither GB09.1
  // (emission ahead of the clock) nor GB09_4 (emission too far behind it) gets in the way. Without
  // a fixed clock the result would depend on the day the test runs.
  Relogio relogio(kEmissao + 60);
  for (TVersaoEsquema v : {pl_007a, pl_008c, pl_008i, pl_009o}) {
    Salvo(v);
    EXPECT_EQ(Rodar(v), "") << VersaoEsquemaToStr(v);
  }
}

TEST_F(NFCeRules, EachMutationGivesItsRuleAsTheFirstFailureWithItsLogLine) {
  Relogio relogio(kEmissao + 60);
  // The changes of a row are made in their order, and a row has several when one alone would stop
  // at an earlier rule or not reach the one meant. An empty campo is for rules whose text names no
  // field; the label before it is still part of the text.
  struct Caso {
    std::vector<std::pair<std::string, std::string>> mudar;
    std::string regra, codigo, mensagem, campo;
  } casos[] = {
      {{{"cDV_B23", "9"}},
       "GA03",
       "502",
       "Rejeição: Erro na Chave de Acesso - Campo ID não corresponde à concatenação dos campos correspondentes",
       "ID_A03"},
      {{{"mod_B06", "55"}}, "GB06_2", "765", "Rejeição: Lote só poderá conter NFC-e", "mod_B06"},
      {{{"serie_B07", "890"}},
       "GB26_1",
       "266",
       "Rejeição: Série utilizada fora da faixa permitida no WebService (0-899)",
       "serie_B07"},
      {{{"tpEmis_B22", "3"}},
       "GB07_1",
       "503",
       "Rejeição: Série utilizada fora da faixa permitida no SCAN (900-999)",
       "serie_B07"},
      {{{"procEmi_B26", "1"}}, "GB26", "451", "Rejeição: Processo de Emissão informado inválido", "procEmi_B26"},
      {{{"tpNF_B11", "0"}}, "GB11", "706", "Rejeição: NFC-e para operação de entrada", "tpNF_B11"},
      {{{"idDest_B11a", "2"}},
       "GB11a",
       "707",
       "Rejeição: NFC-e para operação interestadual ou com o exterior",
       "idDest_B11a"},
      {{{"cMunFG_B12", "3550309"}},
       "GB12",
       "270",
       "Rejeição: Código Município do fato gerador de ICMS inexistente",
       "cMunFG_B12"},
      {{{"cMunFG_B12", "5002704"}},
       "GB12.1",
       "271",
       "Rejeição: Código do Município do Fato Gerador difere da UF do Emitente",
       "cMunFG_B12"},
      {{{"tpImp_B21", "1"}}, "GB21", "709", "Rejeição: NFC-e com formato de DANFE inválido", "tpImp_B21"},
      {{{"tpImp_B21", ""}}, "GB21", "709", "Rejeição: NFC-e com formato de DANFE inválido", "tpImp_B21"},
      {{{"finNFe_B25", "2"}}, "GB25_NFCe", "715", "Rejeição: NFC-e com finalidade inválida", "finNFe_B25"},
      {{{"indFinal_B25a", "0"}},
       "GB25a",
       "716",
       "Rejeição: NFC-e em operação não destinada a consumidor final",
       "indFinal_B25a"},
      {{{"indPres_B25b", "2"}}, "GB25b", "717", "Rejeição: NFC-e em operação não presencial", "indPres_B25b"},
      {{{"tpEmis_B22", "6"}},
       "GB22_3",
       "570",
       "Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC",
       "tpEmis_B22"},
      // Two failures (GB22.1 and GB22_34): the first of the list is reported.
      {{{"tpEmis_B22", "5"}},
       "GB22.1",
       "557",
       "Rejeição: A Justificativa de entrada em Contingência deve ser informada",
       "tpEmis_B22"},
      {{{"tpEmis_B22", "9"}, {"xJust_B29", "Falha de comunicação com a SEFAZ"}, {"dhCont_B28", "2026-12-19T09:00:00-03:00"}},
       "GB28",
       "558",
       "Rejeição: Data de entrada em contingência posterior a data de emissão",
       "dhCont_B28"},
      {{{"tpEmis_B22", "9"}, {"xJust_B29", "Falha de comunicação com a SEFAZ"}, {"dhCont_B28", "2026-11-10T09:00:00-03:00"}},
       "GB28a",
       "569",
       "Rejeição: Data de entrada em contingência muito atrasada",
       "dhCont_B28"},
      {{{"CNPJ_C02", "11222333000182"}}, "GC02", "207", "Rejeição: CNPJ do emitente inválido", "CNPJ_C02"},
      {{{"CPF_C02a", "12345678900"}}, "GC02a.1", "401", "Rejeição: CPF do remetente inválido", "CPF_C02a"},
      {{{"CPF_C02a", "12345678909"}}, "GC02_a4", "337", "Rejeição: NFC-e para emitente pessoa física", "CPF_BA14"},
      {{{"cMun_C10", "3550309"}}, "GC10", "272", "Rejeição: Código Município do emitente inexistente", "cMun_C10"},
      {{{"cMun_C10", "5002704"}},
       "GC10.1",
       "273",
       "Rejeição: Código Município do Emitente difere da UF do emitente",
       "cMun_C10"},
      {{{"IE_C17", ""}}, "GC17", "229", "Rejeição: IE do Emitente não informada", "IE_C17"},
      {{{"IEST_C18", "123"}}, "GC18", "718", "Rejeição: NFC-e não deve informar IE de Substituto Tributário", "IEST_C18"},
      {{{"xOrgao_D03", "SEFAZ"}},
       "GD01",
       "403",
       "Rejeição: O grupo de informações da NF-e avulsa é de uso exclusivo do Fisco",
       ""},
      {{{"procEmi_B26", "1"}, {"serie_B07", "890"}},
       "GD01_2",
       "369",
       "Rejeição: Não informado o grupo avulso na emissão pelo Fisco",
       ""},
      // The recipient and the places.
      {{{"CNPJ_E02", "11222333000182"}}, "GE02.2", "208", "Rejeição: CNPJ do destinatário inválido", "CNPJ_E02"},
      {{{"CPF_E03", ""}, {"CNPJ_E02", "11222333000181"}},
       "GE02_20",
       "220",
       "Rejeição: Destinatário com identificação igual à identificação do emitente",
       "CNPJ_E02,CNPJ_C02"},
      {{{"CPF_E03", "12345678900"}}, "GE03", "237", "Rejeição: CPF do destinatário inválido", "CPF_E03"},
      {{{"idEstrangeiro_E03a", "AB 12"}},
       "GE03a_60",
       "372",
       "Rejeição: Destinatário com identificação de estrangeiro com caracteres inválidos",
       "idEstrangeiro_E03a"},
      {{{"xNome_E04", "Cliente"}},
       "GE04",
       "598",
       "Rejeição: NF-e emitida em ambiente de homologação com Razão Social do destinatário diferente de NF-E EMITIDA "
       "EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL",
       "xNome_E04"},
      {{{"xLgr_E06", "Rua A"}, {"UF_E12", "SP"}, {"cMun_E10", "3550309"}},
       "GE10",
       "274",
       "Rejeição: Código do Município do Destinatário inexistente",
       "cMun_E10"},
      // An address without its municipality is refused by the rule, not by a conversion error.
      {{{"xLgr_E06", "Rua A"}, {"UF_E12", "SP"}, {"cMun_E10", ""}},
       "GE10",
       "274",
       "Rejeição: Código do Município do Destinatário inexistente",
       "cMun_E10"},
      {{{"UF_E12", "ex"}, {"cMun_E10", "9999999"}},
       "GE10.1",
       "275",
       "Rejeição: Código do Município do Destinatário difere da UF do destinatário",
       "cMun_E10"},
      {{{"xLgr_E06", "Rua A"}, {"UF_E12", "RJ"}, {"cMun_E10", "3304557"}, {"cPais_E14", "1058"}},
       "GE12",
       "773",
       "Rejeição: Operação Interna e UF de destino difere da UF do emitente",
       "UF_E12"},
      {{{"xLgr_E06", "Rua A"}, {"UF_E12", "SP"}, {"cMun_E10", "3550308"}},
       "GE14_1",
       "511",
       "Rejeição: Não é de Operação com Exterior e Código País destinatário difere de 1058 (Brasil)",
       "cPais_E14"},
      {{{"ISUF_E18", "123456789"}}, "GE18-a", "730", "Rejeição: NFC-e com Inscrição Suframa", "ISUF_E18"},
      {{{"indPres_B25b", "4"}, {"CPF_E03", ""}},
       "GE01_2",
       "787",
       "Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário",
       "indPres_B25b"},
      {{{"indPres_B25b", "4"}},
       "GE05_2",
       "788",
       "Rejeição: NFC-e de entrega a domicílio sem o endereço do destinatário",
       "indPres_B25b"},
      {{{"CNPJ_F02", "11222333000182"}}, "GF02", "512", "Rejeição: CNPJ do local de Retirada inválido", "CNPJ_F02"},
      {{{"UF_F09", "EX"}, {"cMun_F07", "1234567"}},
       "GF07",
       "513",
       "Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF = EX",
       "cMun_F07"},
      {{{"UF_F09", "SP"}, {"cMun_F07", "5002704"}},
       "GF07.2",
       "277",
       "Rejeição: Código do Município do Local de Retirada difere da UF do Local de Retirada",
       "cMun_F07"},
      {{{"CPF_G02a", "12345678900"}}, "GG02a", "541", "Rejeição: CPF do Local de Entrega inválido.", "CPF_G02a"},
      {{{"UF_G09", "SP"}, {"cMun_G07", "3550309"}},
       "GG07.1",
       "278",
       "Rejeição: Código Município do Local de Entrega inexistente",
       "cMun_G07"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.regra + " " + c.mudar.front().first);
    // Saved again for each row, so the changes of the previous row are gone and a row can be
    // added, removed or moved without touching the others.
    Salvo(pl_009n);
    for (const auto& [campo, valor] : c.mudar) Mudar(campo, valor);
    // The full stop after the message comes from the format, not from the message. A message that
    // ends in its own full stop, as the one of GG02a does, therefore shows two in a row, and that
    // is what the comparison expects.
    const std::string esperado =
        "[" + c.regra + "]: " + c.codigo + " - " + c.mensagem + ".\r\nVerifique o Campo: " + c.campo;
    // No rule is skipped here, so equality proves two things: the named rule fails on the change,
    // and each rule before it in the list passes. A new rule placed early in the list can turn
    // these rows over even when the named rule is untouched.
    EXPECT_EQ(Rodar(pl_009n), esperado);
    // The log line carries the exception's class name before the same text. It is looked for
    // anywhere in the log, so the other lines there don't matter.
    EXPECT_NE(Log().find("EvizNFCeRuleException : " + esperado), std::string::npos);
  }
  // A pickup place abroad with 9999999 passes GF07 and GF07.1, but GF07.2 compares its "99" with the
  // empty code of "EX"; neither party with a CNPJ counts as the same identification (GE02_20), which
  // comes first in the list.
  Salvo(pl_009n);
  Mudar("UF_F09", "EX");
  Mudar("cMun_F07", "9999999");
  // Both identifications of the issuer are emptied, and the coupon's recipient has a CPF, so
  // neither side has a CNPJ left to compare.
  Mudar("CNPJ_C02", "");
  Mudar("CPF_C02a", "");
  EXPECT_EQ(Rodar(pl_009n, "only:GF07"), "");
  EXPECT_EQ(Rodar(pl_009n, "only:GF07.1"), "");
  EXPECT_EQ(Rodar(pl_009n, "only:GF07.2").substr(0, 10), "[GF07.2]: ");
  // The four names are rules that could speak up before or around GE02_20 in this altered
  // document. The next line cuts the text after the closing bracket; for an empty text, find gives
  // npos, npos + 1 wraps to 0 and the cut is empty, so a pass shows as a plain mismatch.
  const std::string primeira = Rodar(pl_009n, "GB07_1 GC02 GE03 GE04");
  EXPECT_EQ(primeira.substr(0, primeira.find(']') + 1), "[GE02_20]");
  // A referenced document in an NFC-e: the group with data fails GBA01 (lists 2-4), its key GB12a.
  Salvo(pl_009n);
  ds_.IncluirPart("NREF");
  // This field puts data in the group while the key refNFe_BA02 stays empty. GB12a then has
  // nothing to refuse and GBA01 is reported. Once the key is filled in below, GB12a is reported
  // instead although the group still has data, which shows that it stands earlier in the list.
  ds_.Campo("cUF_BA04")->SetAsString("35");
  ds_.SalvarPart("NREF");
  EXPECT_EQ(Rodar(pl_009n), "[GBA01]: 708 - Rejeição: NFC-e não pode referenciar documento fiscal.\r\nVerifique o Campo: ");
  Mudar("refNFe_BA02", "35261211222333000181650010000010011000001232");
  EXPECT_EQ(Rodar(pl_009n).substr(0, 15), "[GB12a]: 708 - ");
  // List 1 reads the key of the old identifiers and the series rule is named GB07.
  Salvo(pl_007a);
  // The same series value as in the table above, where list 4 reports GB26_1. The rejection code
  // stays 266 and the name alone changes with the list.
  Mudar("serie_B07", "890");
  EXPECT_EQ(Rodar(pl_007a).substr(0, 14), "[GB07]: 266 - ");
}

// The rule has to notice an error on the item that was changed, whichever one that is, so several
// rows spoil the second item and leave the first intact. A rule that looked at the current or the
// first item alone would pass them.
TEST_F(NFCeRules, ItemRulesFailAtTheFirstItemThatBreaksThem) {
  Relogio relogio(kEmissao + 60);
  // The item number counts from 1. The failure is written out in full, since these rows are few
  // and the texts also serve the check at the end that each rule has a row.
  struct Caso {
    int item;
    std::vector<std::pair<std::string, std::string>> mudar;
    std::string falha;
  } casos[] = {
      {2, {{"CFOP_I08", "5949"}}, "[GI08.9]: 725 - Rejeição: NFC-e com CFOP inválido.\r\nVerifique o Campo: CFOP_I08"},
      {2, {{"cEAN_I03", "1234567890123"}}, "[GI03]: 611 - Rejeição: cEAN inválido.\r\nVerifique o Campo: cEAN_I03"},
      {2,
       {{"indTot_I17b", "0"}},
       "[GI17b]: 774 - Rejeição: NFC-e com indicador de item não participante do total.\r\nVerifique o Campo: "
       "indTot_I17b"},
      {1,
       {{"vProd_I11", "30.05"}},
       "[GI10.a]: 629 - Rejeição: Valor do Produto difere do Valor Unitário de Comercialização e Quantidade "
       "Comercial.\r\nVerifique o Campo: vProd_I11"},
      {1,
       {{"vICMS_N17", "9.00"}},
       "[GN17]: 528 - Rejeição: Valor do ICMS difere do produto BC e Alíquota.\r\nVerifique o Campo: vICMS_N17"},
      // A relieved amount of zero written with a comma is still zero.
      {2,
       {{"motDesICMS_N28", "9"}, {"vICMS_N17", "0,00"}},
       "[GN28.2]: 627 - Rejeição: O valor do ICMS desonerado deve ser informado.\r\nVerifique o Campo: "
       "motDesICMS_N28"},
      {2,
       {{"vICMSST_N23", "1.00"}, {"CEST_I05c", ""}, {"vST_W06", "1.00"}},
       "[GN23.10]: 806 - Rejeição: Operação com ICMS-ST sem informação do CEST.\r\nVerifique o Campo: vICMSST_N23"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mudar.front().first);
    Salvo(pl_009n);
    TXmlDataSetNFCe* h = ds_.FindDataSet("H");
    h->First();
    // Starts at 1, so item 1 makes no move and item 2 makes one Next.
    for (int i = 1; i < c.item; ++i) h->Next();
    // Fields outside group H aren't affected by the item chosen. In the last row the two item
    // fields change on the second item while vST_W06 changes in the totals, so that the document
    // total agrees with the new ST amount.
    for (const auto& [campo, valor] : c.mudar) Mudar(campo, valor);
    EXPECT_EQ(Rodar(pl_009n), c.falha);
  }
  // A zero ST amount (any writing) is no amount; without CEST the item then passes GN23.10.
  Salvo(pl_009n);
  ds_.FindDataSet("H")->Next();
  Mudar("vICMSST_N23", "0,00");
  Mudar("CEST_I05c", "");
  EXPECT_EQ(Rodar(pl_009n), "");
}

TEST_F(NFCeRules, TotalsPaymentsTransportAndExportFailOnTheirOwnMutation) {
  Relogio relogio(kEmissao + 60);
  // A row that changes the total also adjusts the payment, or a payment rule might answer in its
  // place. With 60.01 the second payment becomes 50.01, since 20.00 + 50.01 - 10.00 of change
  // gives 60.01. In the pl_008i row it becomes 40.01, because 20.00 + 40.01 reaches the total
  // without counting any change.
  struct Caso {
    TVersaoEsquema v;
    std::vector<std::pair<std::string, std::string>> mudar;
    std::string inicio;  // the start of the first failure ("" passes)
  } casos[] = {
      {pl_009n, {{"vBC_W03", "30.40"}}, ""},
      {pl_009n, {{"vBC_W03", "30.60"}}, "[GW03]: 531 - "},
      // List 4 compares the document total exactly; lists 1 to 3 within 0.50.
      {pl_009n, {{"vNF_W16", "60.01"}, {"vPag_YA03", "50.01"}}, "[GW16]: 610 - "},
      {pl_008i, {{"vNF_W16", "60.01"}, {"vPag_YA03", "40.01"}}, ""},
      {pl_009n, {{"vNF_W16", "200000.01"}}, "[GW16_30]: 780 - "},
      {pl_009n, {{"modFrete_X02", "0"}}, "[GX02]: 753 - "},
      {pl_009n, {{"xNome_X06", "Transportadora"}}, "[GX03]: 754 - "},
      {pl_009n, {{"vServ_X12", "10.00"}}, "[GX11]: 755 - "},
      {pl_009n, {{"placa_X19", "ABC1234"}}, "[GX18]: 756 - "},
      {pl_009n, {{"vagao_X25a", "V1"}}, "[GX25a]: 758 - "},
      {pl_009n, {{"nFat_Y03", "1"}}, "[GY01]: 760 - "},
      {pl_009n, {{"xPed_ZB03", "P1"}}, "[GZB01]: 762 - "},
      {pl_009n, {{"UFSaidaPais_ZA02", "SP"}}, "[GZA01_41]: 814 - "},
      // GZA01_30 looks at the fields group Z defines, not at their values (below).
      {pl_008i, {{"UFSaidaPais_ZA02", "SP"}}, ""},
      {pl_009n, {{"tPag_YA02", "14"}}, "[YA02-10]: 857 - "},
      // Payments: 20.00 + 50.00 against 60.00 with 10.00 of change.
      {pl_009n, {{"vTroco_YA09", "9.00"}}, "[YA09_10]: 869 - "},
      {pl_009n, {{"vTroco_YA09", "0.00"}}, "[YA03_20]: 866 - "},
      {pl_009n, {{"vPag_YA03", "39.97"}, {"vTroco_YA09", ""}}, "[YA03_10]: 865 - "},
      {pl_009n, {{"vPag_YA03", "39.99"}, {"vTroco_YA09", ""}}, ""},
      {pl_009n, {{"vFCP_W04h", "0.01"}}, "[W04b_10]: 861 - "},
      {pl_009n, {{"vICMSDeson_W04a", "0.60"}}, "[GW04a_10]: 795 - "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(VersaoEsquemaToStr(c.v) + " " + c.mudar.front().first + "=" + c.mudar.front().second);
    Salvo(c.v);
    for (const auto& [campo, valor] : c.mudar) Mudar(campo, valor);
    // For a row that should pass, one character is taken instead of none. A cut of length 0 would
    // be empty for any failure and would match the empty expectation; with length 1 a failure
    // shows its opening bracket and the row fails.
    EXPECT_EQ(Rodar(c.v).substr(0, c.inicio.size() + (c.inicio.empty() ? 1 : 0)), c.inicio);
  }
  // Sums in decimal: 0.10 and 0.20 of FCP make exactly 0.30.
  Salvo(pl_009n);
  TXmlDataSetNFCe* h = ds_.FindDataSet("H");
  h->First();
  // The pair is chosen because binary floating point gives 0.30000000000000004 for 0.1 + 0.2,
  // which an exact comparison with 0.30 would refuse. The item's value goes to the record on which
  // H stands, hence the Next between the two changes and the total after them.
  Mudar("vFCP_N17c", "0.10");
  h->Next();
  Mudar("vFCP_N17c", "0.20");
  Mudar("vFCP_W04h", "0.30");
  EXPECT_EQ(Rodar(pl_009n), "");
  // GW04a_10 sums the relief of group N's records as the group presents them, those of the item on
  // which group H stands, not every item's (before, the relief of every item was summed).
  Mudar("vICMSDeson_N28a", "2.00");
  h->First();
  Mudar("vICMSDeson_N28a", "1.00");
  // The first item has 1.00 of relief and the second 2.00. With H on the first item a total of
  // 3.00, the sum of both, is refused; with H on the second a total of 1.00 is refused, since the
  // group then presents 2.00.
  struct Desonerado {
    bool segundo;  // group H on the second item, else on the first
    const char* total;
    const char* falha;
  } desonerados[] = {{false, "1.00", ""},
                     {false, "3.00", "[GW04a_10]: 795 - "},
                     {true, "2.00", ""},
                     {true, "1.00", "[GW04a_10]: 795 - "}};
  for (const auto& d : desonerados) {
    SCOPED_TRACE(std::string(d.segundo ? "segundo " : "primeiro ") + d.total);
    // Back to the first item in each row, since the row before may have left H on the second one
    // and the position of H is what is being tested.
    h->First();
    if (d.segundo) h->Next();
    Mudar("vICMSDeson_W04a", d.total);
    EXPECT_EQ(Rodar(pl_009n, "only:GW04a_10").substr(0, std::string(d.falha).size()), d.falha);
  }
  // GZA01_30 refuses an NFC-e whose group Z defines the older layout's export fields, whatever their
  // values (before, the package's own export fields were read by their values); an NF-e passes.
  {
    std::ifstream in(kDados + "NFCeDataSets_pl008a.xml", std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as the
    // declaration of a function. The empty braces stand for the end-of-stream iterator.
    std::string dicionario((std::istreambuf_iterator<char>(in)), {});
    const std::string campo = "<campo nome=\"UFSaidaPais_ZA02\"";
    // The insertion point comes from this search. If the field were missing, insert would be
    // called with npos and throw out_of_range, so the test stops here with a clearer failure.
    ASSERT_NE(dicionario.find(campo), std::string::npos);
    // Put directly before an existing field of group Z, the new one lands in the same group. The
    // coupon has no value for it, and the rule must fail all the same because the definition is
    // enough.
    dicionario.insert(dicionario.find(campo),
                      "<campo nome=\"UFEmbarq_ZA02\" tamanho=\"2\" visible=\"s\" tpnode=\"elemento\"/>\n      ");
    const fs::path arquivo = dir_ / "NFCeDataSets_embarque.xml";
    // The stream is a temporary, destroyed at the end of the statement. That closes and flushes
    // the file before Salvo reads it through the dictionary path.
    std::ofstream(arquivo, std::ios::binary) << dicionario;
    Salvo(pl_008i, arquivo.string());
    EXPECT_EQ(Rodar(pl_008i, "only:GZA01_30").substr(0, 19), "[GZA01_30]: 814 - R");
    // The dictionary still defines the older field; with the model no longer 65 the rule lets the
    // document pass.
    Mudar("mod_B06", "55");
    EXPECT_EQ(Rodar(pl_008i, "only:GZA01_30"), "");
  }
  // An export CFOP without the place of shipment: the rule's rejection under the package's names.
  Salvo(pl_009n);
  ds_.FindDataSet("H")->First();
  Mudar("CFOP_I08", "7102");
  EXPECT_EQ(Rodar(pl_009n).substr(0, 16), "[GI08.8]: 526 - ");
}

TEST_F(NFCeRules, EmissionTimesAreWholeDateTimesWithTheDocumentsOwnOffset) {
  // Saved once for all rows. The rules run in Rodar and not at this save, so no clock has to be
  // installed yet.
  Salvo(pl_009n);
  // The rows close in on the tolerance from both sides: 330 seconds of difference pass and 360
  // fail, before as well as after the clock. An empty dhEmi keeps the coupon's own time, 10:00 at
  // -03:00.
  struct Caso {
    std::int64_t agora;
    std::string dhEmi;
    std::string regra;  // "" passes
  } casos[] = {
      {kEmissao - 6 * 60, "", "GB09.1"},             // 6 minutes after the clock
      {kEmissao - 5 * 60 - 30, "", ""},              // 5 minutes 30 seconds after
      {kEmissao + 6 * 60, "", "GB09_4"},             // 6 minutes before
      {kEmissao + 5 * 60 + 30, "", ""},              // 5 minutes 30 seconds before
      // 23:58 against 00:02 of the next day: 4 minutes before, not 1,436 after.
      {1797649320, "2026-12-18T23:58:00-03:00", ""},
      // The same clock time read at -04:00 is an hour later.
      {kEmissao, "2026-12-18T10:00:00-04:00", "GB09.1"},
      {kEmissao + 3600, "2026-12-18T10:00:00-04:00", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dhEmi + " " + std::to_string(c.agora));
    // Lives for one pass of the loop, so each row has its own clock.
    Relogio relogio(c.agora);
    if (!c.dhEmi.empty()) Mudar("dhEmi_B09", c.dhEmi);
    // Each of the two rules is run alone, so no other rule can answer first. The second runs only
    // when the first has passed, because an emission can't be both ahead of the clock and behind
    // it.
    std::string r = Rodar(pl_009n, "only:GB09.1");
    if (r.empty()) r = Rodar(pl_009n, "only:GB09_4");
    // Keeps the bracketed name alone. An empty text has no bracket, so npos + 1 becomes 0 and the
    // result is empty, which is what a passing row expects.
    EXPECT_EQ(r.substr(0, r.find(']') + 1), c.regra.empty() ? "" : "[" + c.regra + "]");
    // Rows with an empty dhEmi rely on the coupon's time, and the document isn't saved again
    // between rows, so the time is put back here.
    Mudar("dhEmi_B09", "2026-12-18T10:00:00-03:00");
  }
  // Offline contingency: six days back passes, seven fail (from the date's midnight).
  Relogio relogio(kEmissao + 6 * 86400);
  Mudar("tpEmis_B22", "9");
  EXPECT_EQ(Rodar(pl_009n, "only:GB09_5"), "");
  // Takes over from the clock above while that guard is still alive; both end with the test.
  // Counted from midnight of 18 December, the earlier clock is at 6 days and 10 hours and this one
  // at 7 days and 10 hours.
  Relogio depois(kEmissao + 7 * 86400);
  EXPECT_EQ(Rodar(pl_009n, "only:GB09_5").substr(0, 9), "[GB09_5]:");
}

// A name is skipped wherever it stands in the text, also inside a longer name; "only:" makes the rest
// of the text (from its sixth character) the one rule that runs.
TEST_F(NFCeRules, ExceptionFormsAreReadAsSubstrings) {
  Relogio relogio(kEmissao + 60);
  Salvo(pl_009n);
  // Has no document: Ignorada decides from the exceptions text and the rule's name.
  TvizControllerRulesNFCe c;
  // Some rows traced: GB12.1 as the text contains the name GB12, so both are skipped, whereas GE10
  // doesn't contain GE10.1. With only:GB11,GB12 the rest after the prefix is GB11,GB12 as one
  // name, which isn't GB11, so GB11 is skipped as well. With nothing after the prefix no rule is
  // singled out and GB11 runs. The prefix may be written in capitals.
  struct Caso {
    std::string excecoes, nome;
    bool ignorada;
  } casos[] = {
      {"", "GE10", false},           {"GE10", "GE10", true},          {"GE10", "GE10.1", false},
      {"GB12.1", "GB12", true},      {"GB12.1", "GB12.1", true},      {"only:GB09.1", "GB09.1", false},
      {"only:GB09.1", "GB11", true}, {"ONLY:GB09.1", "GB11", true},   {"ONLY:GB09.1", "GB09.1", false},
      {"only:", "GB11", false},      {"GB11 GI08.1", "GI08", true},   {"only:GB11,GB12", "GB11", true},
  };
  for (const auto& k : casos) {
    c.ExcecoesDeRegras = k.excecoes;
    EXPECT_EQ(c.Ignorada(k.nome), k.ignorada) << k.excecoes << " / " << k.nome;
  }
  // Skipping the rule the document breaks lets the run pass.
  Mudar("tpNF_B11", "0");
  // Shows first that the document does fail, or the pass below would prove nothing. The second run
  // has to name GI08.1 too, since an entry document whose items have exit CFOPs breaks that rule
  // once GB11 is out of the way.
  EXPECT_EQ(Rodar(pl_009n).substr(0, 7), "[GB11]:");
  EXPECT_EQ(Rodar(pl_009n, "GB11 GI08.1"), "");
}

// The rules run on the saved document: the one they refuse is in the batch when the failure reaches
// the caller, who decides what is signed (the TX2 conversion ends on it).
TEST_F(NFCeRules, TheSaveRunsTheRulesOnTheSavedDocumentAndRaisesTheFirstFailure) {
  // Installed before the typing, because here the save itself runs the rules and the clock rules
  // are among them.
  Relogio relogio(kEmissao + 60);
  ds_.SetVersaoEsquema(pl_009n);
  ds_.SetXMLDicionario(ArquivoDicionarioNFCe(kDados, pl_009n));
  ds_.SetDiretorioLogErro(dir_.string());
  // Salvo isn't used in this test: it changes the two homologation texts after the save, which
  // would be too late for rules that run during it. That is why their rules, GE04 and GI04_1, are
  // skipped below instead.
  ds_.ValidaRegrasNegocio = true;
  ds_.ExcecoesDeRegras = "GE04 GI04_1";  // the coupon's names are not the homologation ones
  nfce_fixture::Tipar(ds_, nfce_fixture::Cupom(pl_009n, 2));
  EXPECT_EQ(ds_.LoteNFCe().size(), 1u);
  auto entrada = nfce_fixture::Cupom(pl_009n, 2, "1002");
  // Inserted before the last entry, so the sequence still ends as the coupon's does and the
  // changed value is already typed when that end is reached. The number 1002 given above
  // identifies this document in the batch.
  entrada.insert(entrada.end() - 1, {"tpNF_B11", "0"});
  try {
    nfce_fixture::Tipar(ds_, entrada);
    // Reached when no exception came; without it a save that accepted the document would pass the
    // try block unnoticed.
    ADD_FAILURE() << "an entry NFC-e passed the rules";
  } catch (const vizNFCe::EvizNFCeRuleException& e) {
    EXPECT_EQ(e.Message(), "[GB11]: 706 - Rejeição: NFC-e para operação de entrada.\r\nVerifique o Campo: tpNF_B11");
  }
  // ASSERT and not EXPECT, because the next line indexes the second document and would read past
  // the end of a batch that had just one.
  ASSERT_EQ(ds_.LoteNFCe().size(), 2u);
  EXPECT_NE(ds_.LoteNFCe()[1].find("<nNF>1002</nNF><dhEmi>"), std::string::npos);
}

// Two refusals that come from the setup and not from a rule. The steps build on each other: first
// no document at all, then a document with a schema version that has no list. Both must leave no
// rule object alive.
TEST_F(NFCeRules, RunsWithoutDocumentPackageOrCheckAreRefused) {
  TvizControllerRulesNFCe c;
  c.ExcecoesDeRegras = "only:GB11";
  try {
    c.AplicarRegras();
    ADD_FAILURE();
  } catch (const vizNFCe::EvizNFCeRuleException& e) {
    // The same exception type as for a broken rule, so the text is what tells them apart: it has
    // no bracketed name and no code.
    EXPECT_EQ(e.Message(), "DataSet não configurado para validação da NFCe.");
  }
  EXPECT_EQ(c.RegrasVivas(), 0u);
  Salvo(pl_009n);
  c.NFCeDataSet = &ds_.Ativo();
  // One past pl_009o, a value that maps to no manual version. The document is set before it, or
  // the run would stop at the missing data set as above and this check would not be reached.
  c.VersaoEsquema = static_cast<TVersaoEsquema>(pl_009o + 1);
  EXPECT_THROW(c.AplicarRegras(), vizNFCe::EvizNFCeVersaoManualException);
  EXPECT_EQ(c.RegrasVivas(), 0u);
}

namespace {

// A one-field mutation of the valid coupon (with what it needs to reach the rule) and the first
// failure it gives. The rules named in `pular` are skipped, for a rule an earlier one shadows.
struct Mutacao {
  // Chosen per row because lists differ: a rule present in one list alone needs a version that
  // leads to that list, and the fields have to exist in that version's dictionary.
  TVersaoEsquema v;
  int item;  // 0: the document; else the item changed
  // Must have at least one change, since the trace text takes the first one. Document fields may
  // stand beside item fields in the same row; they go to their own groups whatever the item
  // number.
  std::vector<std::pair<std::string, std::string>> mudar;
  // Passed on as the exceptions text and read by substring, so a longer name also silences the
  // shorter names inside it: GB11a skips GB11, and GI08.1c skips GI08.1. Check that the name
  // doesn't contain the rule the row is about, which would then not run.
  const char* pular;
  // The field comes before the message here, the reverse of the first table of mutations. The rule
  // must stay directly before its code: the last test finds the rows in the source text by a
  // quoted name followed by a quoted three-digit code and a comma.
  const char *regra, *codigo, *campo, *mensagem;
};

// clang-format off
// The identification and the issuer.
const Mutacao kMutacoesIdentificacao[] = {
    {pl_009n, 0, {{"mod_B06", "55"}}, "GB06_2",
     "GB06_4", "775", "mod_B06",
     "Rejeição: Modelo da NFC-e diferente de 65 "},
    {pl_009n, 0, {{"procEmi_B26", "1"}, {"serie_B07", "890"}, {"tpEmis_B22", "9"}}, "GB22.1",
     "GB26_3", "370", "procEmi_B26",
     "Rejeição: Nota fiscal avulsa com tipo de emissão inválida"},
    {pl_009n, 0,
     {{"tpEmis_B22", "3"},
      {"xJust_B29", "Falha de comunicação com a SEFAZ"},
      {"dhCont_B28", "2026-12-18T09:00:00-03:00"}},
     "GB22_3,GB07_1",
     "GB22_5", "782", "tpEmis_B22",
     "Rejeição: NFC-e não é autorizada pelo SCAN"},
    {pl_009n, 0, {{"tpEmis_B22", "6"}}, "GB22.1,GB22_3",
     "GB22_6", "713", "tpEmis_B22",
     "Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada"},
    {pl_009n, 0,
     {{"tpEmis_B22", "2"},
      {"xJust_B29", "Falha de comunicação com a SEFAZ"},
      {"dhCont_B28", "2026-12-18T09:00:00-03:00"}},
     "",
     "GB22_34", "714", "tpEmis_B22",
     "Rejeição: NFC-e com opção de contingência inválida (tpEmis=2, 4 (a critério da UF) ou 5)"},
    {pl_009n, 0, {{"dhEmi_B09", "2026-12-18T10:07:00-03:00"}}, "",
     "GB09.1", "703", "dhEmi_B09",
     "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento"},
    {pl_009n, 0, {{"dhEmi_B09", "2026-12-18T09:50:00-03:00"}}, "",
     "GB09_4", "704", "dhEmi_B09",
     "Rejeição: NFC-e Data-Hora de emissão atrasada"},
    {pl_009n, 0,
     {{"tpEmis_B22", "9"},
      {"xJust_B29", "Falha de comunicação com a SEFAZ"},
      {"dhCont_B28", "2026-12-10T09:00:00-03:00"},
      {"dhEmi_B09", "2026-12-10T10:00:00-03:00"}},
     "GB09_4",
     "GB09_5", "776", "dhEmi_B09",
     "Rejeição: NFC-e contingência offline com Data-Hora de emissão atrasada"},
};

// The recipient and the pickup and delivery places.
const Mutacao kMutacoesDestinatario[] = {
    {pl_009n, 0, {{"CPF_F02a", "12345678900"}}, "",
     "GF02a", "540", "CPF_F02a",
     "Rejeição: CPF do local de Retirada inválido"},
    {pl_009n, 0, {{"UF_F09", "SP"}, {"cMun_F07", "3550309"}}, "",
     "GF07.1", "276", "cMun_F07",
     "Rejeição: Código Município do Local de Retirada inexistente"},
    {pl_009n, 0, {{"CNPJ_G02", "11222333000182"}}, "",
     "GG02", "514", "CNPJ_G02",
     "Rejeição: CNPJ do local de Entrega inválido"},
    {pl_009n, 0, {{"UF_G09", "EX"}, {"cMun_G07", "1234567"}}, "",
     "GG07", "515", "cMun_G07",
     "Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF = EX"},
    {pl_009n, 0, {{"UF_G09", "SP"}, {"cMun_G07", "5002704"}}, "",
     "GG07.2", "279", "cMun_G07",
     "Rejeição: Código do Município do Local de Entrega difere da UF do Local de Entrega"},
};

// The items and their taxes (item 0: the document, else the item changed).
const Mutacao kMutacoesItens[] = {
    {pl_009n, 2, {{"cEANTrib_I12", "1234567890123"}}, "",
     "GI12", "612", "cEANTrib_I12",
     "Rejeição: cEANTrib inválido"},
    {pl_009n, 1, {{"xProd_I04", "PICANHA KG"}}, "",
     "GI04_1", "373", "xProd_I04",
     "Rejeição: Descrição do primeiro item diferente de NOTA FISCAL EMITIDA EM AMBIENTE DE "
     "HOMOLOGACAO - SEM VALOR FISCAL"},
    {pl_009n, 2, {{"NCM_I05", "99"}}, "",
     "GI05_4", "793", "NCM_I05",
     "Rejeição: NFC-e com NCM incompatível"},
    {pl_009n, 0, {{"tpNF_B11", "0"}}, "GB11",
     "GI08.1", "519", "CFOP_I08",
     "Rejeição: CFOP de saída para NF-e de entrada"},
    {pl_009n, 0, {{"idDest_B11a", "2"}}, "GB11a",
     "GI08.1c", "733", "CFOP_I08",
     "Rejeição: CFOP de operação interna e idDest <> 1"},
    {pl_007a, 0, {{"xLgr_E06", "Rua A"}, {"UF_E12", "RJ"}, {"cMun_E10", "3304557"}, {"cPais_E14", "1058"}}, "GE12",
     "GI08.4", "522", "CFOP_I08",
     "Rejeição: CFOP de Operação Estadual e UF emitente difere UF destinatário"},
    {pl_009n, 2, {{"UF_E12", "SP"}, {"cMun_E10", "3550308"}, {"CFOP_I08", "6102"}}, "GI08.9",
     "GI08.5", "523", "CFOP_I08",
     "Rejeição: CFOP não é de Operação Estadual e UF emitente igual UF destinatário"},
    {pl_009n, 2, {{"CFOP_I08", "3102"}, {"NCM_I05", "0201"}}, "",
     "GI08.6", "524", "CFOP_I08",
     "Rejeição: CFOP de operação com Exterior e não informado NCM completo"},
    {pl_009n, 2, {{"CFOP_I08", "3102"}}, "",
     "GI08.7", "525", "CFOP_I08",
     "Rejeição: CFOP de importação e não informado dados da DI"},
    {pl_009n, 2, {{"CFOP_I08", "3102"}}, "GI08.7",
     "GI08.7a", "597", "CFOP_I08",
     "Rejeição: CFOP de importação e não informado dados da IPI"},
    {pl_009n, 2, {{"CFOP_I08", "3102"}}, "GI08.7,GI08.7a",
     "GI08.7b", "599", "CFOP_I08",
     "Rejeição: CFOP de importação e não informado dados da II"},
    {pl_009n, 2, {{"CFOP_I08", "5301"}}, "GI08.9,GN12_44",
     "GI08.04", "770", "CFOP_I08",
     "Rejeição: CFOP Inexistente"},
    {pl_009n, 2, {{"CFOP_I08", "5933"}}, "",
     "GI08_160", "374", "CFOP_I08",
     "Rejeição: CFOP incompatível com o grupo de tributação"},
    {pl_009n, 2, {{"cMunFG_U05", "3550308"}}, "",
     "GI08_170", "374", "CFOP_I08",
     "Rejeição: CFOP incompatível com o grupo de tributação"},
    {pl_009n, 2, {{"qTrib_I14", "2.0000"}}, "",
     "GI10.a1", "630", "vProd_I11",
     "Rejeição: Valor do Produto difere do produto Valor Unitário de Tributação e Quantidade Tributável"},
    {pl_009n, 2, {{"qTrib_I14", "2.0000"}}, "GI10.a1",
     "GI14.a", "630", "vProd_I11",
     "Rejeição: Valor do Produto difere do Valor Unitário de Tributação e Quantidade Tributável"},
    {pl_009n, 2, {{"vDesc_I17", "30.01"}}, "",
     "GI17_100", "483", "vDesc_I17",
     "Rejeição: Valor do desconto maior que valor do produto"},
    {pl_009n, 2, {{"nDraw_I51", "12345678901"}}, "",
     "GI50.10", "336", "idDest_B11a",
     "Rejeição: Informado o grupo de exportação no item em operação que não é com exterior"},
    {pl_009n, 2, {{"vEncIni_LA15", "2.000"}, {"vEncFin_LA16", "1.000"}}, "",
     "GLA16_10", "380", "vEncIni_LA15",
     "Rejeição: Valor do Encerrante final não é superior ao Encerrante inicial"},
    {pl_009n, 0, {{"CRT_C21", "1"}}, "",
     "GN12_1", "590", "CST_N12",
     "Rejeição: Informado CST para emissor do Simples Nacional (CRT=1)"},
    {pl_009n, 2, {{"CSOSN_N12a", "102"}}, "",
     "GN12a", "591", "CST_N12a",
     "Rejeição: Informado CSOSN para emissor que não é do Simples Nacional (CRT diferente de 1)"},
    {pl_009n, 1, {{"CST_N12", "50"}}, "",
     "GN12_1a", "766", "CST_N12",
     "Rejeição: NFC-e com CST 50-Suspensão"},
    {pl_009n, 1, {{"CST_N12", "51"}}, "",
     "GN12_1b", "740", "CST_N12",
     "Rejeição: NFC-e com CST 51-Diferimento"},
    {pl_009n, 2, {{"UFST_N24", "SP"}, {"pBCOp_N25", "10.0000"}}, "",
     "GN12_1c", "741", "CST_N12",
     "Rejeição: NFC-e com Partilha de ICMS entre UF"},
    {pl_009n, 1, {{"CST_N12", "10"}}, "",
     "GN12_30", "766", "CST_N12",
     "Rejeição: Item com CST indevido"},
    {pl_009n, 1, {{"CST_N12", "90"}, {"modBCST_N18", "4"}}, "",
     "GN12_34", "381", "CST_N12",
     "Rejeição: Grupo de tributação ICMS90, informando"},
    {pl_009n, 1, {{"CFOP_I08", "5405"}}, "",
     "GN12_40", "382", "CFOP_I08",
     "Rejeição: CFOP não permitido para o CST informado"},
    {pl_009n, 2, {{"CFOP_I08", "5102"}}, "",
     "GN12_44", "382", "CFOP_I08",
     "Rejeição: CFOP não permitido para o CST informado"},
    {pl_009n, 1, {{"CRT_C21", "1"}, {"CSOSN_N12a", "101"}}, "GN12_1",
     "GN12a_20", "383", "CSOSN_N12a",
     "Rejeição: Item com CSOSN indevido"},
    {pl_009n, 1, {{"CRT_C21", "1"}, {"CSOSN_N12a", "900"}, {"modBCST_N18", "4"}}, "GN12_1,GN12a_20",
     "GN12a_34", "385", "CSOSN_N12a",
     "Rejeição: Grupo de tributação ICMS900, informando dados do ICMS-ST"},
    {pl_009n, 2, {{"CRT_C21", "1"}, {"CSOSN_N12a", "102"}}, "GN12_1,GN12a_20",
     "GN12a_40", "386", "CSOSN_N12a",
     "Rejeição: CFOP não permitido para o CSOSN informado"},
    {pl_009n, 1, {{"CRT_C21", "1"}, {"CSOSN_N12a", "500"}}, "GN12_1,GN12a_20",
     "GN12a_44", "386", "CSOSN_N12a",
     "Rejeição: CFOP não permitido para o CSOSN informado"},
    {pl_009n, 1, {{"motDesICMS_N28", "7"}}, "",
     "GN28", "625", "motDesICMS_N28",
     "Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM"},
    {pl_009n, 2, {{"motDesICMS_N28", "7"}}, "GN28",
     "GN28_20", "626", "motDesICMS_N28",
     "Rejeição: CFOP de operação isenta para ZFM diferente do previsto"},
    {pl_009n, 2, {{"vBCUFDest_NA03", "30.00"}}, "",
     "NA01_10", "807", "Grupo ICMSUFDest",
     "Rejeição:  NFC-e com grupo de ICMS para a UF do destinatário"},
    {pl_009n, 1, {{"CST_O09", "50"}, {"NCM_I05", "0201"}}, "GO01",
     "GO07", "529", "",
     "Rejeição: NCM de informação obrigatória para produto tributado pelo IPI"},
    {pl_009n, 1, {{"CST_O09", "02"}, {"cEnq_O06", "999"}}, "GO01",
     "GO09_10", "388", "cEnq_O06",
     "Rejeição: Código de Situação Tributária do IPI incompatível com o Código de Enquadramento "
     "Legal do IPI"},
    {pl_009n, 2, {{"cMunFG_U05", "3550308"}}, "GI08_170",
     "GU01", "530", "",
     "Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal"},
    {pl_009n, 2, {{"IM_C19", "123"}, {"cMunFG_U05", "1234567"}}, "GI08_170",
     "GU05", "287", "cMunFG_U05",
     "Rejeição: Código do município de ocorrência do fato gerador do ISSQN"},
    {pl_009n, 2, {{"IM_C19", "123"}, {"cMun_U14", "1234567"}}, "GI08_170",
     "GU14_10", "390", "cMun_U14",
     "Rejeição: Nota Fiscal com grupo de devolução de tributos"},
    {pl_009n, 1, {{"tpOp_J02", "1"}}, "",
     "GJ01", "736", "tpOp_J02",
     "Rejeição: NFC-e com grupo de Veículos novos"},
    {pl_009n, 1, {{"tpArma_L02", "0"}}, "",
     "GL01", "738", "tpArma_L02",
     "Rejeição: NFC-e com grupo de Armamentos"},
    {pl_007a, 1, {{"cProdANP_L102", "210203001"}}, "",
     "GL101", "739", "cProdANP_L102",
     "Rejeição: NFC-e com grupo de Combustível"},
    {pl_009n, 1, {{"cEnq_O06", "999"}}, "",
     "GO01", "742", "",
     "Rejeição: NFC-e com grupo do IPI"},
    {pl_009n, 1, {{"vII_P04", "1.00"}}, "",
     "GP01", "743", "",
     "Rejeição: NFC-e com grupo do II"},
    {pl_009n, 1, {{"vPIS_R06", "1.00"}}, "",
     "GR01", "746", "",
     "Rejeição: NFC-e com grupo do PIS-ST"},
    {pl_009n, 1, {{"vCOFINS_T06", "1.00"}}, "",
     "GT01", "749", "",
     "Rejeição: NFC-e com grupo do COFINS-ST"},
    {pl_009n, 1,
     {{"cMunFG_U05", "3550308"},
      {"orig_N11", ""},
      {"CST_N12", ""},
      {"modBC_N13", ""},
      {"vBC_N15", ""},
      {"pICMS_N16", ""},
      {"vICMS_N17", ""}},
     "GI08_170,GU01",
     "GU01_1", "592", "",
     "Rejeição: A NF-e deve ter pelo menos um item de produto sujeito ao ICMS"},
};

// The totals, transport, billing, payment and export.
const Mutacao kMutacoesTotais[] = {
    {pl_009n, 0, {{"CPF_E03", ""}, {"vNF_W16", "10000.01"}}, "GW16",
     "GW16b", "750", "vNF_W16",
     "Rejeição: NFC-e com valor total superior ao permitido para destinatário não identificado (Código)"},
    {pl_008c, 0, {{"xNome_E04", ""}, {"vNF_W16", "10000.01"}}, "GW16,GE04",
     "GW16c", "751", "vNF_W16",
     "Rejeição: NFC-e com valor total superior ao permitido para destinatário não identificado (Nome)"},
    {pl_008c, 0, {{"vNF_W16", "10000.01"}}, "GW16",
     "GW16d", "752", "vNF_W16",
     "Rejeição: NFC-e com valor total superior ao permitido para destinatário não identificado "
     "(Endereço)"},
    {pl_008i, 0, {{"vPag_YA03", "50.00"}}, "",
     "GW16e", "767", "vNF_W16",
     "Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal"},
    {pl_009n, 0, {{"indPres_B25b", "4"}}, "GE01_2,GE05_2",
     "GX03_2", "786", "indPres_B25b",
     "Rejeição: NFC-e de entrega a domicílio sem dados do Transportador"},
    {pl_009n, 2, {{"CFOP_I08", "5656"}}, "",
     "GX04_1", "362", "CFOP_I08",
     "Rejeição: Venda de combustível sem informação do Transportador"},
    {pl_009n, 0, {{"placa_X23", "ABC1234"}}, "",
     "GX22", "757", "",
     "Rejeição: NFC-e com dados de Reboque do veículo de Transporte"},
    {pl_009n, 0, {{"balsa_X25b", "B1"}}, "",
     "GX25b", "759", "balsa_X25b",
     "Rejeição: NFC-e com dados da Balsa de Transporte"},
    {pl_008i, 0, {{"tBand_YA06", "01"}}, "",
     "GYA04a_10", "496", "tpIntegra_YA04a",
     "Rejeição: Não informado o tipo de integração no pagamento com cartão de crédito / débito"},
    {pl_009n, 0, {{"idDest_B11a", "3"}}, "GB11a,GI08.1c",
     "GZA01_1", "355", "",
     "Rejeição: Informar o local de saída do Pais no caso da exportação "},
    {pl_009n, 0,
     {{"UFSaidaPais_ZA02", "SP"},
      {"xLocExporta_ZA03", "Santos"},
      {"xLocDespacho_ZA04", "Santos"}},
     "GZA01_41",
     "GZA01_2", "356", "",
     "Rejeição: Informar o local de saída do Pais somente no caso de exportação "},
    {pl_009n, 0, {{"vICMS_W04", "6.00"}}, "",
     "GW04", "532", "",
     "Rejeição: Total do ICMS difere do somatório dos itens"},
    {pl_009n, 0, {{"vBCST_W05", "1.00"}}, "",
     "GW05", "533", "",
     "Rejeição: Total da BC ICMS-ST difere do somatório dos itens"},
    {pl_009n, 0, {{"vST_W06", "1.00"}}, "",
     "GW06", "534", "",
     "Rejeição: Total do ICMS-ST difere do somatório dos itens"},
    {pl_009n, 0, {{"vProd_W07", "61.00"}}, "",
     "GW07", "564", "",
     "Rejeição: Total do Produto/Serviço difere do somatório dos itens"},
    {pl_009n, 0, {{"vFrete_W08", "1.00"}}, "",
     "GW08", "535", "",
     "Rejeição: Total do Frete difere do somatório dos itens"},
    {pl_009n, 0, {{"vSeg_W09", "1.00"}}, "",
     "GW09", "536", "",
     "Rejeição: Total do Seguro difere do somatório dos itens"},
    {pl_009n, 0, {{"vDesc_W10", "1.00"}}, "",
     "GW10", "537", "",
     "Rejeição: Total do Desconto difere do somatório dos itens"},
    {pl_009n, 0, {{"vII_W11", "1.00"}}, "",
     "GW11", "601", "vII_P04",
     "Rejeição: Total do vII difere do somatório dos itens"},
    {pl_009n, 0, {{"vIPI_W12", "1.00"}}, "",
     "GW12", "538", "",
     "Rejeição: Total do IPI difere do somatório dos itens"},
    {pl_009n, 0, {{"vPIS_W13", "1.50"}}, "",
     "GW13", "602", "vPIS_Q09",
     "Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS"},
    {pl_009n, 0, {{"vCOFINS_W14", "3.00"}}, "",
     "GW14", "603", "vCOFINS_S11",
     "Rejeição: Total do COFINS difere do somatório dos itens sujeitos ao ICMS"},
    {pl_009n, 0, {{"vOutro_W15", "1.00"}}, "",
     "GW15", "604", "vOutro_I17a",
     "Rejeição: Total do vOutro difere do somatório dos itens"},
    {pl_009n, 0, {{"vServ_W18", "1.00"}}, "",
     "GW18", "605", "vProd_I11",
     "Rejeição: Total do vServ difere do somatório do vProd dos itens sujeito ao ISSQN"},
    {pl_009n, 0, {{"vBC_W19", "1.00"}}, "",
     "GW19", "606", "vBC_U02",
     "Rejeição: Total do vBC do ISS difere do somatório dos itens"},
    {pl_009n, 0, {{"vISS_W20", "1.00"}}, "",
     "GW20", "607", "vISSQN_U04",
     "Rejeição: Total do ISS difere do somatório dos itens"},
    {pl_009n, 0, {{"vPIS_W21", "1.00"}}, "",
     "GW21", "608", "vPIS_Q09",
     "Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ISSQN"},
    {pl_009n, 0, {{"vCOFINS_W22", "1.00"}}, "",
     "GW22", "609", "vCOFINS_S11",
     "Rejeição: Total do COFINS difere do somatório dos itens sujeitos ao ISSQN"},
    {pl_009n, 2, {{"vDeducao_U07", "1.00"}, {"vDeducao_W22b", "3.00"}}, "GI08_170,GU01",
     "GW22b_1", "364", "vDeducao_W22b",
     "Rejeição: Total do valor da dedução do ISS difere do somatório dos itens"},
    {pl_009n, 2, {{"vOutro_U08", "1.00"}, {"vOutro_W22c", "3.00"}}, "GI08_170,GU01",
     "GW22c_1", "365", "vOutro_W22c",
     "Rejeição: Total de outras retenções difere do somatório dos itens"},
    {pl_009n, 2, {{"vDescIncond_U09", "1.00"}, {"vDescIncond_W22d", "3.00"}}, "GI08_170,GU01",
     "GW22d_1", "366", "vDescIncond_W22d",
     "Rejeição: Total do desconto incondicionado ISS difere do somatório dos itens"},
    {pl_009n, 2, {{"vDescCond_U10", "1.00"}, {"vDescCond_W22e", "3.00"}}, "GI08_170,GU01",
     "GW22e_1", "367", "vDescCond_W22e",
     "Rejeição: Total do desconto condicionado ISS difere do somatório dos itens"},
    {pl_009n, 2, {{"vISSRet_U11", "1.00"}, {"vISSRet_W22f", "3.00"}}, "GI08_170,GU01",
     "GW22f_1", "368", "vISSRet_W22f",
     "Rejeição: Total de ISS retido difere do somatório dos itens"},
    {pl_009n, 0, {{"safra_ZC02", "2026/2027"}}, "",
     "GZC01", "763", "",
     "Rejeição: NFC-e com dados de aquisição de Cana"},
    {pl_008c, 0, {{"tPag_YA02", ""}, {"vPag_YA03", ""}}, "GW16e",
     "GYA01b", "769", "",
     "Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento"},
};

// clang-format on

// The rules no change of the coupon makes fail, and why.
const std::pair<const char*, const char*> kSemMutacao[] = {
    {"GE16a_1", "its check passes every document: nothing to mutate"},
};

// Adds a runner for the mutation tables to the fixture. A test sets the clock and hands over a
// table, so a new case is a new row and no new code.
class NFCeRuleMutations : public NFCeRules {
 protected:
  // The array is taken by reference and its length deduced, so tables of different sizes go
  // through one method and the loop covers the whole table without a separate count.
  template <std::size_t N>
  void Conferir(const Mutacao (&aTabela)[N]) {
    for (const Mutacao& m : aTabela) {
      SCOPED_TRACE(std::string(m.regra) + " " + m.mudar.front().first + "=" + m.mudar.front().second);
      Salvo(m.v);
      TXmlDataSetNFCe* h = ds_.FindDataSet("H");
      h->First();
      // Items 0 and 1 both leave H on the first item, as the loop starts at 1. A row for the
      // document can therefore also change a field of the first item without saying so.
      for (int i = 1; i < m.item; ++i) h->Next();
      for (const auto& [campo, valor] : m.mudar) Mudar(campo, valor);
      const std::string esperado =
          "[" + std::string(m.regra) + "]: " + m.codigo + " - " + m.mensagem + ".\r\nVerifique o Campo: " + m.campo;
      // Compared in full, so with the rules of pular out of the way the expected rule must still
      // be the first to fail. A row with an empty pular also proves its place in the list against
      // the rules before it.
      EXPECT_EQ(Rodar(m.v, m.pular), esperado);
      EXPECT_NE(Log().find("EvizNFCeRuleException : " + esperado), std::string::npos);
    }
  }
};

}  // namespace

TEST_F(NFCeRuleMutations, IdentificationAndIssuer) {
  // The clock stands at 10:01. The rows of the clock rules move the emission instead of the clock:
  // 10:07 is 6 minutes ahead and fails GB09.1, 09:50 is 11 minutes behind and fails GB09_4. In the
  // contingency row the emission lies eight days back, beyond what GB09_5 allows.
  Relogio relogio(kEmissao + 60);
  Conferir(kMutacoesIdentificacao);
  // The key's check digit: the identifier's last digit and cDV_B23 changed alike pass GA03.
  Salvo(pl_009n);
  std::string id = ds_.Campo("Id_A03")->AsString();
  // The next lines read and replace the last character, which is undefined for an empty string.
  ASSERT_FALSE(id.empty());
  // The next digit, with 9 going round to 0: a final 4 becomes 5 and a final 9 becomes 0. The
  // result is a digit that differs from the right one whatever the coupon's key is, so the test
  // doesn't depend on its number.
  const std::string dv(1, id.back() == '9' ? '0' : static_cast<char>(id.back() + 1));
  id.back() = dv.front();
  Mudar("Id_A03", id);
  // Changed together with the identifier. With cDV_B23 alone altered, GA03 would see that the two
  // disagree and stop the run before GB23 checks the digit itself.
  Mudar("cDV_B23", dv);
  EXPECT_EQ(Rodar(pl_009n),
            "[GB23]: 253 - Rejeição: Dígito Verificador da chave de acesso composta inválida.\r\nVerifique o Campo: "
            "cDV_B23");
}

TEST_F(NFCeRuleMutations, RecipientAndPlaces) {
  // None of these rows is about time, yet they run the whole list up to their rule, clock rules
  // included, and need the clock near the emission.
  Relogio relogio(kEmissao + 60);
  Conferir(kMutacoesDestinatario);
}

TEST_F(NFCeRuleMutations, ItemsAndTheirTaxes) {
  // One guard serves the whole table: the coupon is saved again for each row, with the same
  // emission time.
  Relogio relogio(kEmissao + 60);
  Conferir(kMutacoesItens);
}

TEST_F(NFCeRuleMutations, TotalsTransportBillingPaymentAndExport) {
  Relogio relogio(kEmissao + 60);
  Conferir(kMutacoesTotais);
}

// Every registered rule has a mutation row (in the tables above or in the earlier tests of this
// file, which name the rule before its rejection code or in its failure text) or a stated reason.
TEST(NFCeRuleMutationTables, EveryRegisteredRuleHasAMutationRowOrAReason) {
  // The test reads its own source, so it needs the source tree at the path given at build time.
  // Comments are part of the text that is searched: a quoted rule name with its code written in a
  // comment would count as a row.
  std::ifstream in(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/nfce/NFCeRulesTest.cpp", std::ios::binary);
  ASSERT_TRUE(in);
  std::stringstream s;
  s << in.rdbuf();
  // Kept in a named variable because the regex iterators below point into it; the string returned
  // by str() would be gone after the statement.
  const std::string texto = s.str();
  std::set<std::string> comLinha;
  // The first pattern finds failure texts, a quoted bracketed name with colon and space, and the
  // second finds table rows. A changed field with a three-digit value, such as the series 890,
  // isn't taken for a rule: a brace follows its closing quote and not the comma that the pattern
  // asks for.
  for (const std::regex& e : {std::regex(R"re("\[([^\]"]+)\]: )re"), std::regex(R"re("([^"]+)",\s*"[0-9]{3}",)re")})
    for (std::sregex_iterator i(texto.begin(), texto.end(), e), fim; i != fim; ++i) comLinha.insert((*i)[1]);
  std::set<std::string> sem;
  for (const auto& [nome, motivo] : kSemMutacao) sem.insert(nome);
  for (const auto& r : RegistrosRegrasNFCe()) {
    const bool linha = comLinha.count(r.Nome) > 0, motivo = sem.count(r.Nome) > 0;
    EXPECT_TRUE(linha || motivo) << r.Nome << " has no mutation row";
    // Keeps the list of reasons honest in the other direction: once a row exists for a rule, its
    // entry in kSemMutacao has to go.
    EXPECT_FALSE(linha && motivo) << r.Nome << " has a row and a reason";
  }
}
