// The catalogue as registered: counts per namespace, element aliases, the cargo port type's
// operations and parameter records.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "tests/tms/TmsSupport.h"

using namespace tmstest;

namespace {

// Tally of one namespace's registered types. Contracts are the types that are neither enumeration
// nor array; members adds up the enumeration members of the namespace.
struct Counts {
  int contracts = 0, arrays = 0, enums = 0, members = 0;
  bool operator==(const Counts& o) const {
    return std::tie(contracts, arrays, enums, members) == std::tie(o.contracts, o.arrays, o.enums, o.members);
  }
};

// Registers the whole catalogue, then files each registered type under exactly one kind; the
// namespace keys appear as types are met, so one without types has no entry.
std::map<std::string, Counts> CountByNamespace() {
  RegisterAll();
  std::map<std::string, Counts> out;
  for (const auto* t : net::TRemotableRegistry::Instance().All()) {
    auto& c = out[t->Namespace];
    if (t->IsEnum) ++c.enums, c.members += static_cast<int>(t->EnumMembers.size());
    else if (t->IsArray) ++c.arrays;
    else ++c.contracts;
  }
  return out;
}

}  // namespace

// The table's rows read contracts, arrays, enumerations, members. The last column is 0 throughout
// and not compared per namespace; members are checked by the sums after the loop.
TEST(TmsCatalogue, RegistryCountsPerNamespace) {
  auto counts = CountByNamespace();
  // Contracts, arrays and enumerations of every namespace of the catalogue.
  const std::map<std::string, Counts> expected = {
      {"Serialization.Arrays", {0, 3, 0, 0}},
      {"Serialization.Message", {0, 1, 0, 0}},  // StreamBody
      {"Dominio.Enumeradores", {0, 0, 24, 0}},
      {"Dominio.ObjetosDeValor", {5, 1, 0, 0}},
      {"Dominio.ObjetosDeValor.CTe", {1, 1, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.CTe", {34, 19, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Carga", {33, 17, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Carga.MontagemCarga", {1, 1, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.ConfiguracaoContabil", {2, 1, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Documentos", {2, 2, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Enumeradores", {0, 1, 80, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Escrituracao", {1, 0, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Filial", {1, 0, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Financeiro", {3, 0, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Frete", {4, 1, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Frota", {8, 2, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.ICMS", {1, 0, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.ISS", {1, 0, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Localidade", {4, 0, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Logistica", {2, 1, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.NFe", {9, 7, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Pedido", {12, 5, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Pessoas", {6, 1, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Produtos", {1, 0, 0, 0}},
      {"Dominio.ObjetosDeValor.Embarcador.Usuarios", {1, 0, 0, 0}},
      {"Dominio.ObjetosDeValor.Enumerador", {0, 0, 1, 0}},
      {"Dominio.ObjetosDeValor.MDFe", {2, 2, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService", {5, 0, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.CTe", {17, 11, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.Carga", {40, 12, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.Carga.Agrupamento", {3, 2, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.Carga.Resumo", {3, 2, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.CargaCancelamento", {5, 3, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.Carregamento.EncaixeRetira", {3, 2, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.GestaoPatio", {1, 1, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.MDFe", {4, 1, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.NFe", {1, 1, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.Ocorrencia", {2, 1, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.Pedido", {4, 3, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.Rest", {3, 2, 0, 0}},
      {"Dominio.ObjetosDeValor.WebService.Rest.Voruderu", {2, 2, 0, 0}},
      {"ZIV.WebService", {68, 0, 0, 0}},
  };
  Counts total;
  for (const auto& [ns, want] : expected) {
    SCOPED_TRACE(ns);
    // Indexing adds an empty entry for a namespace that was not registered, so its row fails by
    // its counts, and after the loop the map holds every row's key. A size above the table's can
    // then only come from an extra namespace.
    Counts got = counts[ns];
    EXPECT_EQ(got.contracts, want.contracts);
    EXPECT_EQ(got.arrays, want.arrays);
    EXPECT_EQ(got.enums, want.enums);
    total.contracts += got.contracts, total.arrays += got.arrays, total.enums += got.enums,
        total.members += got.members;
  }
  EXPECT_EQ(counts.size(), expected.size()) << "a namespace outside the table was registered";
  // The 24 enumerations of the first namespace and the 1 of the second share these 126 members;
  // with the 613 below they make the 739 of the total.
  EXPECT_EQ(counts["Dominio.Enumeradores"].members + counts["Dominio.ObjetosDeValor.Enumerador"].members, 126);
  EXPECT_EQ(counts["Dominio.ObjetosDeValor.Embarcador.Enumeradores"].members, 613);
  // 295 contracts, 68 of them wrappers; 105 arrays besides the three framework arrays and StreamBody;
  // 105 enumerations with 739 members; one element alias per contract.
  EXPECT_EQ(total.contracts, 295);
  EXPECT_EQ(total.arrays, 105 + 3 + 1);
  EXPECT_EQ(total.enums, 105);
  EXPECT_EQ(total.members, 739);
  EXPECT_EQ(tms::soap::TCatalogue::Instance().Aliases().size(), 295u);
  size_t operations = 0;
  for (const char* port : {"ICargas", "INFe", "ICTe", "IMDFe"})
    operations += tms::soap::TCatalogue::Instance().Operations(port).size();
  // ICargas alone has 101 operations, as a later test checks, which leaves 87 for the other three
  // port types.
  EXPECT_EQ(operations, 188u);
}

TEST(TmsCatalogue, EveryContractHasItsElementAliasAndNamesakesStayApart) {
  tms::cargo::RegisterICargas();
  auto& reg = net::TRemotableRegistry::Instance();
  int contracts = 0;
  for (const auto* t : reg.All())
    if (!t->IsEnum && !t->IsArray) {
      ++contracts;
      EXPECT_TRUE(tms::soap::TCatalogue::Instance().HasAlias(t->Namespace, t->XmlName)) << t->XmlName;
    }
  // Each contract was looked up and must have an alias, so equal numbers mean that no alias stands
  // without a contract.
  EXPECT_EQ(static_cast<int>(tms::soap::TCatalogue::Instance().Aliases().size()), contracts);
  // Namesakes in two namespaces are two types with their own fields and classes.
  const auto* empresaDov = reg.Find("Dominio.ObjetosDeValor", "Empresa");
  const auto* empresaPes = reg.Find("Dominio.ObjetosDeValor.Embarcador.Pessoas", "Empresa");
  ASSERT_TRUE(empresaDov && empresaPes);
  EXPECT_NE(empresaDov, empresaPes);
  // Addresses are compared, not contents: the class must hand out the very record the registry
  // holds.
  EXPECT_EQ(&tms::Dominio::ObjetosDeValor::Empresa::Type(), empresaDov);
  EXPECT_EQ(&tms::Dominio::ObjetosDeValor::Embarcador::Pessoas::Empresa::Type(), empresaPes);
  EXPECT_EQ(empresaDov->Fields.front().Name, "ANTT");
  EXPECT_EQ(empresaPes->Fields.front().Name, "Atividade");
  // The enumeration UnidadeMedida keeps its XML name in its namespace.
  EXPECT_TRUE(reg.Find("Dominio.Enumeradores", "UnidadeMedida")->IsEnum);
  // Registering again (as a second port type would) keeps the one registration.
  net::TRemotableTypeInfo again = *empresaPes;
  // The copy keeps the namespace and name but loses its fields; were it to replace the first
  // registration, the pointer or the field list checked next would give it away.
  again.Fields.clear();
  EXPECT_EQ(&reg.Register(again), empresaPes);
  EXPECT_FALSE(empresaPes->Fields.empty());
}

TEST(TmsCatalogue, FieldOrderFlagsAndItemNamesAsDeclared) {
  tms::cargo::RegisterICargas();
  auto& reg = net::TRemotableRegistry::Instance();
  const auto* pessoa = reg.Find("Dominio.ObjetosDeValor.Embarcador.Pessoas", "Pessoa");
  ASSERT_TRUE(pessoa);
  std::vector<std::string> names;
  for (const auto& f : pessoa->Fields) names.push_back(f.Name);
  // Upper case before lower case: CPFCNPJ before Cliente.
  auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  // Plain byte order: after the shared C, P (0x50) comes before l (0x6C). An order that ignores
  // case would put Cliente first.
  EXPECT_LT(at("CPFCNPJ"), at("Cliente"));
  const auto* motorista = reg.Find("Dominio.ObjetosDeValor.Embarcador.Carga", "Motorista");
  ASSERT_TRUE(motorista);
  EXPECT_EQ(motorista->Fields.back().Name, "tipoMotorista");
  // Nillable value fields are the listed ones only.
  for (const auto& f : motorista->Fields) {
    if (f.Name == "Ativo") {
      EXPECT_TRUE(f.Optional && f.Nillable);
    }
    if (f.Name == "Codigo") {
      EXPECT_TRUE(f.Optional && !f.Nillable);
    }
  }
  const auto* veiculo = reg.Find("Dominio.ObjetosDeValor.Embarcador.Frota", "Veiculo");
  ASSERT_TRUE(veiculo);
  // Set when the field is met; without it the checks inside the loop would be skipped unseen if
  // Reboques were missing.
  bool reboques = false;
  for (const auto& f : veiculo->Fields)
    if (f.Name == "Reboques") {
      reboques = true;
      EXPECT_EQ(f.ItemName, "Veiculo");
      EXPECT_EQ(f.TypeKey, "Dominio.ObjetosDeValor.Embarcador.Frota#ArrayOfVeiculo");
      // The record refers to itself through a list: the item type is Veiculo again, named by a key
      // of the form namespace#name.
      EXPECT_EQ(f.ItemTypeKey, "Dominio.ObjetosDeValor.Embarcador.Frota#Veiculo");
    }
  EXPECT_TRUE(reboques);
}

TEST(TmsCatalogue, CargoPortTypeHasItsOperationsAndParameterRecords) {
  tms::cargo::RegisterICargas();
  auto& cat = tms::soap::TCatalogue::Instance();
  const auto* port = cat.FindPortType("ICargas");
  ASSERT_TRUE(port);
  EXPECT_EQ(port->Encoding, "utf-8");
  EXPECT_EQ(port->Style, "document");
  // The action comes without quotes here; in the request that reaches the peer it is wrapped in
  // them, as the cargo tests check.
  EXPECT_EQ(tms::soap::SoapAction(*port, kSvc, "FecharCarga"), kSvc + "ICargas/FecharCarga");
  auto ops = cat.Operations("ICargas");
  // Fatal, because front() and back() on an empty list are undefined. Those two then pin the order
  // of the operations at both ends.
  ASSERT_EQ(ops.size(), 101u);
  EXPECT_EQ(ops.front()->Name, "GerarEncaixeRetira");
  EXPECT_EQ(ops.back()->Name, "AtualizarPrevisaoEntrega");
  int none = 0, paged = 0;
  for (const auto* op : ops) {
    EXPECT_EQ(op->ReturnName, op->Name + "Result");
    EXPECT_EQ(op->ReturnNamespace, "ZIV.WebService");
    EXPECT_TRUE(op->ReturnOptional && op->ReturnNillable);
    // rfind with position 0 matches at the start only, so this is a prefix test: the result is one
    // of the RetornoOf wrappers.
    EXPECT_EQ(op->ResultTypeKey.rfind("ZIV.WebService#RetornoOf", 0), 0u) << op->Name;
    if (op->Params.empty()) ++none;
    // The size is tested first, since a shorter list has no element 1. An operation counts as
    // paged when its parameters begin with inicio and limite, and its result must then wrap a page
    // type.
    if (op->Params.size() >= 2 && op->Params[0].Name == "inicio" && op->Params[1].Name == "limite") {
      ++paged;
      EXPECT_NE(op->ResultTypeKey.find("RetornoOfPaginacaoOf"), std::string::npos) << op->Name;
    }
  }
  // Without these exact numbers a lost parameter list would pass the loop above unnoticed, as it
  // asserts nothing about empty ones.
  EXPECT_EQ(none, 4);
  EXPECT_EQ(paged, 11);
  const auto* agrupar = cat.FindOperation("ICargas", "AgruparCargas");
  ASSERT_TRUE(agrupar && agrupar->Params.size() == 1);
  // The integers sit in the serialization namespace as int items, the form the cargo tests see on
  // the wire as arr:int=1 arr:int=2.
  EXPECT_EQ(agrupar->Params[0].Namespace, tms::soap::kArraysNs);
  EXPECT_EQ(agrupar->Params[0].ItemName, "int");
  EXPECT_TRUE(agrupar->Params[0].Nillable);
  const auto* averbar = cat.FindOperation("ICargas", "AverbarCarga");
  ASSERT_TRUE(averbar && averbar->Params.size() == 7);
  // Positions 5 and 6 are the enumeration and the decimal that the AverbarCarga call of the cargo
  // tests fills with Provisoria and 1234.56; the fatal check of the count keeps these indexes in
  // range.
  EXPECT_EQ(averbar->Params[5].Kind, net::TSoapKind::Enum);
  EXPECT_EQ(averbar->Params[5].TypeKey, "Dominio.Enumeradores#FormaAverbacaoCTE");
  EXPECT_FALSE(averbar->Params[0].HasRecord);
  EXPECT_EQ(averbar->Params[6].Kind, net::TSoapKind::Decimal);
}

// Several fields here share a name but not a type: Tara is Int in Container and Decimal in
// TipoContainer, VoyageNo is String in one booking record and Int in another. A type chosen by
// field name alone would fail one of each pair.
TEST(TmsCatalogue, LookAlikeFieldsKeepTheTypesTheirRecordsDeclare) {
  RegisterAll();
  struct Case {
    const char* ns;
    const char* type;
    const char* field;
    net::TSoapKind kind;
    bool optional;
  };
  // The table below keeps pointers into these two strings, so they must stay alive and unchanged
  // while it is used.
  const std::string c = "Dominio.ObjetosDeValor.Embarcador.Carga";
  const std::string w = "Dominio.ObjetosDeValor.WebService.Carga";
  const std::vector<Case> cases = {
      {c.c_str(), "Container", "Tara", net::TSoapKind::Int, true},
      {c.c_str(), "TipoContainer", "Tara", net::TSoapKind::Decimal, true},
      {c.c_str(), "Container", "Numero", net::TSoapKind::String, true},
      {"Dominio.ObjetosDeValor.Embarcador.NFe", "NotaFiscal", "Numero", net::TSoapKind::Int, true},
      {w.c_str(), "BookingPortageFreight", "VoyageNo", net::TSoapKind::String, false},
      {w.c_str(), "BookingPortageRoutingInformation", "VoyageNo", net::TSoapKind::Int, false},
      {w.c_str(), "BookingPortageFreight", "BookingDate", net::TSoapKind::DateTime, false},
      {w.c_str(), "CargaIntegracao", "ProtocoloCotacao", net::TSoapKind::Long, true},
      {"Dominio.ObjetosDeValor.Embarcador.Documentos", "Protocolos", "Protocolo", net::TSoapKind::Long, true},
      {w.c_str(), "Protocolos", "protocoloIntegracaoCarga", net::TSoapKind::Int, true},
      {"Dominio.ObjetosDeValor.WebService.CTe", "CCe", "Protocolo", net::TSoapKind::String, true},
      {"Dominio.ObjetosDeValor.WebService.CTe", "CTeFatura", "Protocolo", net::TSoapKind::Int, true},
  };
  auto& reg = net::TRemotableRegistry::Instance();
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.type) + "." + k.field);
    const auto* t = reg.Find(k.ns, k.type);
    ASSERT_TRUE(t);
    auto f =
        std::find_if(t->Fields.begin(), t->Fields.end(), [&](const net::TSoapField& x) { return x.Name == k.field; });
    // Fatal, since f is dereferenced next and end() must not be.
    ASSERT_NE(f, t->Fields.end());
    EXPECT_EQ(f->Kind, k.kind);
    EXPECT_EQ(f->Optional, k.optional);
  }
  // A Booking record keeps its declared order; DadosAverbacao ends with its lower-case field.
  const auto* booking = reg.Find(w, "Booking");
  ASSERT_TRUE(booking);
  std::vector<std::string> names;
  for (const auto& f : booking->Fields) names.push_back(f.Name);
  // This order is not alphabetical, with ProtocolReferenceIntegration first and Container last, so
  // sorting the fields by name would break it.
  EXPECT_EQ(names, (std::vector<std::string>{"ProtocolReferenceIntegration", "ClientReference", "Reference",
                                             "ModeOfTransport", "TypeOfTransport", "Status", "Portage", "Container"}));
  EXPECT_EQ(reg.Find("Dominio.ObjetosDeValor.Embarcador.CTe", "DadosAverbacao")->Fields.back().Name,
            "tentativasIntegracao");
}
