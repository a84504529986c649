/*
 * Turns a load manifest from the database into a trip request for the SMP web service, and
 * searches or cancels it later. The button methods read the stored link and the registry row, set
 * the token, call the service, then update the manifest and the integration log. AbreRegistro must
 * succeed before DefineToken or Grava, because both read registro_. Sending builds its request in
 * MontaSMP, which also leaves in enviada_ what SMPPerdida needs to recognise a request whose
 * answer was lost. Searching and cancelling go through Pede; sending handles its own failures and
 * shares only Aceita, the check of the answer.
 */
#include "integrations/IntegracaoSMP.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <tuple>
#include <vector>

#include "frame/U_KORDA.h"
#include "integrations/ContratoSMP.h"
#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Regex.h"

namespace integracoes::smp {

namespace {

using soap::Inteiro;
using soap::Itens;
using soap::Logico;
using soap::Objeto;

std::string Campo(db::TQuery& q, const char* nome) { return TextoCampo(q, nome); }

// The access code of a call never reaches a log: its element's text is masked.
std::string SemToken(const std::string& envelope) {
  // Group 1 is the opening tag with an optional namespace prefix (group 2) and group 3 the start
  // of the closing tag, so "<ns1:token>481</ns1:token>" becomes "<ns1:token>***</ns1:token>".
  // Being static, the expression is built once and shared by all calls.
  static const rtl::Regex token("(<([A-Za-z0-9_]+:)?token>)[^<]*(</)");
  return token.ReplaceAll(envelope, "$1***$3");
}

// Replaces just these three capital letters; lower-case letters and other accents pass through
// unchanged. One letter gives way to one letter, so the character count that EnderecoPonto relies
// on does not change.
std::string Substitui(std::string s) {
  for (auto [de, para] : {std::pair{"Ç", "C"}, {"Ã", "A"}, {"Õ", "O"}}) s = rtl::StringReplace(s, de, para, rtl::rfReplaceAll);
  return s;
}

// Counts characters of UTF-8 text, not bytes: continuation bytes have the bit form 10xxxxxx and
// are left out. "SÃO" is four bytes but counts as 3.
size_t Caracteres(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The point's address: address, comma and number; within 50 characters the address gives way.
std::string EnderecoPonto(const std::string& endereco, const std::string& numero) {
  std::string e = Substitui(rtl::Trim(endereco));
  const std::string n = rtl::Trim(numero);
  // With a 60-character address and the number "123", 60 + 1 + 3 is over 50, so the address is cut
  // to 49 and then by the number's 3 to 46; 46 + 1 + 3 gives exactly 50.
  if (Caracteres(e) + 1 + Caracteres(n) > 50) {
    e = Primeiros(e, 49);
    const size_t c = Caracteres(e);
    // The sizes are unsigned, so the comparison has to come before the subtraction: a number as
    // long as the address or longer would otherwise wrap round to a huge length. In that case the
    // address becomes empty.
    e = Primeiros(e, c > Caracteres(n) ? c - Caracteres(n) : 0);
  }
  return e + "," + n;
}

// Keeps ASCII digits only, so "12345-678" gives "12345678" and a text without digits gives an
// empty string. It serves postal codes and the plate comparison in SMPPerdida.
std::string Digitos(const std::string& s) {
  std::string d;
  for (char c : s)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

std::string Decimal(double v) { return DecimalPonto(v); }

}  // namespace

OperacoesSMP::OperacoesSMP(TF_IntegracaoMonitoramentoViagens& form) : f_(form) {
  // This transport is handed over only for the insertion. Searches, lists and cancellations ask
  // ObterISMP for a service without it, so they leave mmRequest untouched.
  HTTPRIO = std::make_shared<net::THTTPRIO>();
  HTTPRIO->SSLOptions = TlsIntegracao();
  HTTPRIO->MaxResponseSize = net::kServiceMaxResponseBytes;
  // Runs before the request goes out, so mmRequest is filled even when the answer never arrives.
  // The hook holds `this`: the object must outlive calls made through HTTPRIO, and a copy would
  // share the transport and have its requests recorded in the first object.
  HTTPRIO->OnBeforeExecute = [this](const std::string&, std::string& request) { mmRequest = SemToken(request); };
}

// The cast to a whole number keeps decimals out of the text; to_string on a floating-point value
// would yield something like "123.000000".
std::string OperacoesSMP::Manifesto() const {
  return std::to_string(static_cast<long long>(f_.vSequencialRomaneio));
}

std::string OperacoesSMP::LogTexto() const { return f_.memoRetorno->PlainText(); }

// The link text alone decides `ligado`, whatever the status says. "1234/2024" gives numero "1234"
// and ano "2024". A manifest that is not found comes back as a default Vinculo, that is, as not
// linked.
OperacoesSMP::Vinculo OperacoesSMP::LeVinculo() {
  db::TQuery q("Data_Base");
  q.SQL.Add("select nvl(status_monitoramento, '0') status_monitoramento, id_integracao_apisul");
  q.SQL.Add(" from korda_ven.romaneio where codigo_empresa = :codigo_empresa");
  q.SQL.Add(" and sequencial_romaneio = :sequencial_romaneio");
  q.ParamByName("codigo_empresa").SetAsInteger(f_.vCodigoEmpresa);
  q.ParamByName("sequencial_romaneio").SetAsFloat(f_.vSequencialRomaneio);
  q.Open();
  Vinculo v;
  if (q.IsEmpty()) return v;
  const std::string status = rtl::Trim(Campo(q, "status_monitoramento"));
  // atoi turns text that does not start with a number into 0, the same value as an empty status.
  v.status = status.empty() ? 0 : std::atoi(status.c_str());
  const std::string link = rtl::Trim(Campo(q, "id_integracao_apisul"));
  if (link.empty()) return v;
  v.ligado = true;
  const auto barra = link.find('/');
  // Without a slash `barra` is npos, so substr takes the whole text as the number, and the next
  // line leaves the year empty instead of computing an offset from npos.
  v.numero = link.substr(0, barra);
  v.ano = barra == std::string::npos ? std::string() : link.substr(barra + 1);
  return v;
}

// registro_ is replaced only on success, so after a false result it still holds whatever it held
// before. Callers have to stop there, or the token and the log rows would come from an old or
// empty registry row.
bool OperacoesSMP::AbreRegistro() {
  db::TQuery q("Data_Base");
  q.SQL.Add("select id_api_apisul from korda_ven.parametros where codigo_empresa = :codigo_empresa");
  q.ParamByName("codigo_empresa").SetAsInteger(f_.vCodigoEmpresa);
  q.Open();
  const double idApi = q.IsEmpty() ? 0 : q.FieldByName("id_api_apisul")->AsFloat();
  auto p = idApi > 0 ? AbreParametrosIntegracao(idApi, "SMP") : std::nullopt;
  if (!p) {
    f_.exibirLog("Atenção, recurso SMP não parametrizado no Console de Integração", ui::clRed);
    return false;
  }
  registro_ = *p;
  return true;
}

// Needs registro_ to be filled, and must run before a service call is made, since those calls pass
// the `token` member as it stands at that moment.
void OperacoesSMP::DefineToken() { token = InteiroTexto(registro_.token, "token da API"); }

// Both texts are masked here as the last step before storage, whatever the caller passes. Masking
// mmRequest a second time changes nothing, because "***" is replaced by "***".
void OperacoesSMP::Grava(const std::string& identificador, const std::string& retorno, const std::string& envio,
                         int status) {
  f_.GravaLogIntegracao(registro_.nomeRecurso, 0, identificador, SemToken(retorno), SemToken(envio), Manifesto(),
                        status, registro_.idIntegracaoApi);
}

// `chamada` also obtains the service object, so a failure while creating it is recorded like a
// failed call. `statusFalha` applies to exceptions only; a refusal gets its row in Aceita.
// `comEnvio` should be true only for calls made through HTTPRIO, as mmRequest otherwise holds the
// request of an earlier send.
net::TRemotablePtr OperacoesSMP::Pede(const std::string& identificador, int statusFalha, bool comEnvio,
                                      const std::function<net::TRemotablePtr()>& chamada) {
  net::TRemotablePtr resposta;
  try {
    resposta = chamada();
  } catch (const std::exception& e) {
    f_.exibirLog(std::string("Erro: ") + e.what(), ui::clRed);
    Grava(identificador, std::string("Erro: ") + e.what(), comEnvio ? mmRequest : "", statusFalha);
    // Abort raises EAbort, so control never reaches Aceita with an empty answer and the caller's
    // remaining steps, such as unlinking, do not run.
    rtl::Abort();
  }
  return Aceita(resposta, identificador, comEnvio);
}

// `resposta` must not be null, as it is dereferenced at once. A caller that gets nullptr back only
// has to return: the refusal is already shown and recorded.
net::TRemotablePtr OperacoesSMP::Aceita(const net::TRemotablePtr& resposta, const std::string& identificador,
                                        bool comEnvio) {
  if (Logico(*resposta, "TransacaoOk")) return resposta;
  for (const auto& m : Itens(*resposta, "MensagensErro"))
    f_.exibirLog("Código: " + std::to_string(Inteiro(*m, "Codigo")) + " - Mensagem: " + soap::Texto(*m, "Mensagem"),
                 ui::clRed);
  // The reasons are shown before this row is written because LogTexto reads the form's log as it
  // stands now.
  Grava(identificador, LogTexto(), comEnvio ? mmRequest : "", 400);
  return nullptr;
}

// Clears the state and the link in one statement, undoing what a send wrote. LeVinculo then
// reports the manifest as not linked, so it can be sent again.
void OperacoesSMP::Desvincula() {
  db::TQuery q("Data_Base");
  q.SQL.Add("update korda_ven.romaneio set status_monitoramento = '0', id_integracao_apisul = null");
  q.SQL.Add(" where sequencial_romaneio = :sequencial_romaneio");
  q.ParamByName("sequencial_romaneio").SetAsFloat(f_.vSequencialRomaneio);
  q.ExecSQL();
}

// Reads the manifest in several queries and builds the request without calling the service. It
// also fills enviada_ as a side effect. The exceptions it throws for missing or out-of-range data
// are caught by btnApisulEnviaClick, which shows them and writes a 500 row.
net::TRemotablePtr OperacoesSMP::MontaSMP() {
  db::TQuery r("Data_Base");
  r.SQL.Add("select r.data_saida, r.horario_saida, e.uf, r.id_tipo_operacao_transp, t.cgc transportadora_cnpj,");
  r.SQL.Add(" r.observacoes, p.cnpj_embarcador_apisullog from korda_ven.romaneio r");
  r.SQL.Add(" join korda_fis.empresa e on e.codigo_empresa = r.codigo_empresa");
  r.SQL.Add(" left join korda_ven.transportadora t on t.sequencial_transportadora = r.sequencial_transportadora");
  r.SQL.Add(" left join korda_ven.parametros p on p.codigo_empresa = r.codigo_empresa");
  r.SQL.Add(" where r.codigo_empresa = :codigo_empresa and r.sequencial_romaneio = :sequencial_romaneio");
  r.ParamByName("codigo_empresa").SetAsInteger(f_.vCodigoEmpresa);
  r.ParamByName("sequencial_romaneio").SetAsFloat(f_.vSequencialRomaneio);
  r.Open();
  // Carrier and parameters are left joins, so their absence still yields a row with empty fields;
  // an empty result means the manifest or its company was not found.
  if (r.IsEmpty()) throw rtl::Exception("Romaneio " + Manifesto() + " não encontrado.");
  if (r.FieldByName("data_saida")->IsNull() || r.FieldByName("horario_saida")->IsNull())
    throw rtl::Exception("Romaneio " + Manifesto() + " sem data ou horário de saída.");
  // Date and time come from two columns: only the date part of one and the time part of the other
  // are used. 5 March 2024 and 14:30 give "2024-03-05T14:30:00". In this format "nn" is minutes,
  // as "mm" is the month.
  const std::string inicio = rtl::FormatDateTime("yyyy-mm-dd", r.FieldByName("data_saida")->AsDateTime()) + "T" +
                             rtl::FormatDateTime("hh:nn:ss", r.FieldByName("horario_saida")->AsDateTime());
  auto smp = Novo("SMPModeloIntegracao");
  smp->Set("DataInicioViagem", inicio);
  // Reset before anything is filled, so the plate of an earlier send cannot remain when this
  // manifest yields no tractor row.
  enviada_ = {};
  enviada_.inicio = inicio;
  {
    db::TQuery t("Data_Base");
    t.SQL.Add("select codigo_integracao_apisullog from korda_ven.tipo_operacao_transp");
    t.SQL.Add(" where id_tipo_operacao_transp = :id");
    t.ParamByName("id").SetAsFloat(r.FieldByName("id_tipo_operacao_transp")->AsFloat());
    t.Open();
    const int tipo = t.IsEmpty() ? 0 : InteiroTexto(Campo(t, "codigo_integracao_apisullog"), "tipo de operação");
    // The limits are those of a signed 16-bit integer: 40000 is stopped here rather than sent. A
    // manifest whose operation type is not found passes with 0.
    if (tipo < -32768 || tipo > 32767) throw rtl::Exception("Tipo de operação fora da faixa: " + std::to_string(tipo));
    smp->Set("IdTipoOperacao", tipo);
  }
  const std::string transportadora = Campo(r, "transportadora_cnpj");
  // Kept exactly as sent, because SMPPerdida compares the carrier as plain text, without
  // normalising punctuation.
  enviada_.transportadora = transportadora;
  smp->Set("CNPJEmbarcador", Campo(r, "cnpj_embarcador_apisullog"));
  smp->Set("CNPJTransportadora", transportadora);
  smp->Set("Observacao", Campo(r, "observacoes"));

  // Vehicles: one per plate of the manifest, the tractor with its tracker.
  db::TQuery v("Data_Base");
  const char* placas[] = {"placa_veiculo", "placa_carreta", "placa_carreta2"};
  // Builds one select per plate column, joined by "union all". Column names cannot be bound as
  // parameters, so they are concatenated from the fixed array above. `ordem` is the array index,
  // and sorting by it puts the tractor first; the upper-case column name becomes `tipo`, which the
  // loop below tests, so the two spellings must agree.
  for (int i = 0; i < 3; ++i) {
    if (i) v.SQL.Add(" union all");
    v.SQL.Add(std::string("select ") + std::to_string(i) + " ordem, '" + rtl::UpperCase(placas[i]) + "' tipo,");
    v.SQL.Add(std::string(" replace(replace(r.") + placas[i] + ", ' ', ''), '-', '') placa, tf.descricao tipofrota,");
    v.SQL.Add(" t.cgc transportadora_cnpj, e.rastreador, e.id_fabricante, e.id_tipo_comunicacao");
    v.SQL.Add(" from korda_ven.romaneio r join korda_fro.equipamento e on e.codigo_equipamento = r.codigo_veiculo");
    v.SQL.Add(" join korda_fro.tipo_frota tf on tf.codigo_tipo = e.codigo_tipo");
    v.SQL.Add(" join korda_ven.transportadora t on t.sequencial_transportadora = r.sequencial_transportadora");
    v.SQL.Add(std::string(" where r.sequencial_romaneio = :sequencial_romaneio and r.") + placas[i] + " is not null");
  }
  v.SQL.Add(" order by 1");
  v.ParamByName("sequencial_romaneio").SetAsFloat(f_.vSequencialRomaneio);
  v.Open();
  net::TSoapArray veiculos;
  for (; !v.Eof(); v.Next()) {
    const bool trator = Campo(v, "tipo") == "PLACA_VEICULO";
    // The plate already lacks spaces and hyphens here: the query turns "ABC-1234" into "ABC1234".
    if (trator) enviada_.placa = Campo(v, "placa");
    auto ve = Novo("VeiculoModeloIntegracao");
    ve->Set("EmitenteCNPJ", Campo(v, "transportadora_cnpj"));
    ve->Set("IdTipoClassificacao", trator ? 1 : 2);
    ve->Set("TipoVeiculo", Campo(v, "tipofrota"));
    ve->Set("IdPerfil", 1);
    ve->Set("IdTipoFaturamento", 2);
    ve->Set("Placa", Campo(v, "placa"));
    ve->Set("Autonomo", true);
    if (trator) {
      const int comunicacao = InteiroTexto(Campo(v, "id_tipo_comunicacao"), "tipo de comunicação do rastreador");
      // The accepted range is that of one unsigned byte, so 300 raises an exception. The check
      // sits in the tractor branch because only that vehicle carries a tracker in the request.
      if (comunicacao < 0 || comunicacao > 255)
        throw rtl::Exception("Tipo de comunicação do rastreador fora da faixa 0 a 255: " + std::to_string(comunicacao));
      auto ra = Novo("RastreadorModeloIntegracao");
      ra->Set("IdFabricante", InteiroTexto(Campo(v, "id_fabricante"), "fabricante do rastreador"));
      ra->Set("EmitenteCNPJ", Campo(v, "transportadora_cnpj"));
      ra->Set("Numero", Campo(v, "rastreador"));
      ra->Set("IdTipoComunicacao", comunicacao);
      ve->Set("Rastreadores", net::TSoapArray{net::TSoapValue(ra)});
    }
    veiculos.emplace_back(ve);
  }
  // With no rows the field stays unset instead of being sent as an empty list; drivers and points
  // are treated the same way.
  if (!veiculos.empty()) smp->Set("Veiculos", std::move(veiculos));

  // Drivers.
  db::TQuery m("Data_Base");
  m.SQL.Add("select f.nome motorista_nome, en.cpf_cnpj cpf_cnpj_moto,");
  // Despite its alias, this value is sent as IdTipoDocumento, while IdTipoMotorista is a fixed 1.
  // A driver without an entity record falls into the else branch and gets 1.
  m.SQL.Add(" case when en.tipo_entidade = 'J' then 2 else 1 end tipomotorista");
  m.SQL.Add(" from korda_ven.romaneio r join korda_rh.funcionario f on f.codigo_funcionario = r.codigo_motorista");
  m.SQL.Add(" left join korda_ven.entidade en on en.id_entidade = f.id_entidade");
  m.SQL.Add(" where r.sequencial_romaneio = :sequencial_romaneio");
  m.ParamByName("sequencial_romaneio").SetAsFloat(f_.vSequencialRomaneio);
  m.Open();
  net::TSoapArray motoristas;
  for (; !m.Eof(); m.Next()) {
    auto mo = Novo("MotoristaModeloIntegracao");
    mo->Set("Nome", Campo(m, "motorista_nome"));
    mo->Set("IdTipoMotorista", 1);
    mo->Set("NumeroDocumento", Campo(m, "cpf_cnpj_moto"));
    mo->Set("IdTipoDocumento", InteiroTexto(Campo(m, "tipomotorista"), "tipo de motorista"));
    motoristas.emplace_back(mo);
  }
  if (!motoristas.empty()) smp->Set("Motoristas", std::move(motoristas));

  // Points: the company first, then one per destination, highest loading order first.
  struct Ponto {
    // The company's point is brace-initialised by position from seven values, so the order of
    // these fields must match that list. Its `valor` and `ordem` stay 0.
    std::string codigo, nome, endereco, numero, municipio, estado, cep;
    double valor = 0;
    long ordem = 0;
  };
  std::vector<Ponto> pontos;
  {
    db::TQuery o("Data_Base");
    o.SQL.Add("select codigo_empresa, razao_social, endereco, numero, cidade, uf, cep from korda_fis.empresa");
    o.SQL.Add(" where codigo_empresa = :codigo_empresa");
    o.ParamByName("codigo_empresa").SetAsInteger(f_.vCodigoEmpresa);
    o.Open();
    if (!o.IsEmpty())
      pontos.push_back({Campo(o, "codigo_empresa"), Campo(o, "razao_social"), Campo(o, "endereco"), Campo(o, "numero"),
                        Campo(o, "cidade"), Campo(o, "uf"), Campo(o, "cep")});
  }
  // One row per order. The shipping customer takes precedence over the ordering one. The address
  // comes as a whole from the delivery place when one is linked, so a blank field there is not
  // filled from the customer. The invoice total is a subquery, which keeps several invoices from
  // multiplying the order's row.
  db::TQuery d("Data_Base");
  d.SQL.Add("select c.codigo_cliente, c.razao_social, c.cgc,");
  d.SQL.Add(" case when le.sequencial_local_entrega is null then c.endereco else le.endereco end endereco,");
  d.SQL.Add(" case when le.sequencial_local_entrega is null then c.numero else le.numero end numero,");
  d.SQL.Add(" case when le.sequencial_local_entrega is null then c.bairro else le.bairro end bairro,");
  d.SQL.Add(" case when le.sequencial_local_entrega is null then c.cidade else le.cidade end cidade,");
  d.SQL.Add(" case when le.sequencial_local_entrega is null then c.uf else le.uf end uf,");
  d.SQL.Add(" case when le.sequencial_local_entrega is null then c.cep else le.cep end cep,");
  d.SQL.Add(" case when le.sequencial_local_entrega is null then c.latitude else le.latitude end latitude,");
  d.SQL.Add(" case when le.sequencial_local_entrega is null then c.longitude else le.longitude end longitude,");
  d.SQL.Add(" c.codigo_municipio_ibge, nvl(p.ordem_carregamento, 0) ordem_carregamento,");
  d.SQL.Add(" (select nvl(sum(ns.valor_total), 0) from korda_mat.nota_saida ns");
  d.SQL.Add("   where ns.sequencial_pedido = p.sequencial_pedido) valor");
  d.SQL.Add(" from korda_ven.pedido p");
  d.SQL.Add(" join korda_fin.cliente c on c.codigo_cliente = nvl(p.codigo_cliente_remessa, p.codigo_cliente)");
  d.SQL.Add(" left join korda_fin.local_entrega le on le.sequencial_local_entrega = p.sequencial_local_entrega");
  d.SQL.Add(" where p.sequencial_romaneio = :sequencial_romaneio order by p.sequencial_pedido");
  d.ParamByName("sequencial_romaneio").SetAsFloat(f_.vSequencialRomaneio);
  d.Open();
  // Maps the full key of a destination to its index in `destinos`. An index stays valid when the
  // vector grows, where a pointer or reference to an element might not.
  std::map<std::vector<std::string>, size_t> grupos;
  std::vector<Ponto> destinos;
  for (; !d.Eof(); d.Next()) {
    const std::string uf = rtl::Trim(Campo(d, "uf"));
    // Orders with no state or with "EX" give no point, and their invoice value does not enter the
    // request either. The points that remain are all sent with country "BR".
    if (uf.empty() || rtl::UpperCase(uf) == "EX") continue;
    std::vector<std::string> chave;
    for (const char* c : {"codigo_cliente", "endereco", "numero", "bairro", "cidade", "uf", "cep", "latitude",
                          "longitude", "cgc", "codigo_municipio_ibge", "ordem_carregamento"})
      chave.push_back(Campo(d, c));
    const double valor = d.FieldByName("valor")->AsFloat();
    // The current size is the index the new point will get, so a new key must be followed by its
    // push_back before the next row. Two orders with the same key worth 100.00 and 250.50 become
    // one point worth 350.50. Loading order is part of the key, so one customer with two loading
    // orders keeps two points.
    auto [it, novo] = grupos.try_emplace(chave, destinos.size());
    if (!novo) {
      destinos[it->second].valor += valor;
      continue;
    }
    Ponto p;
    p.codigo = Campo(d, "codigo_cliente");
    p.nome = Primeiros(Substitui(Campo(d, "razao_social")), 60);
    p.numero = Campo(d, "numero");
    p.endereco = EnderecoPonto(Campo(d, "endereco"), p.numero);
    p.municipio = Primeiros(Campo(d, "cidade"), 30);
    p.estado = uf;
    p.cep = Digitos(Campo(d, "cep"));
    p.valor = valor;
    p.ordem = static_cast<long>(d.FieldByName("ordem_carregamento")->AsFloat());
    destinos.push_back(p);
  }
  // Orders 1, 3, 3, 2 become 3, 3, 2, 1. The stable sort keeps equal loading orders in the query's
  // sequence by order number, so the same data gives the same list each time.
  std::stable_sort(destinos.begin(), destinos.end(), [](const Ponto& a, const Ponto& b) { return a.ordem > b.ordem; });
  net::TSoapArray lista;
  // One index runs over both lists, which is why destinations are read at i minus the size of
  // `pontos`: with the company present, i = 1 is destinos[0]. Keeping the lists apart leaves the
  // company out of the sort.
  for (size_t i = 0; i < pontos.size() + destinos.size(); ++i) {
    const bool origem = i < pontos.size();
    const Ponto& p = origem ? pontos[i] : destinos[i - pontos.size()];
    auto po = Novo("SMPPontoModeloIntegracao");
    po->Set("Identificador", p.codigo + " - " + p.nome);
    po->Set("Apelido", p.nome);
    po->Set("Endereco", p.endereco + "," + p.numero);
    po->Set("Cidade", p.municipio);
    po->Set("Estado", p.estado);
    po->Set("Pais", "BR");
    po->Set("CEP", p.cep);
    po->Set("TempoPermanencia", 1);
    // Decided by position: the first point gets type 1 and no cargo, the later ones type 2 and one
    // cargo entry with the summed invoice value.
    po->Set("IdTipoPontoSMP", i == 0 ? 1 : 2);
    if (i > 0) {
      auto carga = Novo("SMPPontoCargaModeloIntegracao");
      carga->Set("Projeto", "DEMAIS PERCURSOS");
      carga->Set("TipoCarga", "DIVERSOS");
      carga->Set("ValorCarga", Decimal(p.valor));
      po->Set("Cargas", net::TSoapArray{net::TSoapValue(carga)});
    }
    lista.emplace_back(po);
  }
  if (!lista.empty()) smp->Set("Pontos", std::move(lista));
  return smp;
}

// Relies on the enviada_ and token of the same send. It runs inside the caller's exception
// handler, so it turns its own failures into an empty result and leaves the first error to be
// reported.
std::string OperacoesSMP::SMPPerdida() {
  try {
    auto lista = ObterISMP(false, "")->Chama("BuscaListaSMP", {token});
    if (!lista || !Logico(*lista, "TransacaoOk")) return "";
    // The SMP opened by the lost call: the carrier, the tractor and the trip start that were sent,
    // still open at the service (the list may keep SMPs of other trips of the same vehicle).
    std::vector<int> numeros;
    for (const auto& r : Itens(*lista, "ListaResumidaSMPs")) {
      const std::string status = soap::Texto(*r, "Status");
      // These are the statuses on which btnApisulBuscaClick unlinks a manifest. The texts are
      // compared exactly, so a change of wording has to be made in both places.
      if (status == "Cancelada" || status == "Não aprovada" || status == "Recusada" || !r->IsSpecified("NumeroSMP"))
        continue;
      // The first 19 characters are "yyyy-mm-ddThh:nn:ss", so a fraction or time zone added by the
      // service does not prevent a match. Plates are compared by their digits alone.
      if (soap::Texto(*r, "CNPJTransportadora") != enviada_.transportadora ||
          Digitos(soap::Texto(*r, "Placa")) != Digitos(enviada_.placa) ||
          soap::Texto(*r, "DataInicioViagem").substr(0, 19) != enviada_.inicio.substr(0, 19))
        continue;
      numeros.push_back(static_cast<int>(Inteiro(*r, "NumeroSMP")));
    }
    // No candidate means nothing to link, and two or more cannot be told apart; both give an empty
    // result rather than a guess.
    if (numeros.size() != 1) return "";
    // The search finds an SMP by its number and year, and the list gives no year: the service numbers
    // SMPs in a year of its own, which need not be ours nor near it. An SMP opened just now carries no
    // year after next year, so every year from there back to year 1 is searched, newest first (the
    // nearest in a few calls), until the search gives the SMP that was sent; a failed call ends it.
    int ano = 0, mes = 0, dia = 0;
    rtl::DecodeDate(U_KORDA::DataHoraServidor(), ano, mes, dia);
    auto servico = ObterISMP(false, "");
    // If the server's date is in 2024, the search asks for 2025, then 2024, 2023 and so on. A year
    // answered without success, or with another trip, just moves on to the next; only an exception
    // leaves the loop early.
    for (int a = ano + 1; a >= 1; --a) {
      auto busca = Novo("BuscaSMPModeloIntegracao");
      busca->Set("NumeroSMP", numeros.front());
      busca->Set("AnoSMP", a);
      auto achada = servico->BuscaSMP(token, busca);
      auto smp = achada && Logico(*achada, "TransacaoOk") ? Objeto(*achada, "SMP") : nullptr;
      // The same number of another year is another SMP: its carrier or trip start differ.
      if (smp && soap::Texto(*smp, "CNPJTransportadora") == enviada_.transportadora &&
          soap::Texto(*smp, "DataInicioViagem").substr(0, 19) == enviada_.inicio.substr(0, 19))
        return std::to_string(numeros.front()) + "/" + std::to_string(a);
    }
  } catch (const std::exception&) {
    // Not settled: the lost call is reported as it failed.
  }
  return "";
}

void OperacoesSMP::btnApisulEnviaClick() {
  // Cleared first, so every early return or failure leaves the form's flag false.
  f_.vViagemFaturada = false;
  if (LeVinculo().ligado) {
    f_.exibirLog("Romaneio já possui SMP", ui::clGreen);
    return;
  }
  if (!AbreRegistro()) return;
  // A failure before the request goes out, for instance in MontaSMP, then records an empty request
  // instead of the previous one.
  mmRequest.clear();
  try {
    f_.exibirLog("Enviando Romaneio:" + Manifesto(), ui::clBlack);
    DefineToken();
    auto smp = MontaSMP();
    net::TRemotablePtr resposta;
    std::string numero, ano;
    // The inner block covers the insertion alone, since only a failure there can leave an SMP open
    // at the service. Errors in the token or in the assembled data go straight to the outer
    // handler without a search.
    try {
      resposta = ObterISMP(false, "", HTTPRIO)->InsereSMP(token, smp);
    } catch (const std::exception& e) {
      // The service keeps an SMP whose answer was lost: it is found in its list and linked, so a
      // later send does not open a second one.
      const std::string perdida = SMPPerdida();
      if (perdida.empty()) {
        f_.exibirLog(std::string("Erro: ") + e.what(), ui::clRed);
        Grava("InsereSMP", std::string("Erro: ") + e.what(), mmRequest, 500);
        rtl::Abort();
      }
      const auto barra = perdida.find('/');
      numero = perdida.substr(0, barra);
      ano = perdida.substr(barra + 1);
      f_.exibirLog("SMP " + perdida + " aberta no serviço para o romaneio " + Manifesto() +
                       " (resposta perdida): vinculada",
                   ui::clGreen);
    }
    // The manifest is linked to an SMP the service confirmed with a success message, or found after
    // a lost answer; an accepted answer without a success message leaves it unlinked.
    bool vincula = !resposta;
    if (resposta) {
      // A refusal is already shown and recorded by Aceita, so returning is enough; the manifest
      // stays unlinked.
      if (!Aceita(resposta, "InsereSMP", true)) return;
      const auto sucessos = Itens(*resposta, "MensagensSucesso");
      vincula = !sucessos.empty();
      // Checked before the update, so a link is not written from absent fields. The exception goes
      // to the outer handler and gives a 500 row.
      if (vincula && (!resposta->IsSpecified("NumeroSMP") || !resposta->IsSpecified("AnoSMP")))
        throw rtl::Exception("Resposta do serviço SMP sem o número ou o ano da SMP aceita.");
      numero = std::to_string(Inteiro(*resposta, "NumeroSMP"));
      ano = std::to_string(Inteiro(*resposta, "AnoSMP"));
      for (const auto& m : sucessos)
        f_.exibirLog("Código: " + std::to_string(Inteiro(*m, "Codigo")) + " - " + soap::Texto(*m, "Mensagem"),
                     ui::clGreen);
    }
    // State and link are written together. The text, such as "1234/2024", must keep the slash
    // because LeVinculo splits it there for later searches and cancellations.
    if (vincula) {
      db::TQuery q("Data_Base");
      q.SQL.Add("update korda_ven.romaneio set status_monitoramento = '7', id_integracao_apisul = :smp");
      q.SQL.Add(" where sequencial_romaneio = :sequencial_romaneio");
      q.ParamByName("smp").SetAsString(numero + "/" + ano);
      q.ParamByName("sequencial_romaneio").SetAsFloat(f_.vSequencialRomaneio);
      q.ExecSQL();
    }
    for (const auto& m : resposta ? Itens(*resposta, "MensagensAviso") : std::vector<net::TRemotablePtr>{})
      f_.exibirLog("Código: " + std::to_string(Inteiro(*m, "Codigo")) + " - " + soap::Texto(*m, "Mensagem"),
                   ui::clBlue);
    f_.exibirLog("SMP Inserido", ui::clGreen);
    f_.vViagemFaturada = true;
    Grava("InsereSMP", LogTexto(), mmRequest, 200);
  } catch (const rtl::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    f_.exibirLog(std::string("Erro: ") + e.what(), ui::clRed);
    Grava("InsereSMP", std::string("Erro: ") + e.what(), mmRequest, 500);
  }
}

void OperacoesSMP::btnApisulBuscaClick() {
  const Vinculo v = LeVinculo();
  if (!v.ligado) {
    f_.exibirLog("Romaneio não possui SMP, necessita ser enviado", ui::clBlue);
    return;
  }
  if (!AbreRegistro()) return;
  f_.exibirLog("Iniciando Busca Romaneio:" + Manifesto(), ui::clBlack);
  DefineToken();
  auto busca = Novo("BuscaSMPModeloIntegracao");
  busca->Set("NumeroSMP", InteiroTexto(v.numero, "número da SMP"));
  busca->Set("AnoSMP", InteiroTexto(v.ano, "ano da SMP"));
  // The lambda captures by reference, which holds because Pede runs it before returning.
  auto resposta = Pede("BuscaSMP", 500, false, [&] { return ObterISMP(false, "")->BuscaSMP(token, busca); });
  if (!resposta) return;
  auto smp = Objeto(*resposta, "SMP");
  const std::string status = smp ? soap::Texto(*smp, "Status") : std::string();
  f_.exibirLog(status, ui::clGreen);
  // An answer without an SMP object gives an empty status, which matches none of these, so the
  // link is kept.
  if (status == "Cancelada" || status == "Não aprovada" || status == "Recusada") {
    f_.exibirLog("Executando update para reutilização do SMP", ui::clBlue);
    Desvincula();
    f_.exibirLog("Update concluído", ui::clGreen);
  }
  Grava("BuscaSMP", LogTexto(), "", 200);
}

void OperacoesSMP::btnApisulCancelaClick() {
  if (!AbreRegistro()) return;
  DefineToken();
  const Vinculo v = LeVinculo();
  if (!v.ligado) {
    f_.exibirLog("Romaneio não possui SMP, necessita ser enviado", ui::clBlue);
    return;
  }
  f_.exibirLog("Cancelando Romaneio:" + Manifesto(), ui::clBlack);
  auto cancela = Novo("CancelaSMPModeloIntegracao");
  cancela->Set("NumeroSMP", InteiroTexto(v.numero, "número da SMP"));
  cancela->Set("AnoSMP", InteiroTexto(v.ano, "ano da SMP"));
  auto resposta =
      Pede("CancelamentoSMP", 400, false, [&] { return ObterISMP(false, "")->CancelaSMP(token, cancela); });
  if (!resposta) return;
  // An accepted transaction is not enough: the link goes only when the answer also says the SMP
  // was cancelled. Otherwise the manifest stays linked, which keeps a new send from opening a
  // second SMP.
  if (!Logico(*resposta, "SMPCancelada")) return;
  // The unlinking comes before the 200 row, so a failed update leaves no row reporting success.
  Desvincula();
  Grava("CancelamentoSMP", LogTexto(), "", 200);
  f_.exibirLog("Cancelamento SMP Concluído", ui::clGreen);
}

}  // namespace integracoes::smp
