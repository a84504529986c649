// Writing and reading the contracts: flags, nil markers, namespaces, element order, names kept
// letter for letter, enumerations, and values that nest themselves.
#include <gtest/gtest.h>

#include <functional>

#include "tests/tms/TmsSupport.h"

using namespace tmstest;
namespace Loc = tms::Dominio::ObjetosDeValor::Embarcador::Localidade;
namespace Log = tms::Dominio::ObjetosDeValor::Embarcador::Logistica;
namespace Pes = tms::Dominio::ObjetosDeValor::Embarcador::Pessoas;
namespace Car = tms::Dominio::ObjetosDeValor::Embarcador::Carga;
namespace Fro = tms::Dominio::ObjetosDeValor::Embarcador::Frota;
namespace Enu = tms::Dominio::ObjetosDeValor::Embarcador::Enumeradores;
namespace Dov = tms::Dominio::ObjetosDeValor;
namespace Ziv = tms::ZIV::WebService;

namespace {

std::string Xsi() { return "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\""; }

}  // namespace

TEST(TmsWire, WriterTable) {
  tms::cargo::RegisterICargas();
  // A contract with a required contract field, as the booking records have.
  net::TRemotableRegistry::Instance().Register(
      {"Teste",
       "Obrigatorio",
       "",
       {{"Pais", net::TSoapKind::Contract, "Dominio.ObjetosDeValor.Embarcador.Localidade#Pais"}}});
  struct Case {
    const char* name;
    std::function<net::TRemotablePtr()> make;
    std::string canon;
  };
  const std::vector<Case> cases = {
      {"optional never assigned is absent", [] { return std::make_shared<Loc::Endereco>(); }, "svc:v"},
      {"empty string is an empty element",
       [] {
         auto e = std::make_shared<Loc::Endereco>();
         e->SetBairro("");
         return e;
       },
       "svc:v[loc:Bairro]"},
      {"no object is nil",
       [] {
         auto e = std::make_shared<Loc::Endereco>();
         e->SetCidade(nullptr);
         return e;
       },
       "svc:v[loc:Cidade!nil]"},
      {"required contract without value is nil", [] { return net::TRemotable::Create("Teste", "Obrigatorio"); },
       "svc:v[{http://schemas.datacontract.org/2004/07/Teste}:Pais!nil]"},
      {"empty array is a bare element",
       [] {
         auto c = std::make_shared<Dov::Cliente>();
         c->SetSubareas({});
         return c;
       },
       "svc:v[dov:Subareas]"},
      {"each contract writes its fields in its own namespace",
       [] {
         auto pais = std::make_shared<Loc::Pais>();
         pais->SetNomePais("Brasil");
         auto cidade = std::make_shared<Dov::Localidade>();
         cidade->SetPais(pais);
         cidade->SetIBGE(3550308);
         auto e = std::make_shared<Loc::Endereco>();
         e->SetCidade(cidade);
         return e;
       },
       "svc:v[loc:Cidade[dov:IBGE=3550308 dov:Pais[loc:NomePais=Brasil]]]"},
      {"ordinal order, lower-case names last",
       [] {
         auto m = std::make_shared<Car::Motorista>();
         m->SettipoMotorista(Enu::TipoMotorista::Terceiro);
         m->SetCPF("1");
         m->SetAtivo(false);
         m->SetCategoriaCNH("E");
         return m;
       },
       "svc:v[car:Ativo=false car:CPF=1 car:CategoriaCNH=E car:tipoMotorista=Terceiro]"},
      {"misspelt names are kept",
       [] {
         auto e = std::make_shared<Fro::Equipamento>();
         e->SetRenavan("9");
         auto v = std::make_shared<Fro::Veiculo>();
         v->SetRNTC("7");
         v->SetEquipamentos({e});
         v->SetKilometragemAtual(10);
         return v;
       },
       "svc:v[fro:Equipamentos[fro:Equipamento[fro:Renavan=9]] fro:KilometragemAtual=10 fro:RNTC=7]"},
      {"array items in their array type's namespace",
       [] {
         auto s1 = std::make_shared<Log::SubareaCliente>();
         s1->SetCodigo(1);
         s1->SetCodigoCliente(2.5);
         s1->SetTipoSubarea(Enu::TipoTipoSubareaCliente::Balanca);
         auto c = std::make_shared<Dov::Cliente>();
         c->SetSubareas({s1, nullptr});
         c->SetCidades({net::TSoapValue("Campinas"), net::TSoapValue(true), net::TSoapValue{}});
         return c;
       },
       "svc:v[dov:Cidades[arr:anyType=Campinas arr:anyType=1 anyType!nil] dov:Subareas[log:SubareaCliente[log:Codigo=1 "
       "log:CodigoCliente=2.5 log:TipoSubarea=Balanca] SubareaCliente!nil]]"},
      {"framework array items in the serialization namespace",
       [] {
         auto p = std::make_shared<Ziv::PaginacaoOfint>();
         p->SetItens({1, 2});
         p->SetNumeroTotalDeRegistro(2);
         return p;
       },
       "svc:v[ziv:Itens[arr:int=1 arr:int=2] ziv:NumeroTotalDeRegistro=2]"},
      {"result wrapper: false is written, never-assigned is not",
       [] {
         auto r = std::make_shared<Ziv::RetornoOfboolean>();
         r->SetObjeto(false);
         r->SetMensagem("");
         return r;
       },
       "svc:v[ziv:Mensagem ziv:Objeto=false]"},
      {"decimal and dateTime values and their absence",
       [] {
         auto c = std::make_shared<Pes::Certificado>();
         c->SetDataInicio("2024-05-01T10:00:00");
         c->SetDataFim(std::nullopt);
         return c;
       },
       "svc:v[pes:DataFim!nil pes:DataInicio=2024-05-01T10:00:00]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WrittenCanon(c.make()), c.canon);
  }
  // A contract parameter without value: nil, without namespace.
  EXPECT_EQ(Canon(Written(nullptr)), "svc:Op[v!nil]");
}

TEST(TmsWire, DecimalAndDateTimeTextIsChecked) {
  tms::cargo::RegisterICargas();
  auto lote = std::make_shared<tms::Dominio::ObjetosDeValor::Embarcador::NFe::Lote>();
  lote->SetQuantidadeLote("-12.50");
  EXPECT_EQ(*lote->GetQuantidadeLote(), "-12.50");
  EXPECT_THROW(lote->SetQuantidadeLote("12,50"), net::EIdException);
  EXPECT_THROW(lote->SetDataValidade("01/05/2024"), net::EIdException);
}

TEST(TmsWire, ReaderTable) {
  tms::cargo::RegisterICargas();
  // Any order, any prefix, unknown children skipped, absent fields clear.
  auto m =
      Read<Car::Motorista>("<x:v xmlns:x=\"urn:a\" xmlns:q=\"urn:b\" " + Xsi() +
                           "><q:tipoMotorista>Proprio</q:tipoMotorista><Desconhecido>1</Desconhecido>"
                           "<x:Nome i:nil=\"true\"/><CPF>123</CPF><x:Codigo>7</x:Codigo><q:Endereco i:nil=\"true\"/>"
                           "<Email></Email></x:v>");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->GetCPF(), "123");
  EXPECT_EQ(m->GetCodigo(), 7);
  EXPECT_EQ(m->GettipoMotorista(), Enu::TipoMotorista::Proprio);
  EXPECT_TRUE(m->Nome_Specified()) << "a nil string reads as the empty string";
  EXPECT_EQ(m->GetNome(), "");
  EXPECT_TRUE(m->Email_Specified());
  EXPECT_FALSE(m->Endereco_Specified()) << "a nil contract stays unassigned";
  EXPECT_FALSE(m->RG_Specified());
  EXPECT_FALSE(m->Ativo_Specified());

  // Arrays: every child whatever its name; nil reads as an empty sequence; a fraction is no int.
  auto c =
      Read<Dov::Cliente>("<v " + Xsi() +
                         "><Subareas><a:SubareaCliente xmlns:a=\"urn:x\"><a:Codigo>2.5</a:Codigo><a:CodigoCliente>2.5"
                         "</a:CodigoCliente></a:SubareaCliente><Outro/></Subareas><Cidades i:nil=\"true\"/></v>");
  ASSERT_TRUE(c);
  auto subareas = c->GetSubareas();
  ASSERT_EQ(subareas.size(), 2u);
  EXPECT_FALSE(subareas[0]->Codigo_Specified()) << "2.5 is not an int";
  EXPECT_EQ(subareas[0]->GetCodigoCliente(), 2.5);
  EXPECT_TRUE(c->Cidades_Specified());
  EXPECT_TRUE(c->GetCidades().empty());

  // A result wrapper that holds only Status.
  auto r = Read<Ziv::RetornoOfProtocolosVQbIXuKl>("<r><Status>true</Status></r>");
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->Status_Specified() && r->GetStatus());
  EXPECT_FALSE(r->Objeto_Specified() || r->Mensagem_Specified() || r->CodigoMensagem_Specified() ||
               r->DataRetorno_Specified());
  // Objeto sent nil: an array payload reads as an empty sequence, a contract payload stays unassigned.
  auto strings = Read<Ziv::RetornoOfArrayOfstringuHEDJ7Dj>("<r " + Xsi() + "><Objeto i:nil=\"true\"/></r>");
  EXPECT_TRUE(strings->Objeto_Specified() && strings->GetObjeto().empty());
  auto paged = Read<Ziv::RetornoOfPaginacaoOfint51p1vPsU>("<r " + Xsi() + "><Objeto i:nil=\"true\"/></r>");
  EXPECT_FALSE(paged->Objeto_Specified());
  EXPECT_FALSE(paged->GetObjeto());
  auto page = Read<Ziv::PaginacaoOfint>("<p><Itens/><NumeroTotalDeRegistro>0</NumeroTotalDeRegistro></p>");
  EXPECT_TRUE(page->Itens_Specified() && page->GetItens().empty() && page->NumeroTotalDeRegistro_Specified());
}

TEST(TmsWire, CorrectedSpellingsDoNotMatch) {
  tms::cargo::RegisterICargas();
  auto e = Read<Fro::Equipamento>("<e><Renavam>1</Renavam><Renavan>2</Renavan></e>");
  EXPECT_EQ(e->GetRenavan(), "2");
  auto v = Read<Fro::Veiculo>("<v><RNTRC>1</RNTRC><Kilometragem>5</Kilometragem></v>");
  EXPECT_FALSE(v->RNTC_Specified());
  EXPECT_FALSE(v->KilometragemAtual_Specified());
  EXPECT_THROW(v->Set("Renavan", "1"), net::EIdException);
}

TEST(TmsWire, EnumerationsGoByNameAndUnknownTextLeavesTheFieldUnassigned) {
  tms::cargo::RegisterICargas();
  // Odd members travel letter for letter and come back.
  auto d = std::make_shared<Pes::DadosBancarios>();
  d->SetTipoContaBanco(Enu::TipoContaBanco::Poupança);
  auto p = std::make_shared<Pes::Pessoa>();
  p->SetParametroRateioFormulaExclusivo(Enu::ParametroRateioFormula::todos);
  p->SetDadosBancarios(d);
  std::string written = Written(p);
  EXPECT_NE(written.find(">Poupança<"), std::string::npos);
  EXPECT_NE(written.find(">todos<"), std::string::npos);
  auto back = Read<Pes::Pessoa>(ParamElement(written));
  ASSERT_TRUE(back && back->GetDadosBancarios());
  EXPECT_EQ(back->GetDadosBancarios()->GetTipoContaBanco(), Enu::TipoContaBanco::Poupança);
  EXPECT_EQ(back->GetParametroRateioFormulaExclusivo(), Enu::ParametroRateioFormula::todos);
  for (const char* text : {"EmAntamento", "Fechado"}) {
    Enu::SituacaoFatura s{};
    ASSERT_TRUE(FromText(text, s));
    EXPECT_STREQ(ToText(s), text);
  }
  tms::Dominio::Enumeradores::TipoPagamento pagamento{};
  ASSERT_TRUE(FromText("A_Pagar", pagamento));
  EXPECT_EQ(pagamento, tms::Dominio::Enumeradores::TipoPagamento::A_Pagar);
  Enu::SituacaoFatura s{};
  EXPECT_FALSE(FromText("EmAndamento", s));
  EXPECT_EQ(static_cast<int>(Enu::StatusNfe::Cancelado), 1);

  // A text that names no member is not taken for the first member.
  auto unknown = Read<Pes::DadosBancarios>("<d><TipoContaBanco>Poupanca</TipoContaBanco><Agencia>1</Agencia></d>");
  EXPECT_FALSE(unknown->TipoContaBanco_Specified());
  EXPECT_EQ(unknown->GetAgencia(), "1");
  auto wrongCase = Read<Pes::Pessoa>("<p><ParametroRateioFormulaExclusivo>Todos</ParametroRateioFormulaExclusivo></p>");
  EXPECT_FALSE(wrongCase->ParametroRateioFormulaExclusivo_Specified());
}

TEST(TmsWire, RecursiveValuesThreeDeepAreWrittenReadAndReleasedOnce) {
  tms::cargo::RegisterICargas();
  std::vector<std::weak_ptr<net::TRemotable>> made;
  {
    // A person whose account holder has an account whose holder has an account.
    std::shared_ptr<Pes::Pessoa> outer, level = nullptr;
    for (int i = 3; i >= 1; --i) {
      auto p = std::make_shared<Pes::Pessoa>();
      p->SetRazaoSocial("P" + std::to_string(i));
      if (level) {
        auto d = std::make_shared<Pes::DadosBancarios>();
        d->SetNumeroConta(std::to_string(i));
        d->SetPortadorConta(level);
        p->SetDadosBancarios(d);
        made.push_back(d);
      }
      made.push_back(p);
      level = p;
    }
    outer = level;
    level.reset();
    const std::string canon = WrittenCanon(outer);
    EXPECT_EQ(canon,
              "svc:v[pes:DadosBancarios[pes:NumeroConta=1 pes:PortadorConta[pes:DadosBancarios[pes:NumeroConta=2 "
              "pes:PortadorConta[pes:RazaoSocial=P3]] pes:RazaoSocial=P2]] pes:RazaoSocial=P1]");
    std::string xml = Written(outer);
    auto back = Read<Pes::Pessoa>(ParamElement(xml));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetDadosBancarios()->GetPortadorConta()->GetDadosBancarios()->GetPortadorConta()->GetRazaoSocial(),
              "P3");
    EXPECT_EQ(WrittenCanon(back), canon);
  }
  for (const auto& w : made) EXPECT_TRUE(w.expired());

  // A vehicle with two trailers, the second carrying one of its own.
  std::weak_ptr<net::TRemotable> deepest;
  {
    auto v = std::make_shared<Fro::Veiculo>();
    v->SetPlaca("AAA");
    auto r1 = std::make_shared<Fro::Veiculo>(), r2 = std::make_shared<Fro::Veiculo>(),
         r3 = std::make_shared<Fro::Veiculo>();
    r1->SetPlaca("R1");
    r2->SetPlaca("R2");
    r3->SetPlaca("R3");
    r2->SetReboques({r3});
    v->SetReboques({r1, r2});
    deepest = r3;
    r3.reset();
    const std::string canon = WrittenCanon(v);
    EXPECT_EQ(canon,
              "svc:v[fro:Placa=AAA fro:Reboques[fro:Veiculo[fro:Placa=R1] fro:Veiculo[fro:Placa=R2 "
              "fro:Reboques[fro:Veiculo[fro:Placa=R3]]]]]");
    std::string xml = Written(v);
    auto back = Read<Fro::Veiculo>(ParamElement(xml));
    EXPECT_EQ(back->GetReboques().at(1)->GetReboques().at(0)->GetPlaca(), "R3");
  }
  EXPECT_TRUE(deepest.expired());

  // A border crossing chain three deep.
  std::weak_ptr<net::TRemotable> last;
  {
    auto a = std::make_shared<Log::Fronteira>(), b = std::make_shared<Log::Fronteira>(),
         c = std::make_shared<Log::Fronteira>();
    a->SetDescricao("A");
    b->SetDescricao("B");
    c->SetDescricao("C");
    b->SetFronteiraOutroLado(c);
    a->SetFronteiraOutroLado(b);
    last = c;
    c.reset();
    b.reset();
    EXPECT_EQ(WrittenCanon(a),
              "svc:v[log:Descricao=A log:FronteiraOutroLado[log:Descricao=B log:FronteiraOutroLado[log:Descricao=C]]]");
  }
  EXPECT_TRUE(last.expired());
}

TEST(TmsWire, ValueHoldingItselfFailsBeforeSending) {
  tms::cargo::RegisterICargas();
  auto p = std::make_shared<Pes::Pessoa>();
  auto d = std::make_shared<Pes::DadosBancarios>();
  auto holder = std::make_shared<Pes::Pessoa>();
  holder->SetDadosBancarios(d);
  d->SetPortadorConta(holder);
  p->SetDadosBancarios(d);
  EXPECT_THROW(Written(p), net::EIdException);
  d->SetPortadorConta(nullptr);  // break the loop so the values can go

  auto v = std::make_shared<Fro::Veiculo>();
  auto trailer = std::make_shared<Fro::Veiculo>();
  trailer->SetReboques({v});
  v->SetReboques({trailer});
  EXPECT_THROW(Written(v), net::EIdException);
  trailer->SetReboques({});
}

TEST(TmsWire, ArraysOfContractsGoBeforeSingleValuesInFieldOrder) {
  tms::cargo::RegisterICargas();
  std::vector<std::string> log;
  {
    auto m = std::make_shared<Car::Motorista>();
    m->SetTransportador(std::make_shared<Noted<Pes::Empresa>>("Transportador", log));
    m->SetEndereco(std::make_shared<Noted<Loc::Endereco>>("Endereco", log));
    m->SetDadosBancarios(std::make_shared<Noted<Pes::DadosBancarios>>("DadosBancarios", log));
    m->SetListaDadosBancarios({std::make_shared<Noted<Pes::DadosBancarios>>("Conta1", log),
                               std::make_shared<Noted<Pes::DadosBancarios>>("Conta2", log)});
    m->SetListaContatos({std::make_shared<Noted<Car::MotoristaContato>>("Contato1", log),
                         std::make_shared<Noted<Car::MotoristaContato>>("Contato2", log),
                         std::make_shared<Noted<Car::MotoristaContato>>("Contato3", log)});
  }
  EXPECT_EQ(log, (std::vector<std::string>{"Contato1", "Contato2", "Contato3", "Conta1", "Conta2", "DadosBancarios",
                                           "Endereco", "Transportador"}));
}
