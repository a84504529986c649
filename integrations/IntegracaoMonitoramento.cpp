/*
 * Builds the trip of a load manifest from the database, sends it to a SOAP trip service or cancels
 * it there, and writes the outcome back to the manifest row. Data goes down four nested levels,
 * trip, delivery, invoice and item, with a query at each level keyed by the row above. The two
 * public routines share one sequence: read the company's parameters, call the service, render the
 * answer as text, check its id, store, and hand out the protocol last. The text copies are
 * generated separately from the objects; the service call receives the objects themselves.
 */
#include "integrations/IntegracaoMonitoramento.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "frame/U_KORDA.h"
#include "integrations/ContratoSiviraFull.h"
#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"

namespace {

using integracoes::soap::Inteiro;
using integracoes::sivira::Novo;

std::string Texto(db::TQuery& q, const char* c) { return integracoes::TextoCampo(q, c); }

// Null counts as 0, so sums and range checks go on without a special case. Where null must stay
// distinct from 0, as with the expiry date or the delivery place, the callers ask the field
// itself.
double Numero(db::TQuery& q, const char* c) {
  auto* f = q.FieldByName(c);
  return f->IsNull() ? 0.0 : f->AsFloat();
}

using integracoes::InteiroTexto;

std::string Decimal(double v) { return integracoes::DecimalPonto(v); }

// The one-decimal amounts of the deliveries and the trip (halves away from zero).
double UmaCasa(double v) { return std::round(v * 10.0) / 10.0; }

// A coordinate kept as text ("-20.4697", or with a comma); 0 when empty.
std::string Coordenada(const std::string& texto, const std::string& oque) {
  // Blank text gives "0" and does not reach the parser. Every comma becomes a point, so "-20,4697"
  // is read as -20.4697, while "1.234,5" turns into "1.234.5" and is refused below.
  std::string t = rtl::Trim(texto);
  if (t.empty()) return "0";
  for (char& c : t)
    if (c == ',') c = '.';
  double v = 0;
  // from_chars ignores the process's locale, which is why the comma had to be replaced first. It
  // also stops quietly at the first character it can't use, so the end pointer is compared too:
  // "-20.46S" would otherwise pass as -20.46.
  auto [fim, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || fim != t.data() + t.size())
    throw rtl::Exception("'" + texto + "' não é uma coordenada válida (" + oque + ").");
  return Decimal(v);
}

// A database date-time as a UTC date-time of the same clock value; none for null.
net::TSoapValue DataHora(db::TQuery& q, const char* c) {
  // The result has the form yyyy-mm-ddThh:nn:ssZ, 20 characters of fixed width. MaisTarde and the
  // trip's start date compare these texts directly, and Campo cuts them at position 19, so a
  // change of pattern affects all three. No time zone shift is applied.
  auto* f = q.FieldByName(c);
  if (f->IsNull()) return {};
  const rtl::TDateTime dt = f->AsDateTime();
  const auto& fs = rtl::TFormatSettings::Invariant();
  return rtl::FormatDateTime("yyyy-mm-dd", dt, fs) + "T" + rtl::FormatDateTime("hh:nn:ss", dt, fs) + "Z";
}

// A whole number of a column that must fit the field's range.
int Faixa(db::TQuery& q, const char* c, long long minimo, long long maximo, const std::string& oque) {
  // A null column arrives here as 0 and passes whenever the range includes 0. A fraction is
  // refused rather than rounded: 3.5 truncates to 3, which differs from 3.5, so the exception is
  // raised.
  const double v = Numero(q, c);
  if (std::trunc(v) != v || v < static_cast<double>(minimo) || v > static_cast<double>(maximo))
    throw rtl::Exception(oque + " fora da faixa de " + std::to_string(minimo) + " a " + std::to_string(maximo) +
                         ": " + Decimal(v) + ".");
  // Converting a double outside the range of int is undefined in C++, so the cast depends on the
  // check above and on callers passing limits that fit an int.
  return static_cast<int>(v);
}

// The manifests of the trip: the manifest itself unless it was transshipped, and the manifests
// that carry its transshipped cargo.
const char* const kRomaneiosDaViagem =
    "(select r.sequencial_romaneio from korda_ven.romaneio r where r.sequencial_romaneio = :romaneio"
    " and nvl(r.possui_romaneio_transbordo, 0) = 0"
    " union select t.sequencial_romaneio from korda_ven.romaneio t where t.sequencial_romaneio_mestre = :romaneio"
    " and t.transbordo_carga = 1)";

// Later of two optional date-times (texts of one pattern compare as their values).
void MaisTarde(net::TSoapValue& atual, const net::TSoapValue& v) {
  // A missing date does not replace one already found, and the first date present replaces an
  // empty start. If all of them are missing, the result stays empty.
  if (!v.IsNone() && (atual.IsNone() || v.Text() > atual.Text())) atual = v;
}

// Level 4: the items of one invoice.
net::TSoapArray Itens(double notaSaida, const std::string& numeroNota, rtl::TDateTime agora) {
  // Runs one query per invoice. The time comes in as a parameter so that the remaining shelf life
  // of the whole trip is measured from a single moment.
  db::TQuery q("Data_Base");
  q.SQL.Add("select pr.codigo_produto, pr.descricao, um.descricao unidade, i.quantidade, i.peso, i.valor_unitario,");
  q.SQL.Add("       lt.fabricado, lt.validade, nvl(lt.peso_lotes, 0) peso_lotes,");
  // The recorded tare wins over the calculated one. Since a SQL sum is null only when all its
  // inputs are null, a single batch with a recorded tare is enough to set the calculated value
  // aside.
  q.SQL.Add("       nvl(lt.tara_registrada, lt.tara_calculada) tara_lotes, nvl(em.peso_embarcado, 0) peso_embarcado");
  q.SQL.Add("  from korda_ven.item_saida_produto i");
  // Besides restricting the items to an invoice in state 'I', this join supplies the order number
  // on which both subselects below are matched.
  q.SQL.Add("  join korda_mat.nota_saida ns on ns.sequencial_nota_saida = i.sequencial_nota_saida and ns.situacao = 'I'");
  q.SQL.Add("  join korda_ven.produto pr on pr.sequencial_produto = i.sequencial_produto");
  q.SQL.Add("  left join korda_mat.unidade_medida um");
  q.SQL.Add("    on um.codigo_unidade_medida = nvl(i.codigo_unidade_medida, pr.codigo_unidade_medida)");
  // The production batches of the product on the invoice's order.
  q.SQL.Add("  left join (select ip.sequencial_pedido, ip.sequencial_produto, min(le.data_producao) fabricado,");
  q.SQL.Add("                    min(le.data_validade) validade, sum(nvl(il.peso, 0)) peso_lotes,");
  q.SQL.Add("                    sum(le.tara_total) tara_registrada,");
  q.SQL.Add("                    sum(nvl(il.quantidade, 0) * nvl(pb.embalagem_individual, 0) + nvl(pb.peso_embalagem, 0)");
  q.SQL.Add("                        + nvl(pb.embalagem_coletiva, 0)) tara_calculada");
  q.SQL.Add("               from korda_ven.item_pedido ip");
  q.SQL.Add("               join korda_ven.item_pedido_lote il on il.sequencial_item_pedido = ip.sequencial_item_pedido");
  q.SQL.Add("               join korda_pcp.lote_entrada le on le.id_item_pedido_lote = il.id_item_pedido_lote");
  q.SQL.Add("               join korda_ven.produto pb on pb.sequencial_produto = ip.sequencial_produto");
  // Grouping by order and product leaves at most one row per pair, so the left join can't multiply
  // the invoice's items. Without it, a product with three batches would appear as three items.
  q.SQL.Add("              group by ip.sequencial_pedido, ip.sequencial_produto) lt");
  q.SQL.Add("    on lt.sequencial_pedido = ns.sequencial_pedido and lt.sequencial_produto = i.sequencial_produto");
  // What was shipped of the product on the order, gross.
  q.SQL.Add("  left join (select ip.sequencial_pedido, ip.sequencial_produto,");
  // Mode 'B' takes the gross quantity as it is. Otherwise packaging is added to the net quantity,
  // except for class 'CCO'. For a net 100, 10 packages of 0.1, a packaging weight of 0.5, a
  // production tare of 0.5 and 5 units to invoice, the sum is 100 + (1 + 0.5 + 0.5) * 5 = 110.
  q.SQL.Add("                    sum(case when ip.modo_embarque = 'B' then nvl(ip.quantidade_bruta, 0)");
  q.SQL.Add("                        else nvl(ip.quantidade_liquida, 0) + case when pe.classificacao = 'CCO' then 0");
  q.SQL.Add("                          else (nvl(pe.embalagem_individual, 0) * nvl(pe.quantidade_embalagem, 0)");
  q.SQL.Add("                                + nvl(pe.peso_embalagem, 0) + nvl(pe.tara_producao, 0))");
  q.SQL.Add("                               * nvl(ip.quantidade_faturar, 0) end end) peso_embarcado");
  q.SQL.Add("               from korda_ven.item_pedido ip");
  q.SQL.Add("               join korda_ven.produto pe on pe.sequencial_produto = ip.sequencial_produto");
  q.SQL.Add("              group by ip.sequencial_pedido, ip.sequencial_produto) em");
  q.SQL.Add("    on em.sequencial_pedido = ns.sequencial_pedido and em.sequencial_produto = i.sequencial_produto");
  q.SQL.Add(" where i.sequencial_nota_saida = :nota");
  q.SQL.Add(" order by i.sequencial_item_saida");
  q.ParamByName("nota").SetAsFloat(notaSaida);
  q.Open();
  net::TSoapArray itens;
  for (int sequencia = 1; !q.Eof(); q.Next(), ++sequencia) {
    // The item's sequence is one byte on the wire: a 256th item would be sent as item 0.
    if (sequencia > 255)
      throw rtl::Exception("A nota fiscal " + numeroNota +
                           " tem mais de 255 itens, mais do que a sequência do item comporta; a viagem não foi enviada.");
    auto item = Novo("Item");
    item->Set("Sequencia", sequencia);
    item->Set("Codigo", Texto(q, "codigo_produto"));
    item->Set("Descricao", Texto(q, "descricao"));
    item->Set("Unidade", Texto(q, "unidade"));
    item->Set("Quantidade", Decimal(Numero(q, "quantidade")));
    item->Set("PesoUnitario", Decimal(Numero(q, "peso")));
    item->Set("PesoTotalLiquido", Decimal(Numero(q, "peso")));
    item->Set("ValorUnitario", Decimal(Numero(q, "valor_unitario")));
    item->Set("CubagemUnitaria", "0");
    item->Set("PesoLiquidoUnitario", "0");
    // A single blank is not empty text, so the mirror shows an element holding a space instead of
    // the self-closed form that Elemento writes for an empty string.
    item->Set("Lote", " ");
    item->Set("FabricadoEm", DataHora(q, "fabricado"));
    item->Set("ValidoAte", DataHora(q, "validade"));
    const auto* validade = q.FieldByName("validade");
    // Counts whole days, truncated toward zero: 9.7 days left gives 9, and an expiry passed half a
    // day ago gives 0, the same as a product without an expiry date. From one full day past expiry
    // the number is negative.
    item->Set("DiasValidade", validade->IsNull() ? 0 : static_cast<int>(std::trunc(validade->AsDateTime() - agora)));
    const double pesoLotes = Numero(q, "peso_lotes");
    // The batches decide the gross weight when they have one: a tare of 2 and batches of 50 give
    // 52. A batch weight of 0, which is also what a product without batches gets from the left
    // join, falls back to the weight shipped on the order.
    item->Set("PesoTotalBruto",
              Decimal(pesoLotes == 0 ? Numero(q, "peso_embarcado") : Numero(q, "tara_lotes") + pesoLotes));
    itens.emplace_back(item);
  }
  return itens;
}

// The invoices of one delivery with their running totals. The totals are kept unrounded, because
// the caller rounds them for the delivery and also adds the value to the trip's total.
struct NotasDaEntrega {
  net::TSoapArray notas;
  double valor = 0, peso = 0;
};

// Level 3: the invoices of one delivery, a delivery place or the customer's own address.
NotasDaEntrega Notas(double romaneio, bool local, double chave, rtl::TDateTime agora) {
  // The meaning of chave depends on local: the delivery place's number when true, the customer's
  // code when false. The two must be passed together, since the same number can exist in both
  // columns.
  db::TQuery q("Data_Base");
  q.SQL.Add("select ns.sequencial_nota_saida, ns.nota_saida, ns.serie, ns.observacoes_corpo, ns.observacoes_adicionais,");
  q.SQL.Add("       ns.peso_bruto, ns.peso_liquido, ns.valor_total, c.razao_social, p.ordem_carregamento,");
  q.SQL.Add("       p.codigo_representante, rp.razao_social nome_vendedor, rp.fone fone_vendedor,");
  q.SQL.Add("       rp.e_mail email_vendedor, nvl(p.data_entrega, ns.data_saida) entrega");
  q.SQL.Add("  from korda_mat.nota_saida ns");
  q.SQL.Add("  join korda_ven.pedido p on p.sequencial_pedido = ns.sequencial_pedido");
  q.SQL.Add("  join korda_fin.cliente c on c.codigo_cliente = p.codigo_cliente");
  q.SQL.Add("  join korda_fin.representante rp on rp.codigo_representante = p.codigo_representante");
  q.SQL.Add(std::string(" where ns.situacao = 'I' and ns.sequencial_romaneio in ") + kRomaneiosDaViagem);
  // The customer branch also demands that the order has no delivery place. Without that condition,
  // an order with a place would be listed twice, under its place and under its customer.
  if (local) q.SQL.Add("   and p.sequencial_local_entrega = :chave");
  else q.SQL.Add("   and p.codigo_cliente = :chave and p.sequencial_local_entrega is null");
  q.SQL.Add(" order by ns.nota_saida, ns.sequencial_nota_saida");
  q.ParamByName("romaneio").SetAsFloat(romaneio);
  q.ParamByName("chave").SetAsFloat(chave);
  q.Open();
  NotasDaEntrega r;
  net::TSoapValue entrega;
  // A first pass over the rows finds the latest delivery date, because all the invoices of the
  // delivery get the same estimate and the value is needed before the first one is built. It
  // leaves the dataset at its end, hence the First() of the next loop.
  for (; !q.Eof(); q.Next()) MaisTarde(entrega, DataHora(q, "entrega"));
  for (q.First(); !q.Eof(); q.Next()) {
    auto n = Novo("NotaFiscal");
    n->Set("DivisaoEmpresarial", 1);
    n->Set("CodigoVendedor", Texto(q, "codigo_representante"));
    n->Set("NomeVendedor", Texto(q, "nome_vendedor"));
    n->Set("FoneVendedor", Texto(q, "fone_vendedor"));
    n->Set("EmailVendedor", Texto(q, "email_vendedor"));
    for (const char* campo : {"CodigoPromotor", "CodigoSupervisor", "CodigoGerente", "NomePromotor", "FonePromotor",
                              "EmailPromotor", "NomeSupervisor", "FoneSupervisor", "EmailSupervisor", "NomeGerente",
                              "FoneGerente", "EmailGerente"})
      n->Set(campo, " ");
    n->Set("Cubagem", "0");
    n->Set("EstimativaInicio", entrega);
    n->Set("EstimativaFim", entrega);
    const std::string numero = Texto(q, "nota_saida");
    // The invoice number goes along just for the error message about too many items. An exception
    // raised there leaves through MontarViagem, so the whole trip is given up and no partial one
    // is sent.
    n->Set("Itens", Itens(Numero(q, "sequencial_nota_saida"), numero, agora));
    n->Set("Numero", numero);
    const std::string serie = Texto(q, "serie");
    // A blank series leaves the field unset instead of sending a zero. The text passed as second
    // argument tells InteiroTexto which value is being converted.
    if (!rtl::Trim(serie).empty()) n->Set("Serie", InteiroTexto(serie, "série da nota fiscal " + numero));
    n->Set("Observacoes", Texto(q, "observacoes_corpo") + " " + Texto(q, "observacoes_adicionais"));
    n->Set("Peso", Decimal(Numero(q, "peso_bruto")));
    n->Set("PesoLiquido", Decimal(Numero(q, "peso_liquido")));
    n->Set("Valor", Decimal(Numero(q, "valor_total")));
    n->Set("Referencia", Texto(q, "razao_social"));
    n->Set("Sequencia", Faixa(q, "ordem_carregamento", -32768, 32767, "Ordem de carregamento do pedido"));
    n->Set("TipoOperacao", "E");
    // Totals are added from the raw columns, not from the texts set above, so formatting has no
    // influence on them.
    r.valor += Numero(q, "valor_total");
    r.peso += Numero(q, "peso_bruto");
    r.notas.emplace_back(n);
  }
  return r;
}

}  // namespace

namespace monitoramento {

// Reads the trip's header first, then the deliveries, and for each delivery calls Notas, which in
// turn calls Itens. The object is filled in memory and nothing is written to the database here. A
// value out of range or an invalid coordinate raises an exception that the sending routine turns
// into its message.
net::TRemotablePtr MontarViagem(double ASequencialRomaneio) {
  auto viagem = Novo("Viagem");
  db::TQuery v("Data_Base");
  v.SQL.Add("select r.sequencial_romaneio, e.cgc, r.sequencial_transportadora, ci.codigo_municipio_ibge,");
  v.SQL.Add("       rv.codigo_regiao_venda, rv.nome nome_regiao, pa.temperatura_minima, pa.temperatura_maxima,");
  v.SQL.Add("       f.nome motorista, r.placa_veiculo, en.fone fone_motorista, pa.tipo_monitoramento, pe.peso_bruto");
  v.SQL.Add("  from korda_ven.romaneio r");
  v.SQL.Add("  join korda_fis.empresa e on e.codigo_empresa = r.codigo_empresa");
  v.SQL.Add("  join korda_fin.cep cp on cp.cep = e.cep");
  v.SQL.Add("  join korda_fin.cidade ci on ci.codigo_cidade = cp.codigo_cidade");
  v.SQL.Add("  join korda_fin.regiao_venda rv on rv.codigo_regiao_venda = r.codigo_regiao_venda");
  v.SQL.Add("  join korda_ven.parametros pa on pa.codigo_empresa = r.codigo_empresa");
  // From here on the joins are outer: a manifest without weighing, driver or contact still gives a
  // row, with null columns. With several weighings the query returns several rows, and since it is
  // not advanced, the weight used is that of the lowest id_pesagem.
  v.SQL.Add("  left join korda_pec.pesagem pe on pe.sequencial_romaneio = r.sequencial_romaneio");
  v.SQL.Add("  left join korda_rh.funcionario f on f.codigo_funcionario = r.codigo_motorista");
  v.SQL.Add("  left join korda_ven.entidade en on en.id_entidade = f.id_entidade");
  v.SQL.Add(" where r.sequencial_romaneio = :romaneio");
  v.SQL.Add(" order by pe.id_pesagem");
  v.ParamByName("romaneio").SetAsFloat(ASequencialRomaneio);
  v.Open();
  // No trip row (the company's postal code without a city, the manifest without a sales region):
  // the empty trip goes, and the service's answer tells what it lacks.
  if (v.IsEmpty()) return viagem;
  // Read once and handed down, so that two items with the same expiry date can't differ in days
  // left because the clock moved while the trip was being built.
  const rtl::TDateTime agora = U_KORDA::DataHoraServidor();

  viagem->Set("Identificador", Texto(v, "sequencial_romaneio"));
  for (const char* campo : {"IdCliente", "IdEmbarcador", "IdUnidade", "IdCooperativa"}) viagem->Set(campo, 0);
  viagem->Set("CNPJUnidade", Texto(v, "cgc"));
  // The limits are those of a 32-bit signed integer. The lowest is written as a subtraction
  // because C++ has no negative literals: 2147483648 would be read first as a positive number,
  // beyond the range of int.
  viagem->Set("IdTransportadora",
              Faixa(v, "sequencial_transportadora", -2147483647 - 1LL, 2147483647, "Transportadora do romaneio"));
  viagem->Set("CodigoOrigem", Texto(v, "codigo_municipio_ibge"));
  for (const char* campo : {"Origem", "Produto", "Observacoes"}) viagem->Set(campo, " ");
  viagem->Set("CodigoDestino", Texto(v, "codigo_regiao_venda"));
  viagem->Set("Destino", Texto(v, "nome_regiao"));
  viagem->Set("TemperaturaMinima", Faixa(v, "temperatura_minima", -32768, 32767, "Temperatura mínima"));
  viagem->Set("TemperaturaMaxima", Faixa(v, "temperatura_maxima", -32768, 32767, "Temperatura máxima"));
  viagem->Set("Motorista", Texto(v, "motorista"));
  viagem->Set("Placa", Texto(v, "placa_veiculo"));
  viagem->Set("FoneMotorista", Texto(v, "fone_motorista"));
  viagem->Set("Tipo", Texto(v, "tipo_monitoramento"));
  viagem->Set("Peso", Decimal(Numero(v, "peso_bruto")));
  viagem->Set("Cubagem", "0");
  viagem->Set("ViagemPrioritaria", 0);

  // Level 2: one delivery per delivery place, or per customer for orders delivered at its address.
  db::TQuery d("Data_Base");
  // The columns outside the group key have to be aggregated, so max picks one value per delivery.
  // If several orders share a delivery, its loading order is the highest among them, and the
  // customer's name is the last one alphabetically when customers differ.
  d.SQL.Add("select max(p.sequencial_local_entrega) sequencial_local_entrega, max(p.codigo_cliente) codigo_cliente,");
  d.SQL.Add("       max(p.ordem_carregamento) ordem_carregamento,");
  d.SQL.Add("       max(case when le.sequencial_local_entrega is null then c.cgc else le.codigo_local end) codigo,");
  d.SQL.Add("       max(c.razao_social) razao_social,");
  d.SQL.Add("       max(case when le.sequencial_local_entrega is null then c.latitude else le.latitude end) latitude,");
  d.SQL.Add("       max(case when le.sequencial_local_entrega is null then c.longitude else le.longitude end) longitude,");
  d.SQL.Add("       max(case when le.sequencial_local_entrega is null then c.endereco || ' ' || c.numero");
  d.SQL.Add("           else le.endereco || ' ' || le.numero end) endereco,");
  d.SQL.Add("       max(case when le.sequencial_local_entrega is null then c.bairro else le.bairro end) bairro,");
  d.SQL.Add("       max(case when le.sequencial_local_entrega is null then c.cidade else le.cidade end) cidade,");
  d.SQL.Add("       max(nvl(p.data_entrega, ns.data_saida)) entrega");
  d.SQL.Add("  from korda_ven.pedido p");
  d.SQL.Add("  join korda_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido and ns.situacao = 'I'");
  d.SQL.Add("  join korda_fin.cliente c on c.codigo_cliente = p.codigo_cliente");
  d.SQL.Add("  left join korda_fin.local_entrega le on le.sequencial_local_entrega = p.sequencial_local_entrega");
  d.SQL.Add(std::string(" where p.sequencial_romaneio in ") + kRomaneiosDaViagem);
  // The prefix keeps the two kinds of key apart: delivery place 15 groups under "15" and customer
  // 15 without a place under "C15". Without it, both would be merged into one delivery.
  d.SQL.Add(" group by nvl(to_char(p.sequencial_local_entrega), 'C' || to_char(p.codigo_cliente))");
  // Sorts by position in the select list: loading order, then delivery place, then customer.
  // Inserting or moving one of the first three columns would silently change the order of the
  // deliveries.
  d.SQL.Add(" order by 3, 1, 2");
  d.ParamByName("romaneio").SetAsFloat(ASequencialRomaneio);
  d.Open();
  // Every delivery is estimated at the latest delivery date of the trip's orders.
  net::TSoapValue entregaMaisTarde;
  // This pass covers the whole trip, while the one in Notas covers a single delivery. The estimate
  // of a delivery can therefore be later than the one on its invoices.
  for (; !d.Eof(); d.Next()) MaisTarde(entregaMaisTarde, DataHora(d, "entrega"));
  net::TSoapArray entregas;
  net::TSoapValue inicio, fim;
  double valorViagem = 0;
  for (d.First(); !d.Eof(); d.Next()) {
    auto e = Novo("Entrega");
    e->Set("Sequencia", Faixa(d, "ordem_carregamento", -32768, 32767, "Ordem de carregamento do pedido"));
    e->Set("Codigo", Texto(d, "codigo"));
    e->Set("Referencia", Texto(d, "razao_social"));
    e->Set("Latitude", Coordenada(Texto(d, "latitude"), "latitude da entrega"));
    e->Set("Longitude", Coordenada(Texto(d, "longitude"), "longitude da entrega"));
    e->Set("EstimativaInicio", entregaMaisTarde);
    e->Set("EstimativaFim", entregaMaisTarde);
    e->Set("Cubagem", "0");
    e->Set("Endereco", Texto(d, "endereco"));
    e->Set("Bairro", Texto(d, "bairro"));
    e->Set("Cidade", Texto(d, "cidade"));
    // A null delivery place marks a group formed by customer. The same flag picks both the key
    // column and the filter in Notas, so the two can't disagree.
    const bool local = !d.FieldByName("sequencial_local_entrega")->IsNull();
    NotasDaEntrega notas = Notas(ASequencialRomaneio, local,
                                 Numero(d, local ? "sequencial_local_entrega" : "codigo_cliente"), agora);
    // The array is moved out, which leaves notas.notas unspecified. The totals read below are
    // separate members and remain valid.
    e->Set("NotasFiscais", std::move(notas.notas));
    e->Set("Valor", Decimal(UmaCasa(notas.valor)));
    e->Set("Peso", Decimal(UmaCasa(notas.peso)));
    // Adds the unrounded value, so the trip's total is rounded once. Two deliveries of 10.04 are
    // shown as 10 each, while the trip adds up to 20.08 and shows 20.1; the total need not equal
    // the sum of the values shown.
    valorViagem += notas.valor;
    // The earliest start and the latest end among the deliveries.
    if (!entregaMaisTarde.IsNone() && (inicio.IsNone() || entregaMaisTarde.Text() < inicio.Text()))
      inicio = entregaMaisTarde;
    MaisTarde(fim, entregaMaisTarde);
    entregas.emplace_back(e);
  }
  viagem->Set("Entregas", std::move(entregas));
  viagem->Set("Valor", Decimal(UmaCasa(valorViagem)));
  viagem->Set("EstimativaInicio", inicio);
  viagem->Set("EstimativaFim", fim);
  return viagem;
}

namespace {

using integracoes::EscapaXml;

// Appends to the text built so far. The content is escaped but the name is not, so names must
// already be valid XML.
void Elemento(std::string& x, const std::string& nome, const std::string& texto) {
  if (texto.empty()) x += "<" + nome + "/>";
  else x += "<" + nome + ">" + EscapaXml(texto) + "</" + nome + ">";
}

// One field of an object as the mirror writes it.
void Objeto(std::string& x, const std::string& nome, const net::TRemotable& o);

// Chooses by the kind the field is declared with, not by what the value holds, so a field without
// a value still gets its element. Together with Objeto it walks the object tree recursively; the
// forward declaration above exists because the two call each other.
void Campo(std::string& x, const net::TSoapField& f, const net::TSoapValue& v) {
  switch (f.Kind) {
    case net::TSoapKind::Array: {
      x += "<" + f.Name + ">";
      // Elements of an array take the name of their own type, whereas a single nested object below
      // takes the name of the field. Null pointers and elements that aren't objects are left out.
      if (const auto* itens = std::get_if<net::TSoapArray>(&v.V))
        for (const auto& i : *itens)
          if (const auto* c = std::get_if<net::TRemotablePtr>(&i.V); c && *c) Objeto(x, (*c)->Type().XmlName, **c);
      x += "</" + f.Name + ">";
      return;
    }
    case net::TSoapKind::Contract: {
      const auto* c = std::get_if<net::TRemotablePtr>(&v.V);
      if (c && *c) Objeto(x, f.Name, **c);
      else Elemento(x, f.Name, "");
      return;
    }
    case net::TSoapKind::Int:
    // A number without a value is written as 0, so the mirror doesn't tell an unset number from a
    // real zero.
    case net::TSoapKind::Long: return Elemento(x, f.Name, v.IsNone() ? "0" : v.Text());
    case net::TSoapKind::Boolean:
      return Elemento(x, f.Name, std::holds_alternative<bool>(v.V) && std::get<bool>(v.V) ? "True" : "False");
    case net::TSoapKind::DateTime: {
      std::string t = v.Text();
      // Keeps the first 19 characters and puts a space where the T stood, so yyyy-mm-ddThh:nn:ssZ
      // becomes yyyy-mm-dd hh:nn:ss. A shorter text, including an empty one, passes unchanged.
      if (t.size() >= 19) {
        t = t.substr(0, 19);
        t[10] = ' ';
      }
      return Elemento(x, f.Name, t);
    }
    default: return Elemento(x, f.Name, v.Text());
  }
}

void Objeto(std::string& x, const std::string& nome, const net::TRemotable& o) {
  x += "<" + nome + ">";
  // The fields come from the type registry rather than from those that were set, which is what
  // makes the mirror list unset fields too.
  for (const auto& rf : net::TRemotableRegistry::Instance().AllFields(o.Type())) Campo(x, *rf.Field, o.Get(rf.Field->Name));
  x += "</" + nome + ">";
}

}  // namespace

// Produces text and contacts no service. AUrl serves here as the XML namespace of the operation
// element, and ALogin has no effect when AResposta is true.
std::string GerarEnvelopeMonitoramento(TServico AServico, const std::string& AUrl, const std::string& ALogin,
                                       const net::TRemotable& AObjeto, bool AResposta) {
  // With two operations a single test is enough. A further TServico value would be labelled
  // CancelarViagem unless it is handled here.
  const std::string operacao = AServico == TServico::ImportarViagem ? "ImportarViagem" : "CancelarViagem";
  std::string x =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope xmlns:soap=\"schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsd=\"w3.org/2001/XMLSchema\" xmlns:xsi=\"w3.org/2001/XMLSchema-instance\"><Body>";
  const std::string elemento = AResposta ? operacao + "Response" : operacao;
  x += "<" + elemento + " xmlns=\"" + EscapaXml(AUrl) + "\">";
  if (AResposta) {
    // Objeto opens its own element inside the one already written, so an answer shows the Response
    // name twice, nested: the outer one with the namespace, the inner one with the fields.
    Objeto(x, elemento, AObjeto);
  } else {
    Elemento(x, "Login", ALogin);
    // The password never goes into a mirror.
    Elemento(x, "Senha", "");
    Objeto(x, AObjeto.Type().XmlName, AObjeto);
  }
  x += "</" + elemento + "></Body></soap:Envelope>\n";
  return x;
}

}  // namespace monitoramento

namespace {

// The defaults describe a company with no parameter row: usa stays false and Abre stops the call.
struct ParametrosMonitoramento {
  bool usa = false;
  std::string url, usuario, senha, codigoCancelamento;
};

// The company's parameters; a database failure is raised to the caller.
ParametrosMonitoramento LeParametros(int empresa) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select utiliza_monitoramento_viagem, layout_integracao, web_service_url, web_service_usuario,");
  q.SQL.Add("       web_service_senha, codigo_cancelamento, web_service_host, caminho_exportacao_xml,");
  q.SQL.Add("       tipo_monitoramento from korda_ven.parametros where codigo_empresa = :codigo_empresa");
  q.ParamByName("codigo_empresa").SetAsInteger(empresa);
  q.Open();
  ParametrosMonitoramento p;
  if (q.IsEmpty()) return p;
  // Both conditions are needed, the flag equal to 1 and the layout "R". A null flag reads as 0 and
  // so counts as switched off.
  p.usa = Numero(q, "utiliza_monitoramento_viagem") == 1 && rtl::Trim(Texto(q, "layout_integracao")) == "R";
  p.url = rtl::Trim(Texto(q, "web_service_url"));
  p.usuario = Texto(q, "web_service_usuario");
  // The stored password is converted by SegredoLido before use. From here on p.senha is the value
  // handed to the service and to Falha, so it must not be put into messages or mirrors.
  p.senha = integracoes::SegredoLido(Texto(q, "web_service_senha"));
  p.codigoCancelamento = Texto(q, "codigo_cancelamento");
  return p;
}

// The opening common to both routines: false (after setting the message) when the call stops here.
bool Abre(int empresa, ParametrosMonitoramento& p, int& protocolo, std::string& mensagem) {
  mensagem.clear();
  // Both callers run this outside their try block, which is why a database failure here reaches
  // their own caller as an exception, unlike later failures, which become a message.
  p = LeParametros(empresa);
  protocolo = -1;
  // Returns with the message still empty, which is how a caller tells a company that doesn't use
  // this service from one with incomplete parameters. Of several missing parameters, the first in
  // the order address, user, password is reported.
  if (!p.usa) return false;
  if (p.url.empty()) mensagem = "URL do webservice não está parametrizado!";
  else if (p.usuario.empty()) mensagem = "O Usuário do webservice não está parametrizado!";
  else if (p.senha.empty()) mensagem = "A Senha do webservice não está parametrizado!";
  return mensagem.empty();
}

// The exception text may come from different layers, the service call included, so the complete
// sentence goes through SemSegredo together with the password before it is shown.
std::string Falha(const std::exception& e, const ParametrosMonitoramento& p) {
  return integracoes::SemSegredo(std::string("Falha no envio do XML. Erro: ") + e.what(), p.senha);
}

// Stores both mirrors whether the trip was accepted or refused. A refusal also clears the date,
// user and protocol, so the row does not keep those of an earlier sending beside status 'P'.
void GravarEnvioMonitoramento(double romaneio, const std::string& envio, const std::string& retorno, int protocolo) {
  db::TQuery q("Data_Base");
  q.SQL.Add("update korda_ven.romaneio set xml_envio_monitoramento = :envio, xml_retorno_monitoramento = :retorno,");
  if (protocolo > 0) {
    q.SQL.Add("       status_monitoramento = 'A', data_envio_monitoramento = :data,");
    q.SQL.Add("       usuario_envio_monitoramento = :usuario, protocolo_envio_moni = :protocolo");
  } else {
    q.SQL.Add("       status_monitoramento = 'P', data_envio_monitoramento = null,");
    q.SQL.Add("       usuario_envio_monitoramento = null, protocolo_envio_moni = null");
  }
  q.SQL.Add(" where sequencial_romaneio = :romaneio");
  q.ParamByName("envio").SetAsString(envio);
  // Marks the parameter as a CLOB, since a trip with many items can exceed what Oracle accepts in
  // an ordinary string bind.
  q.ParamByName("envio").SetDataType(data::ftOraClob);
  q.ParamByName("retorno").SetAsString(retorno);
  q.ParamByName("retorno").SetDataType(data::ftOraClob);
  // Must repeat the condition used for the SQL text: these three parameters exist in the statement
  // just when the protocol is positive.
  if (protocolo > 0) {
    q.ParamByName("data").SetAsDateTime(U_KORDA::DataHoraServidor());
    q.ParamByName("usuario").SetAsString(U_KORDA::UsuarioAtual());
    q.ParamByName("protocolo").SetAsInteger(protocolo);
  }
  q.ParamByName("romaneio").SetAsFloat(romaneio);
  q.ExecSQL();
  // An update that matches no row is not an error for the database, so it is turned into one here.
  // The sending routine then reports a failure and leaves the protocol at -1.
  if (q.RowsAffected() == 0)
    throw rtl::Exception("Romaneio " + std::to_string(static_cast<long long>(romaneio)) + " não encontrado.");
}

// Changes the status, date and user of the cancellation. The protocol and the mirrors of the
// sending remain on the row.
void GravarCancelamentoMonitoramento(double romaneio) {
  db::TQuery q("Data_Base");
  q.SQL.Add("update korda_ven.romaneio set status_monitoramento = 'C', data_cancelamento_moni = :data,");
  q.SQL.Add("       usuario_cancelamento_moni = :usuario where sequencial_romaneio = :romaneio");
  q.ParamByName("data").SetAsDateTime(U_KORDA::DataHoraServidor());
  q.ParamByName("usuario").SetAsString(U_KORDA::UsuarioAtual());
  q.ParamByName("romaneio").SetAsFloat(romaneio);
  q.ExecSQL();
  if (q.RowsAffected() == 0)
    throw rtl::Exception("Romaneio " + std::to_string(static_cast<long long>(romaneio)) + " não encontrado.");
}

// "<id> - <text>" of an answer.
std::string MensagemDaResposta(const net::TRemotable& r) {
  return std::to_string(Inteiro(r, "Id")) + " - " + integracoes::soap::Texto(r, "Mensagem");
}

// An answer without an id is treated as a failure, not as a refusal: the exception keeps the
// caller's protocol at -1, whereas an id of 0 is returned as the service's own answer.
int IdDaResposta(const net::TRemotable& r) {
  if (!r.IsSpecified("Id")) throw rtl::Exception("Resposta do serviço de viagens sem o Id.");
  return static_cast<int>(Inteiro(r, "Id"));
}

}  // namespace

void EnviarViagemMonitoramento(std::string& AXmlEnvio, std::string& AXmlRetorno, int& AProtocolo,
                               int ACodigoEmpresa, double ASequencialRomaneio, bool AGravar, std::string& AMensagem) {
  AXmlEnvio.clear();
  AXmlRetorno.clear();
  ParametrosMonitoramento p;
  if (!Abre(ACodigoEmpresa, p, AProtocolo, AMensagem)) return;
  // Amounts are written with the point by the routines that build them: the process's decimal
  // separator is left as it is.
  try {
    auto viagem = monitoramento::MontarViagem(ASequencialRomaneio);
    // Generated before the call so that the caller still gets the request's mirror when the
    // service can't be reached. In that case nothing is stored, because the exception skips the
    // update.
    AXmlEnvio = monitoramento::GerarEnvelopeMonitoramento(TServico::ImportarViagem, p.url, p.usuario, *viagem, false);
    auto resposta = integracoes::sivira::GetSiviraFullWebServiceSoap(false, p.url)->ImportarViagem(p.usuario, p.senha, viagem);
    // The answer's mirror is filled before the id is checked, so an answer without an id can still
    // be examined by the caller.
    AXmlRetorno = monitoramento::GerarEnvelopeMonitoramento(TServico::ImportarViagem, p.url, p.usuario, *resposta, true);
    const int id = IdDaResposta(*resposta);
    AMensagem = MensagemDaResposta(*resposta);
    if (AGravar) GravarEnvioMonitoramento(ASequencialRomaneio, AXmlEnvio, AXmlRetorno, id);
    // Taken as the outcome only once it is stored: a trip accepted but not marked stays to be sent
    // again (the service keys trips by the manifest number).
    AProtocolo = id;
  } catch (const std::exception& e) {
    AMensagem = Falha(e, p);
  }
}

void CancelarViagemMonitoramento(int AIdViagem, const std::string& AIdentificador, const std::string& ACnpj,
                                 int ACodigoEmpresa, std::string& AXmlRetorno, int& AProtocolo, bool AGravar,
                                 std::string& AMensagem) {
  AXmlRetorno.clear();
  ParametrosMonitoramento p;
  if (!Abre(ACodigoEmpresa, p, AProtocolo, AMensagem)) return;
  try {
    // The identifier names the manifest row: checked before the service is asked to cancel.
    const double romaneio = AGravar ? InteiroTexto(AIdentificador, "identificador do romaneio") : 0;
    auto resposta = integracoes::sivira::GetSiviraFullWebServiceSoap(false, p.url)
                        ->CancelarViagem(p.usuario, p.senha, AIdViagem, AIdentificador, ACnpj, p.codigoCancelamento);
    AXmlRetorno = monitoramento::GerarEnvelopeMonitoramento(TServico::CancelarViagem, p.url, p.usuario, *resposta, true);
    const int id = IdDaResposta(*resposta);
    AMensagem = MensagemDaResposta(*resposta);
    // A refused cancellation leaves the manifest row as it was; the refusal reaches the caller
    // through the message and the protocol.
    if (AGravar && id > 0) GravarCancelamentoMonitoramento(romaneio);
    // Assigned after the update, so if the row can't be marked the caller sees -1 and the failure
    // text, even though the service has already answered.
    AProtocolo = id;
  } catch (const std::exception& e) {
    AMensagem = Falha(e, p);
  }
}

void ExibirLogMonitoramento(ui::TRichEdit& ALog, const std::string& ATexto, ui::TColor ACor) {
  // The attributes are set before the line is added so that they apply to the new text, and both
  // are set on each call so that a line doesn't inherit the bold or colour of the one before.
  ALog.SelAttributes.Color = ACor;
  ALog.SelAttributes.Bold = ACor != ui::clBlack;
  ALog.AddLine(ATexto);
  if (ALog.CanFocus()) ALog.SetFocus();
  // Lets the log repaint during a long operation. Other events of the screen can run here as well,
  // so a caller must be prepared for its handlers to be entered before this call returns.
  ui::Application()->ProcessMessages();
}
