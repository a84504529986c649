#pragma once
// What the billing and stand-alone item editors read of the product's ICMS group: the group's
// defaults (deferral and reduction) for the invoice's customer, the group's fiscal benefit, the
// monophasic fuel rates of the item's ICMS situation, and the relief inputs of the invoice and
// its company; plus the relief run on the item row.
#include <optional>
#include <string>

#include "invoices/CalculoItemSaida.h"
#include "platform/data/DataSet.h"

namespace GrupoIcmsItem {

// The customer's simplified-regime and final-consumer flags (0 when unknown).
struct TFlagsCliente {
  int SimplesNacional = 0, ConsumidorFinal = 0;
};
TFlagsCliente FlagsCliente(double cliente);

// The group defaults of the billing editor: the group row of the product for the invoice's order
// category and the customer's region; none without a row.
std::optional<CalculoItemSaida::TPadroesGrupoIcms> PadroesFaturamento(data::TDataSet& nota, double sequencialProduto);
// The group defaults of the stand-alone editor: the group reached through the product's material
// (one-unit products of the same material) for the customer's region and the order category.
std::optional<CalculoItemSaida::TPadroesGrupoIcms> PadroesAvulsa(data::TDataSet& nota, double codigoProduto);

// The adjustment code of the group's "ID" benefit, only where the benefit holds the state
// resolution; empty otherwise.
std::string CodigoAjusteBeneficio(double codigoProduto, const std::string& destino, double categoria);

// True when the company holds an ICMS benefit for the situation.
bool ExisteBeneficioEmpresa(const std::string& cst, double empresa);

// The monophasic rates of the group row for the item's product, region and full ICMS situation;
// cleared values (reason 9) without a row.
struct TAliquotasMonofasicas {
  double AdRemRetidoAnteriormente = 0, ReducaoAdRem = 0, IcmsDiferido = 0, AdRem = 0, IndiceMistura = 0,
         Destino = 0;
  int MotivoReducaoAdRem = 9;
};
TAliquotasMonofasicas AliquotasMonofasicas(double codigoProduto, const std::string& destino, const std::string& cst);

// Writes the rates to the item row by the situation's last two characters. The billing editor
// writes `ALIQUOTA_ICMS` too and the reduction to `ALIQUOTA_REDUCAO`; the stand-alone editor writes
// the reduction to `REDUCAO_BASE_ICMS` and no `ALIQUOTA_ICMS`.
void AplicaAliquotasMonofasicas(data::TDataSet& q, const std::string& cst, const TAliquotasMonofasicas& a,
                                bool avulsa);

// The invoice's part of the relief inputs: benefit required, SUFRAMA (registered, valid on the
// exit date and not an operation "B"), public body, and the company's benefit for the situation.
void DadosNotaDesoneracao(data::TDataSet& nota, const std::string& cst, CalculoItemSaida::TDesoneracao& d);

// The stand-alone editor's price base of the relief: the item total on a complement invoice or a
// point-of-sale sale without coupon and discount; otherwise unit price by weight (KG) or quantity.
double ValorBaseDesoneracao(data::TDataSet& q);

// What the editor knows of the item's ICMS situation and benefit when it computes the relief.
struct TEstadoDesoneracao {
  std::string Situacao;  // the ICMS CST
  int TipoTributacao = 0, Diferimento = 0, TipoReducao = 0, PossuiResolucaoSefaz = 0;
  std::string CodigoAjuste;
};
// The relief inputs of the item row (rate, reduction in `campoReducao`, base, total, the relief in
// `campoValor` with its reason and adjustment code) and of its invoice.
CalculoItemSaida::TDesoneracao Desoneracao(data::TDataSet& q, data::TDataSet& nota, const TEstadoDesoneracao& e,
                                           const char* campoReducao, const char* campoValor);
// Writes the relief back to the item row; only what changed is written.
void GravaDesoneracao(data::TDataSet& q, const char* campoValor, const CalculoItemSaida::TDesoneracao& d);

// The group defaults on the item row: the group's deferral becomes the editor's default, and under
// the state resolution an item without reduction (field `campoReducao`, edit enabled) takes the
// group's.
void AplicaPadroes(data::TDataSet& q, const CalculoItemSaida::TPadroesGrupoIcms& g, int possuiResolucaoSefaz,
                   const char* campoReducao, bool reducaoHabilitada, double& diferidoGrupo);

}  // namespace GrupoIcmsItem
