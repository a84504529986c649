#pragma once
// The host's certificate form as the print routines see it: the components and plain fields the
// host hands over through its form handle (version 2 of the form contract), read and written by
// name. Every failure the host reports (an unknown name, a database error) is raised as an
// exception with the host's text.
#include <string>

#include "frame/KordaCertificateForm.h"
#include "platform/report/TRDprint.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variant.h"

namespace certificados {

class TF_CertificadoInspecao;

// A value read from the form: a column of a query, a plain field or a grid cell.
class TValorForm {
 public:
  TValorForm() = default;
  explicit TValorForm(rtl::Variant v) : v_(std::move(v)) {}
  std::string AsString() const;
  double AsFloat() const;
  int AsInteger() const;
  rtl::TDateTime AsDateTime() const;
  bool IsNull() const { return v_.IsNull(); }
  const rtl::Variant& Value() const { return v_; }

 private:
  rtl::Variant v_;
};

// An edit, memo or date/time editor of the form.
class TEditForm {
 public:
  TEditForm(TF_CertificadoInspecao& f, const char* nome) : f_(f), nome_(nome) {}
  std::string Text() const;
  // Lines of a memo (a last line without a line break counts; an empty text has none).
  int LinhasCount() const;
  // The number a numeric edit shows (its digits, decimal comma, "-" in front; 0 when empty).
  double GetValue() const;
  // The value of a date or time editor (0 when empty).
  rtl::TDateTime Date() const;

 private:
  TF_CertificadoInspecao& f_;
  const char* nome_;
};

// A query of the form, open and positioned by the host.
class TQueryForm {
 public:
  TQueryForm(TF_CertificadoInspecao& f, const char* nome) : f_(f), nome_(nome) {}
  void Open();
  void Close();
  void First();
  void Next();
  bool Eof() const;
  TValorForm FieldByName(const std::string& coluna) const;
  void SetSQL(const std::string& sql);

 private:
  TF_CertificadoInspecao& f_;
  const char* nome_;
};

// A text printer of the form (RDprint1, RDprint2).
class TPrinterForm {
 public:
  TPrinterForm(TF_CertificadoInspecao& f, const char* nome) : f_(f), nome_(nome) {}
  void ImpF(int linha, int coluna, const std::string& texto, report::TTipoFonte fontes);
  void Imp(int linha, int coluna, const std::string& texto) { ImpF(linha, coluna, texto, {}); }
  void Novapagina();
  int TamanhoQteLinhas() const;
  int TamanhoQteColunas() const;
  report::TTamanhoQteLPP TamanhoQteLPP() const;
  report::TFonteTamanhoPadrao FonteTamanhoPadrao() const;
  void SetTamanhoQteLinhas(int v);
  void SetTamanhoQteColunas(int v);
  void SetTamanhoQteLPP(report::TTamanhoQteLPP v);
  void SetFonteTamanhoPadrao(report::TFonteTamanhoPadrao v);

 private:
  int Get(int prop) const;
  void Set(int prop, int v);
  TF_CertificadoInspecao& f_;
  const char* nome_;
};

// The certificate form (TF_CertificadoInspecao; the stand-alone TF_CertificadoInspecaoAvulsa uses
// the same handle). Raises when the handle is missing or of another contract version.
class TF_CertificadoInspecao {
 public:
  explicit TF_CertificadoInspecao(KordaCertificateForm* form);

  TQueryForm Q_Empresa{*this, "Q_Empresa"};
  TPrinterForm RDprint1{*this, "RDprint1"};
  TQueryForm Q_RelatorioFrig{*this, "Q_RelatorioFrig"};
  TQueryForm Q_Pedidos{*this, "Q_Pedidos"};
  TQueryForm Q_Verifica_Imprime_Dados{*this, "Q_Verifica_Imprime_Dados"};
  TQueryForm Q_SIF{*this, "Q_SIF"};
  TPrinterForm RDprint2{*this, "RDprint2"};
  TEditForm edSerie{*this, "edSerie"}, edGrau2{*this, "edGrau2"}, edVias{*this, "edVias"}, edGrau1{*this, "edGrau1"},
      edit_notas{*this, "edit_notas"}, edit_consignatario{*this, "edit_consignatario"},
      edit_destino{*this, "edit_destino"}, AdrockDateTimeEdit3{*this, "AdrockDateTimeEdit3"},
      edtPontoEmbarque{*this, "edtPontoEmbarque"}, edtMarca{*this, "edtMarca"},
      edtEstabelecimentoOrigem{*this, "edtEstabelecimentoOrigem"}, edtRemetente{*this, "edtRemetente"},
      edtEmbarcador{*this, "edtEmbarcador"}, EdtSIF{*this, "EdtSIF"}, DBMemo1{*this, "DBMemo1"}, Memo1{*this, "Memo1"},
      edObsGeral{*this, "edObsGeral"}, edit_embarcador{*this, "edit_embarcador"},
      edit_remetente{*this, "edit_remetente"}, edit_data_emissao{*this, "edit_data_emissao"};

  // Check boxes and the document-kind radio group.
  bool CheckBox1() const { return Checked("CheckBox1"); }
  bool CheckBox2() const { return Checked("CheckBox2"); }
  int AdrockRadioGroup1() const;
  // The orders grid's selected rows: their count and a column of the i-th.
  int DBGrid2SelectedCount() const;
  TValorForm DBGrid2Selected(int index, const std::string& coluna) const;

  // Plain fields of the form, read and written back.
  int DeslocamentoColunaDados() const { return Campo("DeslocamentoColunaDados").AsInteger(); }
  bool ImprimeDiversos() const { return Campo("ImprimeDiversos").AsInteger() != 0; }
  void SetImprimeDiversos(bool v) { DefineCampo("ImprimeDiversos", rtl::Variant(v ? 1.0 : 0.0)); }
  bool DiversosVerificado() const { return Campo("DiversosVerificado").AsInteger() != 0; }
  void SetDiversosVerificado(bool v) { DefineCampo("DiversosVerificado", rtl::Variant(v ? 1.0 : 0.0)); }
  std::string Texto(const char* campo) const { return Campo(campo).AsString(); }
  void DefineTexto(const char* campo, const std::string& v) { DefineCampo(campo, rtl::Variant(v)); }
  double Numero(const char* campo) const { return Campo(campo).AsFloat(); }
  void DefineNumero(const char* campo, double v) { DefineCampo(campo, rtl::Variant(v)); }
  int NumeroDocumento() const { return Campo("NumeroDocumento").AsInteger(); }
  int QuantidadePedidos() const { return Campo("QuantidadePedidos").AsInteger(); }

  TValorForm Campo(const std::string& nome) const;
  void DefineCampo(const std::string& nome, const rtl::Variant& v);

  // The host's handle and its operations (for the component proxies).
  KordaCertificateForm* Handle() const { return form_; }
  const KordaCertificateFormOps2& Ops() const { return *ops_; }
  // Raises the host's last error when a call failed.
  void Check(int rc, const char* what) const;

 private:
  bool Checked(const char* nome) const;
  KordaCertificateForm* form_;
  const KordaCertificateFormOps2* ops_;
};

// Turns a value the host gave into a Variant (texts are copied).
rtl::Variant ValorDoHost(const KordaValue& v);

}  // namespace certificados
