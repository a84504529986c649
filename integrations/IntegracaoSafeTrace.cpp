/*
 * Builds an XML document for the orders of a shipping manifest, with their boxes and the slaughter
 * origins behind them, stores it and sends it through a shared library loaded at run time.
 * EnviarRomaneioSafeTrace drives the work: it reads the company's settings, lists the qualifying
 * orders, then assembles, optionally stores, sends and marks each order in turn. The sending step
 * reads the document back from the database instead of taking it from memory, so a stored document
 * must exist before it runs. The first order that fails ends the run, puts the manifest back to
 * pending, queues a notification and raises the error to the caller.
 */
#include "integrations/IntegracaoSafeTrace.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "frame/U_KORDA.h"
#include "integrations/IntegracaoMonitoramento.h"
#include "integrations/Registro.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace safetrace {

namespace {

using integracoes::EscapaXml;

// Appends one element to `x`. An empty value becomes a self-closing tag, so the element is present
// even without data: Campo(x, "sexo", "") adds <sexo/>. Only the value is escaped; `nome` goes in
// as it stands and must already be a valid tag name.
void Campo(std::string& x, const char* nome, const std::string& valor) {
  if (valor.empty()) x += std::string("<") + nome + "/>";
  else x += std::string("<") + nome + ">" + EscapaXml(valor) + "</" + nome + ">";
}
// Numbers have no empty form: a zero is written as 0 inside the element, never as a self-closing
// tag.
void Campo(std::string& x, const char* nome, long long valor) { Campo(x, nome, std::to_string(valor)); }

// The elements come out in the order of these calls, and loteDesossa is a nested element of its
// own around `inter`. Moving a line changes the layout of the document.
void Xml(std::string& x, const caixa& c) {
  x += "<caixa>";
  Campo(x, "codigoArquivo", c.codigoArquivo);
  Campo(x, "numeroPedido", c.numeroPedido);
  Campo(x, "codigoProduto", c.codigoProduto);
  Campo(x, "nomeProduto", c.nomeProduto);
  Campo(x, "pesoLiquidoProduto", c.pesoLiquidoProduto);
  Campo(x, "idCaixa", c.idCaixa);
  Campo(x, "dataDesossa", c.dataDesossa);
  x += "<loteDesossa>";
  Campo(x, "inter", c.loteDesossa.inter);
  x += "</loteDesossa>";
  Campo(x, "sifFrigorifico", c.sifFrigorifico);
  Campo(x, "numeroNota", c.numeroNota);
  Campo(x, "palete", c.palete);
  Campo(x, "cnpjDestino", c.cnpjDestino);
  x += "</caixa>";
}

// Writes one origin row. Text fields that the query left null come out as self-closing tags, while
// qtdeDentes comes out as 0 when the count is null, because Origens stores 0 in that case.
void Xml(std::string& x, const entrada& e) {
  x += "<entrada>";
  Campo(x, "codigoArquivo", e.codigoArquivo);
  Campo(x, "numeroPedido", e.numeroPedido);
  Campo(x, "dataAbate", e.dataAbate);
  Campo(x, "loteAbate", e.loteAbate);
  Campo(x, "sequencialAbateLote", e.sequencialAbateLote);
  Campo(x, "sexo", e.sexo);
  Campo(x, "idBanda", e.idBanda);
  Campo(x, "qtdeDentes", e.qtdeDentes);
  Campo(x, "acabamento", e.acabamento);
  Campo(x, "pesoCarcacaQuente", e.pesoCarcacaQuente);
  Campo(x, "dataDesossa", e.dataDesossa);
  Campo(x, "loteDesossa", e.loteDesossa);
  Campo(x, "nomeQuarto", e.nomeQuarto);
  Campo(x, "sifFrigorifico", e.sifFrigorifico);
  Campo(x, "razaosocialFrigorifico", e.razaosocialFrigorifico);
  Campo(x, "cnpjFrigorifico", e.cnpjFrigorifico);
  Campo(x, "ufFrigorifico", e.ufFrigorifico);
  Campo(x, "municipioFrigorifico", e.municipioFrigorifico);
  Campo(x, "nomePropriedade", e.nomePropriedade);
  Campo(x, "razaoSocialPropriedade", e.razaoSocialPropriedade);
  Campo(x, "cnpjPropriedade", e.cnpjPropriedade);
  Campo(x, "ufPropriedade", e.ufPropriedade);
  Campo(x, "nirfPropriedade", e.nirfPropriedade);
  Campo(x, "municipioPropriedade", e.municipioPropriedade);
  Campo(x, "latitudePropriedade", e.latitudePropriedade);
  Campo(x, "longitudePropriedade", e.longitudePropriedade);
  Campo(x, "CAR", e.CAR);
  Campo(x, "codPropriedade", e.codPropriedade);
  Campo(x, "nfPropriedade", e.nfPropriedade);
  Campo(x, "GTA", e.GTA);
  Campo(x, "sifDesossa", e.sifDesossa);
  x += "</entrada>";
}

// Declared ahead of Lista so that the template's call to Xml can find this overload when the list
// holds orders. The definition has to come later because it uses Lista itself.
void Xml(std::string& x, const pedido& p);

// Wraps the items in one element and lets overload resolution pick the Xml function for their
// type. An empty list still leaves its mark, for example <caixas/>, so the reader of the document
// sees the list as empty and not as absent.
template <class T>
void Lista(std::string& x, const char* nome, const std::vector<T>& itens) {
  if (itens.empty()) {
    x += std::string("<") + nome + "/>";
    return;
  }
  x += std::string("<") + nome + ">";
  for (const auto& i : itens) Xml(x, i);
  x += std::string("</") + nome + ">";
}

// The order's own fields come first, then the origins, then the boxes. The two lists stand side by
// side: a box is not nested under its origins.
void Xml(std::string& x, const pedido& p) {
  x += "<pedido>";
  Campo(x, "tipoProteina", p.tipoProteina);
  Campo(x, "numeroPedido", p.numeroPedido);
  Campo(x, "emailRetorno", p.emailRetorno);
  Campo(x, "sifFrigorifico", p.sifFrigorifico);
  Campo(x, "siglaWebService", p.siglaWebService);
  Lista(x, "entradas", p.entradas);
  Lista(x, "caixas", p.caixas);
  x += "</pedido>";
}

const char* const kDeclaracao = "<?xml version=\"1.0\"?>\n";

}  // namespace

// The form with <pedidos> as its root, used for the manifest's row. A manifest without orders
// gives <pedidos/>.
std::string GerarXmlSafeTrace(const romaneio& r) {
  std::string x = kDeclaracao;
  Lista(x, "pedidos", r.pedidos);
  return x + "\n";
}

// The form with a single <pedido> as its root. This is the one kept for each order and later read
// back for sending.
std::string GerarXmlSafeTrace(const pedido& p) {
  std::string x = kDeclaracao;
  Xml(x, p);
  return x + "\n";
}

std::string Peso(double kg) {
  rtl::TFormatSettings fs = rtl::TFormatSettings::Invariant();
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = ',';
  return rtl::FormatFloat("#,##0.000", kg, fs);
}

}  // namespace safetrace

namespace {

using namespace safetrace;

// Settings of one company, filled by EnviarRomaneioSafeTrace before any order is handled.
// idAutoTexto stays 0 when no message template is configured, and the notification then falls back
// to its built-in texts.
struct Parametros {
  std::string url, usuario, senha, destinatario;
  double idAutoTexto = 0;
};

std::string Texto(db::TQuery& q, const char* c) { return integracoes::TextoCampo(q, c); }

// A whole number as text ("" for null).
std::string Inteiro(db::TQuery& q, const char* c) {
  // Null is tested first so that it gives an empty text and not a zero, which callers rely on to
  // tell a missing id from a real one.
  if (q.FieldByName(c)->IsNull()) return "";
  const double v = q.FieldByName(c)->AsFloat();
  // Goes through an integer to avoid decimals or an exponent in the text: 42.0 gives 42. The limit
  // of 1e15 stays inside the range where a double holds whole numbers exactly, and also keeps the
  // cast in range. A fraction such as 2.5, or a larger number, falls back to the field's own text.
  if (std::trunc(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return Texto(q, c);
}

// Null gives an empty text, so no suffix appears without a date. The suffix is added as plain text
// after formatting; no time zone shift is done here. In these masks `nn` stands for minutes, as
// `mm` is the month: 5 March 2024 at 14:07:09 gives 2024-03-05 14:07:09 UTC.
std::string Data(db::TQuery& q, const char* c, const char* mascara) {
  if (q.FieldByName(c)->IsNull()) return "";
  return rtl::FormatDateTime(mascara, q.FieldByName(c)->AsDateTime(), rtl::TFormatSettings::Invariant()) + " UTC";
}
std::string DataHora(db::TQuery& q, const char* c) { return Data(q, c, "yyyy-mm-dd hh:nn:ss"); }
std::string Dia(db::TQuery& q, const char* c) { return Data(q, c, "yyyy-mm-dd"); }

// A long number from a text of digits.
long long Longo(const std::string& texto) {
  // Accepts surrounding spaces but no sign, separator or empty text; each of those throws. Callers
  // that pass a document number strip the punctuation first with SoNumero, and a number that is
  // missing altogether still ends in the exception.
  const std::string t = rtl::Trim(texto);
  // Eighteen digits is the longest run that fits in a long long whatever the digits are, so the
  // conversion below cannot overflow. Leading zeros are accepted but lost in the number: 0012
  // becomes 12.
  if (t.empty() || t.size() > 18 || t.find_first_not_of("0123456789") != std::string::npos)
    throw rtl::Exception("'" + texto + "' não é um número inteiro válido");
  return std::stoll(t);
}

// The first `n` characters of a text (whole UTF-8 characters).
std::string Primeiros(const std::string& s, std::size_t n) {
  // `i` counts bytes while `k` counts characters. For "São" and n = 2 the loop stops at i = 3,
  // since ã takes two bytes, and the result is "Sã" with no character cut in half. A shorter text
  // comes back whole; where decoding fails, the text ends at the position reached.
  std::size_t i = 0;
  char32_t cp;
  for (std::size_t k = 0; k < n && i < s.size(); ++k)
    if (!rtl::NextCodePoint(s, i, cp)) break;
  return s.substr(0, i);
}

// Keeps ASCII digits only, so 12.345.678/0001-90 becomes 12345678000190. A text without digits
// gives an empty result.
std::string SoNumero(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// The orders of the manifest whose company integrates and whose customer takes part (itself or a
// customer of the same head office).
void ListaPedidos(db::TQuery& q, double romaneio, double pedido) {
  // `pedido` equal to 0 means all qualifying orders of the manifest; another value narrows the
  // query to that order. EnviarRomaneioSafeTrace uses the first form to build its work list, and
  // MontarRomaneioSafeTrace the second to fetch the header of one order under the same conditions.
  // The query is left open for the caller to read.
  q.SQL.Add("select p.sequencial_pedido, p.codigo_empresa, pa.destinatario_safe_trace, e.sif");
  q.SQL.Add("  from korda_ven.pedido p");
  q.SQL.Add("  join korda_ven.parametros pa on pa.codigo_empresa = p.codigo_empresa and pa.integra_safe_trace = 1");
  q.SQL.Add("  join korda_fis.empresa e on e.codigo_empresa = p.codigo_empresa");
  q.SQL.Add("  join korda_fin.cliente c on c.codigo_cliente = p.codigo_cliente");
  q.SQL.Add(" where p.sequencial_romaneio = :romaneio");
  if (pedido != 0) q.SQL.Add("   and p.sequencial_pedido = :pedido");
  // Customers are grouped by the head office number, or by their own number when they have none.
  // One active customer in the group is enough, so a branch qualifies through its head office or
  // through a sister branch. Using exists keeps the order to one row however many customers match.
  q.SQL.Add("   and exists (select 1 from korda_fin.cliente c2 where c2.ativo_safe_trace = 1");
  q.SQL.Add("                and nvl(c2.cgc_matriz, c2.cgc) = nvl(c.cgc_matriz, c.cgc))");
  q.SQL.Add(" order by p.sequencial_pedido");
  q.ParamByName("romaneio").SetAsFloat(romaneio);
  // The value may be set only when the placeholder was added to the text above, so both tests on
  // `pedido` must stay the same.
  if (pedido != 0) q.ParamByName("pedido").SetAsFloat(pedido);
  q.Open();
}

// The name is pasted into the SQL text, because a database link cannot be passed as a bound
// parameter, so only a plain identifier is let through: a letter first, then letters, digits or
// underscores, 60 characters at most. A dotted name such as UNIT.WORLD is refused.
bool LinkValido(const std::string& link) {
  if (link.empty() || link.size() > 60 || !std::isalpha(static_cast<unsigned char>(link[0]))) return false;
  for (char c : link)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// How the boxes' production tables reach the slaughter: directly (their deboning weighings weighed
// quartered batches) or through smaller cuts (their deboning weighings weighed batches made in other
// production tables, whose own weighings weighed the quartered batches).
enum class Caminho { Direto, CortesMenores };

// The origins of the production tables in `tabelas`; the livestock side through the database link
// when one is given (direct origins only).
void Origens(const std::string& tabelas, const std::string& link, Caminho caminho, pedido& p,
             std::set<std::string>& vistas) {
  // Adds the link suffix to a table name, or nothing for the local database. Production tables,
  // and the deboning weighings in korda_pec, are deliberately named without T below and are read
  // locally even when a link is given.
  auto T = [&](const char* tabela) { return link.empty() ? std::string(tabela) : std::string(tabela) + "@" + link; };
  const bool menores = caminho == Caminho::CortesMenores;
  // Through smaller cuts: the order number is the smaller cut's production table, the deboning date,
  // batch and SIF those of the smaller cut's weighing, the owner the purchase order's, and the farm's
  // postal code and city must exist.
  const std::string tabela = menores ? "lm.id_tabela_pcp" : "tp.id_tabela_pcp";
  // These four pieces are the only parts of the select list and of the shared joins that differ
  // between the two paths. They name aliases that exist only after the matching branch below has
  // added its joins, so both places must be changed together.
  const std::string loteDesossado = menores ? "lm" : "le";
  const std::string ordem = menores ? "op2" : "op";
  const std::string dono = menores ? "oc.id_entidade" : "pr.id_entidade";
  const std::string cidade = menores ? "join " : "left join ";
  db::TQuery q("Data_Base");
  // Several weighings and quarterings can lead to the same origin, and distinct folds those that
  // agree in all selected columns. The select list is also the duplicate key used further down, so
  // adding a column here can let more rows through.
  q.SQL.Add("select distinct " + tabela + " id_tabela_pcp, la.data data_abate, la.sequencia lote_abate,");
  q.SQL.Add("       ra.sequencial_abate_lote, ra.sexo, q.banda, ra.qtde_dentes, qc.descricao acabamento, pc.peso1,");
  q.SQL.Add("       pc.peso2, pd.data data_desossa, pd.numero lote_desossa, f.descricao nome_quarto, em.sif,");
  q.SQL.Add("       em.razao_social, em.cgc, em.uf uf_frigorifico, em.cidade municipio_frigorifico,");
  q.SQL.Add("       pr.descricao nome_propriedade, pr.cnpj cnpj_propriedade, en.nome nome_entidade, en.cpf_cnpj, ci.uf,");
  q.SQL.Add("       ci.nome municipio, ci.latitude, ci.longitude, pr.nirf, pr.car, pr.numero cod_propriedade,");
  q.SQL.Add("       " + loteDesossado + ".codigo_sif sif_desossa,");
  // The producer's note, the transit document and the species are taken as a maximum in
  // subqueries. A purchase order with several notes or receptions therefore gives one value and
  // does not multiply the origin rows.
  q.SQL.Add("       (select max(np.numero) from " + T("korda_pec.nota_produtor") + " np");
  q.SQL.Add("         where np.id_ordem_compra_gado = ra.id_ordem_compra_gado) nf_propriedade,");
  q.SQL.Add("       (select max(rg.gta) from " + T("korda_pec.recepcao_gado") + " rg");
  q.SQL.Add("         where rg.id_ordem_compra_gado = ra.id_ordem_compra_gado) gta,");
  q.SQL.Add("       (select max(ge.descricao) from " + T("korda_pec.recepcao_gado") + " rg2");
  q.SQL.Add("          join " + T("korda_pec.grupo_especie") + " ge on ge.id_grupo_especie = rg2.id_grupo_especie");
  q.SQL.Add("         where rg2.id_ordem_compra_gado = ra.id_ordem_compra_gado) tipo_proteina");
  q.SQL.Add("  from korda_pcp.tabela_pcp tp");
  q.SQL.Add("  join korda_pcp.ordem_producao op on op.id_tabela_pcp = tp.id_tabela_pcp");
  q.SQL.Add("  join korda_pec.pesagem_desossa pd on pd.id_ordem_producao = op.id_ordem_producao");
  if (menores) {
    // `lm` is the batch that the box's deboning weighed. From there the path goes to the
    // production table that made it, to that table's orders and to their weighings, and ends at
    // `le`.
    q.SQL.Add("  join korda_pcp.lote_entrada lm on lm.id_lote_entrada = pd.id_lote_entrada");
    q.SQL.Add("  join korda_pcp.ordem_producao op2 on op2.id_tabela_pcp = lm.id_tabela_pcp");
    q.SQL.Add("  join korda_pec.pesagem_desossa pd2 on pd2.id_ordem_producao = op2.id_ordem_producao");
    q.SQL.Add("  join korda_pcp.lote_entrada le on le.id_lote_entrada = pd2.id_lote_entrada");
  } else {
    // In both branches `le` ends up as the batch that was quartered, so the joins from quarteio
    // onwards serve either path unchanged.
    q.SQL.Add("  join korda_pcp.lote_entrada le on le.id_lote_entrada = pd.id_lote_entrada");
  }
  q.SQL.Add("  join korda_pcp.quarteio q on q.id_lote_entrada = le.id_lote_entrada");
  q.SQL.Add("  join " + T("korda_pec.registro_abate") + " ra on ra.id_registro_abate = q.id_registro_abate");
  q.SQL.Add("  join " + T("korda_pec.lote_abate") + " la on la.id_lote_abate = ra.id_lote_abate");
  q.SQL.Add("  left join " + T("korda_pec.pesagem_carcaca") + " pc on pc.id_registro_abate = ra.id_registro_abate");
  q.SQL.Add("  left join " + T("korda_pec.qualidade_carcaca") + " qc on qc.id_qualidade_carcaca = ra.id_qualidade_carcaca");
  q.SQL.Add("  left join " + T("korda_pec.ordem_compra_gado") + " oc on oc.id_ordem_compra_gado = ra.id_ordem_compra_gado");
  q.SQL.Add("  left join " + T("korda_pec.propriedade_rural") + " pr on pr.id_propriedade_rural = oc.id_propriedade_rural");
  q.SQL.Add("  left join " + T("korda_ven.entidade") + " en on en.id_entidade = " + dono);
  q.SQL.Add("  " + cidade + T("korda_fin.cep") + " cp on cp.cep = pr.cep");
  q.SQL.Add("  " + cidade + T("korda_fin.cidade") + " ci on ci.codigo_cidade = cp.codigo_cidade");
  q.SQL.Add("  left join " + T("korda_fis.empresa") + " em on em.codigo_empresa = ra.codigo_empresa");
  q.SQL.Add("  left join korda_pcp.familia f on f.id_familia = " + ordem + ".id_familia");
  // `tabelas` is a comma-separated list of numbers, such as 10,12,12. Repeats do no harm inside
  // the in list, but an empty list would be invalid SQL, so the caller checks for that before
  // calling.
  q.SQL.Add(" where tp.id_tabela_pcp in (" + tabelas + ")");
  // A smaller cut's weighing is one whose weighed batch has no slaughter registration of its own.
  if (menores)
    q.SQL.Add("   and not exists (select 1 from korda_pcp.quarteio q0 join korda_pec.registro_abate r0"
              " on r0.id_registro_abate = q0.id_registro_abate where q0.id_lote_entrada = pd.id_lote_entrada)");
  // The positions refer to the select list: production table, slaughter date, sequence within the
  // batch and carcass side. Inserting a column before the seventh shifts them.
  q.SQL.Add(" order by 1, 2, 4, 6");
  q.Open();
  for (q.First(); !q.Eof(); q.Next()) {
    entrada e;
    // In an origin, numeroPedido carries the production table's id and not the sales order's
    // number.
    e.numeroPedido = Inteiro(q, "id_tabela_pcp");
    e.dataAbate = DataHora(q, "data_abate");
    e.loteAbate = Inteiro(q, "lote_abate");
    e.sequencialAbateLote = Inteiro(q, "sequencial_abate_lote");
    e.sexo = Texto(q, "sexo");
    e.idBanda = Inteiro(q, "banda");
    e.qtdeDentes = q.FieldByName("qtde_dentes")->IsNull() ? 0 : q.FieldByName("qtde_dentes")->AsInteger();
    e.acabamento = Texto(q, "acabamento");
    // Each side of the carcass has its own weight column: side 1 reads peso1 and side 2 reads
    // peso2. For another or a missing side the weight stays empty.
    const char* peso = e.idBanda == "1" ? "peso1" : e.idBanda == "2" ? "peso2" : nullptr;
    if (peso && !q.FieldByName(peso)->IsNull()) e.pesoCarcacaQuente = Peso(q.FieldByName(peso)->AsFloat());
    e.dataDesossa = DataHora(q, "data_desossa");
    e.loteDesossa = Inteiro(q, "lote_desossa");
    e.nomeQuarto = Texto(q, "nome_quarto");
    e.sifFrigorifico = Inteiro(q, "sif");
    e.razaosocialFrigorifico = Texto(q, "razao_social");
    e.cnpjFrigorifico = Longo(SoNumero(Texto(q, "cgc")));
    e.ufFrigorifico = Texto(q, "uf_frigorifico");
    e.municipioFrigorifico = Texto(q, "municipio_frigorifico");
    e.nomePropriedade = Texto(q, "nome_propriedade");
    const std::string cnpjFazenda = SoNumero(Texto(q, "cnpj_propriedade"));
    // A farm with its own company number is named as its own owner. Without one, both the name and
    // the number come from the joined entity, so the two fields always describe the same party.
    e.razaoSocialPropriedade = cnpjFazenda.empty() ? Texto(q, "nome_entidade") : e.nomePropriedade;
    e.cnpjPropriedade = Longo(cnpjFazenda.empty() ? SoNumero(Texto(q, "cpf_cnpj")) : cnpjFazenda);
    e.ufPropriedade = Texto(q, "uf");
    e.nirfPropriedade = Texto(q, "nirf");
    e.municipioPropriedade = Texto(q, "municipio");
    e.latitudePropriedade = Texto(q, "latitude");
    e.longitudePropriedade = Texto(q, "longitude");
    e.CAR = Texto(q, "car");
    e.codPropriedade = Texto(q, "cod_propriedade");
    e.nfPropriedade = Inteiro(q, "nf_propriedade");
    e.GTA = Texto(q, "gta");
    e.sifDesossa = Texto(q, "sif_desossa");
    // Distinct rows of both databases.
    std::string chave;
    // The separator keeps neighbouring fields apart: without it, 1 followed by 23 and 12 followed
    // by 3 would give the same key.
    for (int i = 0; i < q.FieldCount(); ++i) chave += q.Fields(i)->AsString() + '\x1f';
    // `vistas` belongs to the caller and is shared by all the calls for one order, so a row
    // already found locally is not added again when it also comes through the link or the other
    // path.
    if (!vistas.insert(chave).second) continue;
    p.entradas.push_back(std::move(e));
    // Set once for each accepted row, so the order ends up with the protein type of the last one.
    // It is read from the query and not from `e`, which has just been moved away.
    p.tipoProteina = Texto(q, "tipo_proteina");
  }
}

// The document of one order of the manifest (no `pedido` when the order does not qualify).
romaneio MontarRomaneioSafeTrace(double pedidoSeq, double romaneioSeq) {
  romaneio r;
  // Tells whether this database holds any slaughter registrations at all. It decides below where a
  // box gets its slaughter date and SIF from.
  bool abate;
  {
    db::TQuery q("Data_Base");
    q.SQL.Add("select count(*) n from korda_pec.registro_abate");
    q.Open();
    abate = q.FieldByName("n")->AsInteger() > 0;
  }
  db::TQuery o("Data_Base");
  ListaPedidos(o, romaneioSeq, pedidoSeq);
  if (o.IsEmpty()) return r;
  pedido p;
  // This is the order's internal sequence, not the number shown on the boxes. GravarXmlSafeTrace
  // turns it back into a number to find the order's row, so it must stay a plain run of digits.
  p.numeroPedido = Inteiro(o, "sequencial_pedido");
  p.sifFrigorifico = Inteiro(o, "sif");
  p.emailRetorno = Texto(o, "destinatario_safe_trace");
  p.siglaWebService = "SAFETRACE";

  db::TQuery c("Data_Base");
  // Prefers a barcode registered for the order's company under standard 13 and falls back to the
  // product's own code. The maximum reduces several registered codes to one.
  c.SQL.Add("select p.numero_pedido, nvl((select max(pe.ean) from korda_ven.produto_ean pe");
  c.SQL.Add("         where pe.sequencial_produto = pr.sequencial_produto and pe.codigo_empresa = p.codigo_empresa");
  c.SQL.Add("           and pe.padrao = '13'), pr.codigo_barra) ean, pr.descricao, il.peso, le.numero_caixa,");
  c.SQL.Add("       le.data_producao, le.data_abate, le.codigo_sif, ns.nota_saida, le.id_pallet_expedicao,");
  c.SQL.Add("       cl.cgc, le.id_tabela_pcp, irp.data_abate data_abate_recebido, irp.codigo_sif sif_recebido,");
  c.SQL.Add("       op.data_abate data_abate_ordem, op.codigo_sif sif_ordem, le.id_item_recepcao_produto");
  c.SQL.Add("  from korda_ven.pedido p");
  c.SQL.Add("  join korda_ven.item_pedido i on i.sequencial_pedido = p.sequencial_pedido");
  c.SQL.Add("  join korda_ven.item_pedido_lote il on il.sequencial_item_pedido = i.sequencial_item_pedido");
  c.SQL.Add("  join korda_pcp.lote_entrada le on le.id_item_pedido_lote = il.id_item_pedido_lote");
  c.SQL.Add("  join korda_ven.produto pr on pr.sequencial_produto = i.sequencial_produto");
  c.SQL.Add("  join korda_fin.cliente cl on cl.codigo_cliente = p.codigo_cliente");
  // An inner join: an order without an exit note gives no boxes, and one with several notes lists
  // each box once for each note.
  c.SQL.Add("  join korda_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido");
  c.SQL.Add("  left join korda_ven.item_recepcao_produto irp on irp.id_item_recepcao_produto = le.id_item_recepcao_produto");
  c.SQL.Add("  left join korda_pcp.ordem_producao op on op.id_ordem_producao = le.id_ordem_producao");
  c.SQL.Add(" where p.sequencial_pedido = :pedido");
  c.SQL.Add(" order by i.sequencial_item_pedido, le.id_lote_entrada, ns.nota_saida");
  c.ParamByName("pedido").SetAsFloat(pedidoSeq);
  c.Open();
  std::string tabelas;
  for (c.First(); !c.Eof(); c.Next()) {
    caixa x;
    x.numeroPedido = Primeiros(Inteiro(c, "numero_pedido"), 10);
    // Cut to 13 characters before the conversion, so a longer code is shortened and not refused.
    // An empty code, or one with anything but digits in those characters, throws and stops the
    // document.
    x.codigoProduto = Longo(Primeiros(Texto(c, "ean"), 13));
    x.nomeProduto = Primeiros(Texto(c, "descricao"), 25);
    x.pesoLiquidoProduto = c.FieldByName("peso")->IsNull() ? "" : Peso(c.FieldByName("peso")->AsFloat());
    x.idCaixa = Primeiros(Texto(c, "numero_caixa"), 15);
    x.dataDesossa = DataHora(c, "data_producao");
    // With local slaughter, the box's own date and SIF are used. Otherwise the SIF comes from the
    // received item when the box has one, or else from the production order. The date follows the
    // same source only where the box has none of its own.
    if (abate) {
      x.loteDesossa.inter = Dia(c, "data_abate");
      x.sifFrigorifico = Texto(c, "codigo_sif");
    } else if (!c.FieldByName("id_item_recepcao_produto")->IsNull()) {
      x.loteDesossa.inter = Dia(c, c.FieldByName("data_abate")->IsNull() ? "data_abate_recebido" : "data_abate");
      x.sifFrigorifico = Texto(c, "sif_recebido");
    } else {
      x.loteDesossa.inter = Dia(c, c.FieldByName("data_abate")->IsNull() ? "data_abate_ordem" : "data_abate");
      x.sifFrigorifico = Texto(c, "sif_ordem");
    }
    x.numeroNota = Inteiro(c, "nota_saida");
    x.palete = Inteiro(c, "id_pallet_expedicao");
    x.cnpjDestino = Longo(SoNumero(Texto(c, "cgc")));
    p.caixas.push_back(std::move(x));
    const std::string tabela = Inteiro(c, "id_tabela_pcp");
    // Collects the production tables for the origin search. Boxes without one are still listed in
    // the document but add nothing here.
    if (!tabela.empty()) tabelas += (tabelas.empty() ? "" : ",") + tabela;
  }
  // When no box has a production table the search is skipped and the order goes out with an empty
  // list of origins.
  if (!tabelas.empty()) {
    std::set<std::string> vistas;
    // The order of the searches decides the order of the entries: local direct origins, then those
    // through the link, then those through smaller cuts. `vistas` spans all three.
    Origens(tabelas, "", Caminho::Direto, p, vistas);
    db::TQuery l("Data_Base");
    l.SQL.Add("select u.dblink from korda.unidade u");
    l.SQL.Add("  join korda_ven.consistencia_item_recepcao ci on ci.codigo_empresa_origem = u.codigo_empresa");
    l.SQL.Add(" where ci.sequencial_pedido = :pedido and trim(u.dblink) is not null");
    l.SQL.Add(" order by u.id_unidade");
    l.ParamByName("pedido").SetAsFloat(pedidoSeq);
    l.Open();
    // Only the first unit by id is used, even if the order's received items come from several
    // units with a link.
    if (!l.IsEmpty()) {
      // Trimmed first because the check that follows refuses spaces. A bad name throws and stops
      // the document; it is not skipped.
      const std::string link = rtl::Trim(Texto(l, "dblink"));
      if (!LinkValido(link)) throw rtl::Exception("Nome de database link inválido na unidade: " + link);
      Origens(tabelas, link, Caminho::Direto, p, vistas);
    }
    Origens(tabelas, "", Caminho::CortesMenores, p, vistas);
  }
  r.pedidos.push_back(std::move(p));
  return r;
}

// Stores (or updates) a document of the manifest or of an order as pending.
void GravaDocumento(const char* tabela, const char* id, const char* sequencia, const char* chave, double valorChave,
                    const std::string& xml) {
  // The table, column and sequence names are joined into the SQL and come from literals in
  // GravarXmlSafeTrace; the values are bound. An update is tried first, and only when it touches
  // no row is one inserted. Just the insert sets the status to 'P', while the update leaves the
  // status as it was.
  const std::string t = tabela;
  db::TQuery u("Data_Base");
  u.SQL.Add("update " + t + " set xml_remessa = :xml, data_geracao = sysdate, usuario_geracao = user");
  u.SQL.Add(std::string(" where ") + chave + " = :chave");
  u.ParamByName("xml").SetAsString(xml);
  // Bound as a CLOB because the document can grow beyond what an Oracle VARCHAR2 holds.
  u.ParamByName("xml").SetDataType(data::ftOraClob);
  u.ParamByName("chave").SetAsFloat(valorChave);
  u.ExecSQL();
  if (u.RowsAffected() > 0) return;
  db::TQuery i("Data_Base");
  i.SQL.Add("insert into " + t + " (" + id + ", " + chave + ", xml_remessa, data_geracao, usuario_geracao, situacao,");
  i.SQL.Add(" enviado_manual) values (" + std::string(sequencia) + ".nextval, :chave, :xml, sysdate, user, 'P', 0)");
  i.ParamByName("chave").SetAsFloat(valorChave);
  i.ParamByName("xml").SetAsString(xml);
  i.ParamByName("xml").SetDataType(data::ftOraClob);
  i.ExecSQL();
}

void GravarXmlSafeTrace(const romaneio& r, double romaneioSeq) {
  std::string xml;
  // Serialisation has its own try block so that its message differs from that of a database
  // failure, and so that nothing is written when the manifest's document cannot be built.
  try {
    xml = GerarXmlSafeTrace(r);
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Erro na gravação do XML de Integração Safe Trace - Serialização dos dados - ") +
                         e.what());
  }
  try {
    GravaDocumento("korda_ven.safetrace", "id_safetrace", "korda_ven.sq_safetrace", "sequencial_romaneio",
                   romaneioSeq, xml);
    // Each order gets its own row with the single-order form of the document, which is the one
    // EnviarXmlSafeTrace reads.
    for (const auto& p : r.pedidos)
      GravaDocumento("korda_ven.safetrace_pedido", "id_safetrace_pedido", "korda_ven.sq_safetrace_pedido",
                     "sequencial_pedido", static_cast<double>(Longo(p.numeroPedido)), GerarXmlSafeTrace(p));
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Erro na gravação do XML de Integração Safe Trace ") + e.what());
  }
}

// Calls `envioXML` of the library at the configured path; the answer in UTF-8.
std::string ChamarEnvioXml(const std::string& url, const std::string& xml, const std::string& usuario,
                           const std::string& senha) {
  // The path comes from the environment variable named by kBibliotecaSetting. It must be absolute,
  // so the loader does not go through its search directories, and must point to a regular file.
  // The overload with an error code is used so that an unreadable path ends in the message below
  // and not in a filesystem exception.
  const char* caminho = std::getenv(kBibliotecaSetting);
  std::error_code ec;
  if (!caminho || !*caminho || !std::filesystem::path(caminho).is_absolute() ||
      !std::filesystem::is_regular_file(caminho, ec))
    throw rtl::Exception("DLLSafeTrace não localizada na raiz da aplicação! Por favor verifique.");
  // RTLD_NOW resolves all symbols here, so an incomplete library fails at this line and not in the
  // middle of a call. RTLD_LOCAL keeps its symbols from being used by libraries loaded later.
  void* lib = dlopen(caminho, RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    const char* erro = dlerror();
    throw rtl::Exception(erro ? erro : "Falha ao carregar a biblioteca Safe Trace.");
  }
  // Closes the library on every way out, exceptions included. The return value is built before
  // this destructor runs, so the answer is already copied when the library's memory goes away.
  struct Fecha {
    void* h;
    ~Fecha() { dlclose(h); }
  } fecha{lib};
  using EnvioXml = const char* (*)(const char*, const char*, const char*, const char*);
  auto envio = reinterpret_cast<EnvioXml>(dlsym(lib, "envioXML"));
  try {
    // Thrown inside the try block so that it gets the same prefix as the other communication
    // failures.
    if (!envio) throw rtl::Exception("a biblioteca não exporta envioXML");
    const auto latin = [](const std::string& s) { return rtl::Utf8ToCp1252(s, rtl::TUnmappable::Error); };
    // The library takes Windows-1252 text. The four converted strings are named variables because
    // their pointers must stay valid for the whole call.
    const std::string a = latin(url), b = latin(xml), c = latin(usuario), d = latin(senha);
    const char* resposta = envio(a.c_str(), b.c_str(), c.c_str(), d.c_str());
    // A null answer becomes an empty text, which the caller does not treat as a failure.
    return resposta ? rtl::Cp1252ToUtf8(resposta) : std::string();
  } catch (const std::exception& e) {
    throw rtl::Exception(std::string("Falha na comunicação com o WebService Safe Trace ") + e.what());
  }
}

// Sends the stored document of the order. It is read on the connection it was written on: the
// caller's transaction may still be open, and another connection would not see the row. An order
// without a stored document sent nothing, and that is a failure.
std::string EnviarXmlSafeTrace(const Parametros& par, double pedidoSeq, double romaneioSeq) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select sp.xml_remessa from korda_ven.safetrace_pedido sp");
  q.SQL.Add(" where sp.sequencial_pedido = :pedido and sp.xml_remessa is not null");
  q.ParamByName("pedido").SetAsFloat(pedidoSeq);
  q.Open();
  std::string respostas;
  // Rows are counted separately because the answers cannot tell the cases apart: a library that
  // answers with nothing also leaves `respostas` empty.
  int lidos = 0;
  for (q.First(); !q.Eof(); q.Next(), ++lidos) {
    const std::string resposta = ChamarEnvioXml(par.url, Texto(q, "xml_remessa"), par.usuario, par.senha);
    respostas += (respostas.empty() ? "" : ", ") + resposta;
  }
  if (lidos == 0)
    throw rtl::Exception("Nenhum documento Safe Trace foi lido para o pedido " +
                         std::to_string(static_cast<long long>(pedidoSeq)) + " do romaneio " +
                         std::to_string(static_cast<long long>(romaneioSeq)) + "; nada foi enviado.");
  return respostas;
}

// Queues the failure notification on a connection of its own (the caller's transaction untouched).
void GerarNotificacaoFalhaSafeTrace(const Parametros& par, const std::string& resposta, int empresa,
                                    double romaneioSeq) {
  try {
    // Must be declared before the queries: they refer to the connection by its alias, and locals
    // are destroyed in reverse order, so it outlives them.
    auto conexao = integracoes::ConexaoPropria();
    const std::string alias = conexao->DatabaseName();
    db::TQuery t(alias);
    t.SQL.Add("select pn.remetente_default, at.id_processo_notificacao, at.assunto, at.mensagem,");
    t.SQL.Add("       (select max(s.id_safetrace) from korda_ven.safetrace s where s.sequencial_romaneio = :romaneio) id_safetrace");
    // Starting from dual with left joins gives one row even when the template does not exist. The
    // fields are then null and the defaults below take over.
    t.SQL.Add("  from dual left join korda.auto_texto at on at.id_auto_texto = :auto_texto");
    t.SQL.Add("  left join korda.processo_notificacao pn on pn.id_processo_notificacao = at.id_processo_notificacao");
    t.ParamByName("romaneio").SetAsFloat(romaneioSeq);
    t.ParamByName("auto_texto").SetAsFloat(par.idAutoTexto);
    t.Open();
    const std::string numero = std::to_string(static_cast<long long>(romaneioSeq));
    std::string mensagem = Texto(t, "mensagem");
    if (mensagem.empty()) mensagem = "Falha ao enviar o XML de Integração Safe Trace para o romanenio <SEQUENCIAL_ROMANEIO>.";
    // The answer is appended before the replacement, so a placeholder inside it is filled in too.
    // For manifest 1234, each occurrence of the placeholder, in upper or lower case, becomes 1234.
    mensagem = rtl::StringReplace(mensagem + resposta, "<SEQUENCIAL_ROMANEIO>", numero,
                                  static_cast<rtl::TReplaceFlags>(rtl::rfReplaceAll | rtl::rfIgnoreCase));
    std::string assunto = Texto(t, "assunto");
    if (assunto.empty()) assunto = "Falha envio/estrutura Integração Safe Trace";
    const double id = integracoes::ProximoValorSequencia(alias, "korda.sq_notificacao");
    db::TQuery i(alias);
    i.SQL.Add("insert into korda.notificacao (id_notificacao, id_processo_notificacao, data_criacao, usuario_criacao,");
    i.SQL.Add("  tipo, remetente, destinatario, assunto, mensagem, enviado, tabela, chave, codigo_empresa) values");
    i.SQL.Add("  (:id, :processo, trunc(sysdate), trim(user), 'E', :remetente, :destinatario, :assunto, :mensagem, 0,");
    i.SQL.Add("   'KORDA_VEN.SAFETRACE', :chave, :empresa)");
    i.ParamByName("id").SetAsFloat(id);
    i.ParamByName("processo").SetAsString(Inteiro(t, "id_processo_notificacao"));
    i.ParamByName("remetente").SetAsString(Texto(t, "remetente_default"));
    i.ParamByName("destinatario").SetAsString(par.destinatario);
    i.ParamByName("assunto").SetAsString(assunto);
    i.ParamByName("mensagem").SetAsString(mensagem);
    i.ParamByName("chave").SetAsString(Inteiro(t, "id_safetrace"));
    i.ParamByName("empresa").SetAsInteger(empresa);
    i.ExecSQL();
  } catch (const std::exception& e) {
    // The error is shown and not raised again, so that the sending failure that led here remains
    // the one the caller receives.
    ui::MessageDlg(std::string("Erro ao gerar Notificação. Erro: ") + e.what(), ui::TMsgDlgType::mtError, ui::mbOK);
  }
}

// `sets` is pasted into the statement as SQL, and both callers pass fixed text. Values from
// outside must not be put into it. A manifest without a stored row is left alone, as the update
// simply matches nothing.
void Situacao(double romaneioSeq, const char* sets) {
  db::TQuery u("Data_Base");
  u.SQL.Add(std::string("update korda_ven.safetrace set ") + sets + " where sequencial_romaneio = :romaneio");
  u.ParamByName("romaneio").SetAsFloat(romaneioSeq);
  u.ExecSQL();
}

}  // namespace

// With AGravar false nothing is rebuilt in the database, and the document stored earlier is the
// one sent; if there is none, the run fails. The orders are still assembled in that case, so an
// error in their data stops the sending as well.
void EnviarRomaneioSafeTrace(std::string& ABuffer, bool AGravar, int ACodigoEmpresa, double ARomaneio) {
  ABuffer.clear();
  Parametros par;
  {
    db::TQuery q("Data_Base");
    q.SQL.Add("select integra_safe_trace, url_safe_trace, usuario_safe_trace, senha_safe_trace,");
    q.SQL.Add("       destinatario_safe_trace, id_auto_texto_safe_trace, host_safe_trace");
    q.SQL.Add("  from korda_ven.parametros where codigo_empresa = :empresa");
    q.ParamByName("empresa").SetAsInteger(ACodigoEmpresa);
    q.Open();
    // A company without settings, or with the integration turned off, is not an error: the call
    // returns without sending anything.
    if (q.IsEmpty() || Inteiro(q, "integra_safe_trace") != "1") return;
    par.url = Texto(q, "url_safe_trace");
    par.usuario = rtl::Trim(Texto(q, "usuario_safe_trace"));
    par.senha = rtl::Trim(integracoes::SegredoLido(Texto(q, "senha_safe_trace")));
    par.destinatario = Texto(q, "destinatario_safe_trace");
    par.idAutoTexto = q.FieldByName("id_auto_texto_safe_trace")->IsNull()
                          ? 0
                          : q.FieldByName("id_auto_texto_safe_trace")->AsFloat();
  }
  // These checks stand before the try block, so a missing setting is raised directly, without a
  // notification. That also ensures the failure path has a recipient to write to.
  if (par.url.empty()) throw rtl::Exception("URL do webservice não está parametrizado!");
  if (par.usuario.empty()) throw rtl::Exception("O Usuário do webservice não está parametrizado!");
  if (par.senha.empty()) throw rtl::Exception("A Senha do webservice não está parametrizado!");
  if (par.destinatario.empty())
    throw rtl::Exception(
        "O email do destinatário de Notificação em caso de falha de envio/estrutura não está parametrizado!");

  std::string ultimaResposta;
  try {
    // The ids are copied and the query is closed before the loop, which updates tables and runs
    // other queries on the same connection.
    std::vector<double> pedidos;
    {
      db::TQuery o("Data_Base");
      ListaPedidos(o, ARomaneio, 0);
      for (o.First(); !o.Eof(); o.Next()) pedidos.push_back(o.FieldByName("sequencial_pedido")->AsFloat());
    }
    for (double pedidoSeq : pedidos) {
      romaneio r;
      try {
        r = MontarRomaneioSafeTrace(pedidoSeq, ARomaneio);
      } catch (const std::exception& e) {
        throw rtl::Exception(std::string("Erro na geração dos dados de Integração Safe Trace: ") + e.what());
      }
      if (AGravar) GravarXmlSafeTrace(r, ARomaneio);
      ultimaResposta = EnviarXmlSafeTrace(par, pedidoSeq, ARomaneio);
      // The service reports a refusal in its answer text, so the answer is searched for the word
      // in any case: "Falha no lote" counts as a refusal. All other answers, an empty one
      // included, count as accepted.
      if (rtl::UpperCase(ultimaResposta).find("FALHA") != std::string::npos)
        throw rtl::Exception(ultimaResposta + " Pedido: " + std::to_string(static_cast<long long>(pedidoSeq)));
      // Marked sent only now that the service has taken it.
      db::TQuery u("Data_Base");
      u.SQL.Add("update korda_ven.safetrace_pedido set situacao = 'E' where sequencial_pedido = :pedido");
      u.ParamByName("pedido").SetAsFloat(pedidoSeq);
      u.ExecSQL();
      // The manifest is marked after each accepted order. If the first of two orders is accepted
      // and the second refused, the manifest goes to 'E' and then back to 'P' in the handler
      // below, while the first order keeps its own 'E'.
      Situacao(ARomaneio, "data_envio = sysdate, usuario_envio = user, situacao = 'E'");
    }
  } catch (const std::exception& e) {
    const std::string motivo = e.what();
    try {
      Situacao(ARomaneio, "situacao = 'P'");
    } catch (...) {
      // The notification and the raised failure still tell what happened.
    }
    // Passes on the last answer received, which is empty when the failure came before the first
    // one. The reason itself travels in the exception raised next.
    GerarNotificacaoFalhaSafeTrace(par, ultimaResposta, ACodigoEmpresa, ARomaneio);
    throw rtl::Exception("Falha no envio do XML. Erro: " + motivo);
  }
}

// Hands everything on unchanged to the shared monitoring log, so changes to how entries look
// belong there.
void ExibirLogSafeTrace(ui::TRichEdit& ALog, const std::string& ATexto, ui::TColor ACor) {
  ExibirLogMonitoramento(ALog, ATexto, ACor);
}
