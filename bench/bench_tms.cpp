// Writing the request of AdicionarCarga with a filled load (20 invoices, 20 products) and reading
// the load back from it; goal: 2,000 or more per second and core.
#include <benchmark/benchmark.h>

#include <string>

#include "tms/cargo/ICargas.h"

namespace {

namespace WsCarga = tms::Dominio::ObjetosDeValor::WebService::Carga;
namespace NFe = tms::Dominio::ObjetosDeValor::Embarcador::NFe;
namespace Pedido = tms::Dominio::ObjetosDeValor::Embarcador::Pedido;
namespace Pessoas = tms::Dominio::ObjetosDeValor::Embarcador::Pessoas;

// Returns a new object per call, so the recipient and the issuer of each invoice are separate
// objects even where their contents are equal.
std::shared_ptr<Pessoas::Pessoa> Parte(const std::string& cnpj, const std::string& nome) {
  auto p = std::make_shared<Pessoas::Pessoa>();
  p->SetCPFCNPJ(cnpj);
  p->SetRazaoSocial(nome);
  return p;
}

std::shared_ptr<WsCarga::CargaIntegracao> Carga() {
  auto c = std::make_shared<WsCarga::CargaIntegracao>();
  c->SetNumeroCarga("CARGA-000471");
  c->SetDestinatario(Parte("12345678000190", "Distribuidora de Carnes Ltda"));
  std::vector<std::shared_ptr<NFe::NotaFiscal>> notas;
  for (int i = 1; i <= 20; ++i) {
    auto n = std::make_shared<NFe::NotaFiscal>();
    // Starting from 100000000 keeps the counter at nine digits, so the 20 keys differ but have
    // equal length.
    n->SetChave("3524051234567800019055001" + std::to_string(100000000 + i) + "1000000" + std::to_string(i % 10));
    n->SetNumero(1000 + i);
    n->SetSerie("1");
    n->SetDataEmissao("2024-05-01T10:00:00-03:00");
    // Amounts and weights are set as text with a decimal point: invoice 1 gets 1501.75 and
    // 801.125.
    n->SetValor(std::to_string(1500 + i) + ".75");
    n->SetPesoBruto(std::to_string(800 + i) + ".125");
    n->SetEmitente(Parte("98765432000110", "Frigorífico Korda S.A."));
    notas.push_back(n);
  }
  c->SetNotasFiscais(notas);
  std::vector<std::shared_ptr<Pedido::Produto>> produtos;
  for (int i = 1; i <= 20; ++i) {
    auto p = std::make_shared<Pedido::Produto>();
    p->SetCodigoProduto("PRD" + std::to_string(500 + i));
    p->SetQuantidade(std::to_string(10 * i));
    p->SetPesoUnitario("18.500");
    p->SetValorUnitario("32.90");
    produtos.push_back(p);
  }
  c->SetProdutos(produtos);
  return c;
}

// The parameter element of a request wrapper, with the wrapper's namespace declarations.
std::string Parametro(const std::string& wrapper) {
  // The first closing bracket ends the wrapper's opening tag, so the text must begin with that tag
  // and not with an XML prolog.
  const size_t open = wrapper.find('>');
  const size_t nameEnd = wrapper.find(' ');
  // The declarations run from the first space to the end of the opening tag and keep their leading
  // space. If the tag has none, the first space lies in the content or is not found, and the
  // result is empty.
  const std::string decls = nameEnd < open ? wrapper.substr(nameEnd, open - nameEnd) : "";
  // The last opening bracket starts the wrapper's closing tag, so what remains is the content
  // between the two tags.
  std::string inner = wrapper.substr(open + 1, wrapper.rfind('<') - open - 1);
  // Prefixes declared on the wrapper would be unbound once the element stands alone. The insertion
  // point is the end of its name, whether a space, a slash or a bracket follows: wrapper W with
  // x="1" around p yields p with x="1".
  return inner.insert(inner.find_first_of(" />"), decls);
}

void BM_AdicionarCargaEscritaELeitura(benchmark::State& state) {
  tms::soap::TTmsSettings s;
  s.Url = "http://127.0.0.1:9/";
  s.ServiceNamespace = "http://tempuri.org/";
  s.DataContractBase = "http://schemas.datacontract.org";
  s.SerializationBase = "http://schemas.microsoft.com";
  tms::cargo::ICargas cargas(s);
  const auto carga = Carga();
  // The type description and the load are prepared once; the loop times building the request,
  // cutting out its parameter and reading that back into an object.
  const auto& tipo = WsCarga::CargaIntegracao::Type();
  for (auto _ : state) {
    const std::string pedido = cargas.BuildRequest("AdicionarCarga", {net::TRemotablePtr(carga)});
    auto lida = net::THTTPRIO::ReadContract(Parametro(pedido), tipo);
    benchmark::DoNotOptimize(lida);
  }
  // One item is a write plus a read, so 2,000 per second allows 500 microseconds per iteration.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AdicionarCargaEscritaELeitura)->Unit(benchmark::kMicrosecond);

}  // namespace
