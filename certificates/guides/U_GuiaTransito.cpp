#include "certificates/guides/U_GuiaTransito.h"

#include "frame/U_KORDA.h"
#include "frame/U_Utilitarios.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace certificados {
namespace {

const report::TTipoFonte kComp17{report::TFonte::comp17};

bool EhBrancoOuControle(unsigned char c) { return c <= ' '; }

// The byte at which the text's character n (from 0) starts; the text's size past its end.
std::size_t BytesDe(const std::string& s, std::size_t n) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (k == n) return i;
    ++k;
  }
  return s.size();
}

}  // namespace

bool CalculoMetodoC() { return U_KORDA::ValorConfiguracao("calculo_faturamento").AsString() == "METODO_C"; }

void VerificaDiversos(TF_CertificadoInspecao& form) {
  if (CalculoMetodoC()) {
    form.DefineTexto("ConsignatarioAnterior", form.Texto("ConsignatarioLinha"));
    form.DefineTexto("DestinoAnterior", form.Texto("DestinoLinha"));
  }
  form.DefineTexto("ConsignatarioAtual", form.Q_RelatorioFrig.FieldByName("CONSIGNATARIO").AsString());
  form.DefineTexto("DestinoAtual", form.Q_RelatorioFrig.FieldByName("DESTINO").AsString());
  if (form.DiversosVerificado()) return;
  form.SetImprimeDiversos(form.Texto("ConsignatarioAnterior") != form.Texto("ConsignatarioAtual") &&
                          form.Texto("DestinoAnterior") != form.Texto("DestinoAtual") && form.QuantidadePedidos() > 1);
  form.SetDiversosVerificado(true);
}

std::string RemoveQuebraLinha(const std::string& texto) {
  size_t a = 0, b = texto.size();
  while (a < b && EhBrancoOuControle(static_cast<unsigned char>(texto[a]))) ++a;
  while (b > a && EhBrancoOuControle(static_cast<unsigned char>(texto[b - 1]))) --b;
  std::string r = texto;
  const size_t n = b - a;
  for (size_t i = 0; i < n && i < r.size(); ++i)
    if (r[i] == '\r' || r[i] == '\n') r[i] = ' ';
  return r;
}

std::size_t Caracteres(const std::string& s) {
  std::size_t k = 0;
  for (unsigned char c : s) k += (c & 0xC0) != 0x80;
  return k;
}
std::string Inicio(const std::string& s, std::size_t n) { return s.substr(0, BytesDe(s, n)); }
std::string SemInicio(const std::string& s, std::size_t n) { return s.substr(BytesDe(s, n)); }

// The shared data block. Its form gives no columns; they are ours, one element after another in
// this order, every column plus DeslocamentoColunaDados (font comp17 unless said):
//   row 22  "METODO_C" only: "Totais" at 5, weight total at 78 (15 wide), quantity total at 95 (12 wide)
//   row 23  other layouts: PesoDados at 78 (15 wide), QuantidadeDados at 95 (10 wide)
//   row 24  invoice numbers at 10, series at 60, temperature at 110
//   row 25  general observation at 10 (expandido)
//   row 26  embarkation point at 20, sender at 90
//   row 27  brand at 20, consignee at 90
//   row 28  establishment of origin at 20, shipper at 90
//   row 29  company data (IMPRIME_DADOS_CERTIFICADO 1): the company's city at 20, "S.I.F. " + SIF at 90
//   row 30  the SIF numbers of Q_SIF joined by " / " at 20, means of transport at 60, destination at 90
//   rows 31-32  "METODO_C" only: the certificate observation in two pieces of 82 at 10
//   row 33  seal time at 20, seal number at 60, copies at 110
//   row 34  day at 80, month at 90, year at 120 (normal)
void ImprimeDadosCertificado(TF_CertificadoInspecao& form) {
  const int d = form.DeslocamentoColunaDados();
  auto& p = form.RDprint1;
  auto& r = form.Q_RelatorioFrig;
  auto imp = [&](int linha, int coluna, const std::string& texto, report::TTipoFonte f = kComp17) {
    p.ImpF(linha, d + coluna, texto, f);
  };
  const bool metodoC = CalculoMetodoC();
  if (metodoC) {
    form.DefineNumero("PesoDados", form.Numero("TotalPeso"));
    form.DefineNumero("QuantidadeDados", form.Numero("TotalQuantidade"));
    imp(22, 5, "Totais");
    imp(22, 78, U_Utilitarios::AlinhaDireita(rtl::FormatFloat(",0.000", form.Numero("PesoDados")), 15));
    imp(22, 95, U_Utilitarios::AlinhaDireita(rtl::FormatFloat(",0.00", form.Numero("QuantidadeDados")), 12));
  } else {
    imp(23, 78, U_Utilitarios::AlinhaDireita(rtl::FormatFloat(",0.000", form.Numero("PesoDados")), 15));
    imp(23, 95, U_Utilitarios::AlinhaDireita(rtl::FormatFloat(",0.00", form.Numero("QuantidadeDados")), 10));
  }
  std::string notas = form.edit_notas.Text();
  imp(24, 10, !notas.empty() ? notas : r.FieldByName("NOTAS").AsString());
  imp(24, 60, form.edSerie.Text());
  imp(24, 110, form.edGrau1.Text() + " " + form.edGrau2.Text());
  imp(25, 10, form.edObsGeral.Text(), {report::TFonte::expandido});

  const bool desdobra = form.CheckBox2();
  std::string remetente = form.edit_remetente.Text();
  imp(26, 20, desdobra ? form.edtPontoEmbarque.Text() : r.FieldByName("PONTO_EMBARQUE").AsString());
  imp(26, 90,
      desdobra ? form.edtRemetente.Text() : (!remetente.empty() ? remetente : r.FieldByName("REMETENTE").AsString()));
  imp(27, 20, desdobra ? form.edtMarca.Text() : r.FieldByName("MARCA").AsString());
  std::string consignatario = form.edit_consignatario.Text();
  imp(27, 90,
      !consignatario.empty() ? consignatario
                             : (form.ImprimeDiversos() ? "DIVERSOS" : form.Texto("ConsignatarioAnterior")));
  std::string origem;
  if (desdobra) {
    origem = form.edtEstabelecimentoOrigem.Text();
  } else {
    origem = r.FieldByName("ESTABELECIMENTO_ORIGEM").AsString();
    if (origem.empty()) origem = r.FieldByName("MARCA").AsString() + " - S.I.F " + r.FieldByName("SIF").AsString();
  }
  imp(28, 20, origem);
  imp(28, 90, desdobra ? form.edtEmbarcador.Text() : r.FieldByName("EMBARCADOR").AsString());
  if (form.Q_Verifica_Imprime_Dados.FieldByName("IMPRIME_DADOS_CERTIFICADO").AsInteger() == 1) {
    imp(29, 20, form.Q_Empresa.FieldByName("CIDADE").AsString());
    imp(29, 90, "S.I.F. " + r.FieldByName("SIF").AsString());
  }
  form.Q_SIF.Close();
  form.Q_SIF.Open();
  std::string sifs;
  for (form.Q_SIF.First(); !form.Q_SIF.Eof(); form.Q_SIF.Next())
    sifs += (sifs.empty() ? "" : " / ") + form.Q_SIF.FieldByName("SIF").AsString();
  imp(30, 20, sifs);
  imp(30, 60, r.FieldByName("MEIO_TRANSPORTE").AsString());
  std::string destino = form.edit_destino.Text();
  imp(30, 90, !destino.empty() ? destino : (form.ImprimeDiversos() ? "DIVERSOS" : r.FieldByName("DESTINO").AsString()));
  if (metodoC) {
    std::string obs = r.FieldByName("OBSERVACAO_CERTIFICADO").AsString();
    for (int k = 0; k < 2 && !obs.empty(); ++k) {
      std::string peca = rtl::Trim(Inicio(obs, 82));
      obs = SemInicio(obs, 82);
      imp(31 + k, 10, RemoveQuebraLinha(peca));
    }
  }
  rtl::TDateTime lacre = form.AdrockDateTimeEdit3.Date();
  if (lacre != 0) imp(33, 20, rtl::TimeToStr(lacre));
  imp(33, 60, r.FieldByName("NUMERO_LACRE").AsString());
  if (form.edVias.GetValue() > 0) imp(33, 110, rtl::FormatFloat("00", form.edVias.GetValue()));
  rtl::TDateTime emissao = form.edit_data_emissao.Date();
  if (!(emissao > 0)) emissao = r.FieldByName("DATA_EMISSAO").AsDateTime();
  const report::TTipoFonte normal{report::TFonte::normal};
  imp(34, 80, rtl::FormatDateTime("DD", emissao), normal);
  imp(34, 90, U_Utilitarios::MesPorExtenso(static_cast<unsigned char>(U_Utilitarios::SeparaDataHora(emissao).Mes)),
      normal);
  imp(34, 120, rtl::FormatDateTime("YYYY", emissao), normal);
}

std::string MensagemGuiaIndisponivel(const std::string& rotina) {
  return rotina + ": os leiautes da guia de trânsito não fazem parte desta versão; nada foi impresso";
}

std::map<std::string, RotinaImpressao>& RotinasImpressao() {
  static std::map<std::string, RotinaImpressao> rotinas;
  return rotinas;
}

void RegistraGuiasTransito() {
  static const char* const kGuias[] = {
      "ImprimeGuiaTransitoAvulsoTolvane", "ImprimeGuiaTransitoMarquel", "ImprimeGuiaTransitoMarquelNorte",
      "ImprimeGuiaTransitoSoleno",        "ImprimeGuiaTransitoTolvane", "ImprimeGuiaTransitoPradex",
      "ImprimeGuiaTransitoVoltera",       "ImprimeGuiaTransitoOstrel",  "ImprimeGuiaTransitoOstrelVenro",
      "ImprimeGuiaTransitoOstrelDertu",   "ImprimeGuiaTransitoLambrec", "ImprimeGuiaTransitoZentor",
      "ImprimeGuiaTransitoZentorNorvi",   "ImprimeGuiaTransitoWiltam",  "ImprimeGuiaTransitoWiltamBrevona",
      "ImprimeGuiaTransitoDertu",         "ImprimeGuiaTransitoYorfen",  "ImprimeGuiaTransitoNuvelo",
      "ImprimeGuiaTransitoArdemo",        "ImprimeGuiaTransitoGustrel"};
  for (const char* nome : kGuias) {
    std::string rotina = nome;
    RotinasImpressao()[rotina] = [rotina](KordaCertificateForm*& f) {
      TF_CertificadoInspecao form(f);  // the contract holds: a form of this version
      (void)form;
      throw rtl::Exception(MensagemGuiaIndisponivel(rotina));
    };
  }
}

}  // namespace certificados
