/*
 * Prints five editions on RDprint1 with one class that branches on the edition. Executa runs a
 * fixed sequence: product check, layout constants, lots, items, observation, fill lines and data
 * block. The row counter linha_ links these steps, because Ardemo, Gustrel and Pradex place their
 * data block relative to it, while Yorfen uses fixed rows. Nuvelo leaves after the items and
 * closes through FimNuvelo and ImprimeDadosCertificado. A full page passes through QuebraPagina,
 * which prints the block and restarts the row counter and the page totals.
 */
#include "certificates/sanitary/small/CertificadoPequeno.h"

#include <algorithm>

#include "certificates/guides/U_GuiaTransito.h"
#include "certificates/sanitary/frame/CertificadoFrame.h"
#include "frame/U_KORDA.h"
#include "frame/U_Utilitarios.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace certificados {
namespace {

// A new member needs its own case in ConstantesDoMembro, which otherwise returns zeros, and a look
// at each test on m_ below.
enum class Membro { Ardemo, Gustrel, Pradex, Yorfen, Nuvelo };

// Filled by position in ConstantesDoMembro, so the order of the fields matters. coluna is not a
// print position but a shift that Imp adds to the other columns; larguraQuantidade and
// larguraLinha are widths in characters.
struct Constantes {
  int linhaInicial, linhasPagina, coluna;
  int descricao, peso, quantidade, larguraQuantidade, volume, continua;
  int larguraLinha, colunaLinha;
};

// Yields one row per distinct COMESTIVEL value among the items of the chosen orders, with null
// counted as 0. It relies on key 0 of CLAUSULA_IN being filled, and unlike the report of
// RelatorioPorNota it does not filter by invoice situation.
std::vector<std::string> VerificacaoProdutos(const char* marca) {
  return {std::string("SELECT ") + marca + " DISTINCT NVL(PROD.COMESTIVEL, 0) COMESTIVEL ",
          "  FROM KORDA_MAT.NOTA_SAIDA         NOTA,",
          "       KORDA_VEN.ITEM_SAIDA_PRODUTO ITEM,",
          "       KORDA_VEN.PRODUTO            PROD",
          " WHERE NOTA.SEQUENCIAL_NOTA_SAIDA = ITEM.SEQUENCIAL_NOTA_SAIDA",
          "   AND ITEM.SEQUENCIAL_PRODUTO = PROD.SEQUENCIAL_PRODUTO",
          "   AND NOTA.SEQUENCIAL_PEDIDO in (SELECT NUMERO FROM KORDA.CLAUSULA_IN WHERE CHAVE=0)"};
}

class CertificadoPequeno {
 public:
  CertificadoPequeno(TF_CertificadoInspecao& form, Membro m) : f_(form), m_(m), r_(form.Q_RelatorioFrig) {}

  void Executa() {
    // 1. Product check.
    if (m_ == Membro::Ardemo) VerificaProdutos(VerificacaoProdutos("/*PRG#8936*/"));
    if (m_ == Membro::Gustrel) VerificaProdutos(VerificacaoProdutos("/*PRG#8992*/"));
    // Only Pradex keeps the result. It selects the layout, so the check must come before
    // ConstantesDoMembro.
    if (m_ == Membro::Pradex) comestivel_ = VerificaProdutos(VerificacaoProdutos("/*PRG#8641*/"));
    // 2. Set-up.
    c_ = ConstantesDoMembro();
    linha_ = c_.linhaInicial;
    r_.First();
    consignatario_ = r_.FieldByName("CONSIGNATARIO").AsString();
    // Pradex and Nuvelo skip this: their consignee stays that of the first row, and emissao_ stays
    // 0. The other three take typed values first and today's date when the edit has none.
    if (m_ == Membro::Ardemo || m_ == Membro::Gustrel || m_ == Membro::Yorfen) {
      consignatario_ = Captura(f_.edit_consignatario.Text(), "CONSIGNATARIO");
      remetente_ = Captura(f_.edit_remetente.Text(), "REMETENTE");
      embarcador_ = Captura(f_.edit_embarcador.Text(), "EMBARCADOR");
      emissao_ = f_.edit_data_emissao.Date();
      if (!(emissao_ > 0)) emissao_ = rtl::Date();
    }
    if (m_ == Membro::Gustrel) consignatario_ = Inicio(consignatario_, 34);
    destino_ = r_.FieldByName("DESTINO").AsString();
    // 3. Lots of the chosen orders, once, before anything prints.
    if (!r_.Eof()) {
      // Skipped for an empty report, although the steps after the loop still run and print a page
      // without items.
      bool marcado = m_ == Membro::Yorfen || m_ == Membro::Nuvelo;
      CarimbaLotes({marcado ? "/*PRG# 6111*/" : "", "", false}, TipoDocumento(f_), f_.NumeroDocumento());
    }
    // 4. Items.
    while (!r_.Eof()) {
      if (PaginaCheia()) QuebraPagina(ultimaLinhaItem_);
      Imp(linha_, c_.descricao, r_.FieldByName("DESCRICAO").AsString());
      Imp(linha_, c_.peso, Peso(r_.FieldByName("PESO").AsFloat(), 15));
      Imp(linha_, c_.quantidade, Quantidade(r_.FieldByName("QUANTIDADE").AsFloat(), c_.larguraQuantidade));
      Imp(linha_, c_.volume, r_.FieldByName("NATUREZA_VOLUME").AsString());
      // The validity text takes a second row, filled with asterisks to 150 characters: a text of
      // 40 gets 110 of them. Such an item uses two rows of the page.
      if (m_ == Membro::Yorfen && f_.CheckBox1()) {
        std::string validade = rtl::Trim(r_.FieldByName("producao_validade_produto").AsString());
        if (!validade.empty()) {
          ++linha_;
          Imp(linha_, 12,
              validade + U_Utilitarios::ReplicaCaractere('*', 150 - static_cast<int>(Caracteres(validade))));
        }
      }
      totalQuantidade_ += r_.FieldByName("QUANTIDADE").AsFloat();
      totalPeso_ += r_.FieldByName("PESO").AsFloat();
      r_.Next();
      // Taken after a possible validity row, so the mark ends up on the last row the item
      // occupies.
      ultimaLinhaItem_ = linha_;
      ++itens_;
      ++linha_;
      f_.DefineTexto("ConsignatarioLinha", consignatario_);
      f_.DefineTexto("DestinoLinha", destino_);
      // The form receives the running totals of the current page, not of the whole certificate,
      // since QuebraPagina clears them.
      f_.DefineNumero("TotalQuantidade", totalQuantidade_);
      f_.DefineNumero("TotalPeso", totalPeso_);
      VerificaDiversos(f_);
    }
    if (m_ == Membro::Nuvelo) return FimNuvelo();
    // 5. Observation text.
    std::string obs;
    // Pradex joins its three texts without a blank between them, Ardemo and Gustrel with one, and
    // Yorfen uses Memo1 alone.
    if (m_ == Membro::Pradex)
      obs = rtl::Trim(f_.edObsGeral.Text()) + rtl::Trim(f_.Memo1.Text()) + rtl::Trim(f_.DBMemo1.Text());
    else if (m_ == Membro::Yorfen) obs = rtl::Trim(f_.Memo1.Text());
    else obs = rtl::Trim(f_.edObsGeral.Text()) + " " + rtl::Trim(f_.Memo1.Text()) + " " + rtl::Trim(f_.DBMemo1.Text());
    obs = U_KORDA::JuntaLinhas(obs);
    // Added before the text is cut, so its five characters count towards the first line: Ardemo's
    // 132 leave 127 for the text.
    if (!obs.empty()) obs = "OBS: " + obs;
    // 6. Observation lines, completed with "*".
    while (!obs.empty()) {
      // Only Yorfen uses the row passed here. If a validity line has pushed linha_ to 38, the
      // minimum puts the mark on 37, the first row below the item area.
      if (PaginaCheia()) QuebraPagina(std::min(linha_, c_.linhaInicial + c_.linhasPagina));
      std::string peca = Inicio(obs, static_cast<std::size_t>(c_.larguraLinha));
      obs = SemInicio(obs, static_cast<std::size_t>(c_.larguraLinha));
      // With Ardemo's width of 132, a text of 200 characters prints as 132, then as 68 followed by
      // 64 asterisks.
      Imp(linha_, c_.colunaLinha,
          peca + U_Utilitarios::ReplicaCaractere('*', c_.larguraLinha - static_cast<int>(Caracteres(peca))));
      ++linha_;
    }
    // 7. Fill lines.
    while (linha_ - c_.linhaInicial < c_.linhasPagina) {
      Imp(linha_, c_.colunaLinha, U_Utilitarios::ReplicaCaractere('*', c_.larguraLinha));
      ++linha_;
    }
    // 8. The data block of the last page.
    BlocoDados();
  }

 private:
  Constantes ConstantesDoMembro() {
    switch (m_) {
      case Membro::Ardemo: return {14, 10, 0, 5, 78, 95, 9, 111, 125, 132, 5};
      case Membro::Gustrel: return {12, 11, 0, 7, 75, 95, 9, 120, 125, 130, 7};
      case Membro::Pradex:
        // The first layout starts at row 15 with 10 rows, the second at row 12 with 12. They end
        // one row apart, which BlocoDados evens out.
        return comestivel_ == 1 ? Constantes{15, 10, -1, 5, 73, 93, 9, 110, 125, 132, 5}
                                : Constantes{12, 12, -1, 5, 77, 97, 9, 114, 125, 132, 5};
      case Membro::Yorfen: return {15, 22, -5, 12, 98, 118, 12, 135, 140, 150, 12};
      // With CalculoMetodoC the columns move 10 to the left, so the description goes from column
      // 20 to 10.
      case Membro::Nuvelo: return {12, 10, CalculoMetodoC() ? -10 : 0, 20, 98, 117, 12, 137, 140, 126, 15};
    }
    return {};
  }

  // An edit with only blanks counts as empty, but a typed value is returned untrimmed. The
  // fallback reads the current row, hence the call to First before it.
  std::string Captura(const std::string& edit, const char* coluna) {
    return !rtl::Trim(edit).empty() ? edit : r_.FieldByName(coluna).AsString();
  }

  void Imp(int linha, int coluna, const std::string& texto, report::TTipoFonte f = kComp17) {
    f_.RDprint1.ImpF(linha, c_.coluna + coluna, texto, f);
  }

  // Yorfen's page is also full when an item's validity line went past the item area.
  bool PaginaCheia() const {
    // Yorfen needs >= because an item can take two rows. An item on row 36, the last of 22, puts
    // its validity line on 37 and leaves linha_ at 38, which is 23 rows used; an equality test
    // would miss that.
    return m_ == Membro::Yorfen ? linha_ - c_.linhaInicial >= c_.linhasPagina
                                : linha_ - c_.linhaInicial == c_.linhasPagina;
  }

  // Data block, "CONTINUA..." and a new page. Yorfen and Nuvelo put the mark on the given row.
  void QuebraPagina(int linhaMarca) {
    // The block goes first because it prints the page totals cleared below.
    // ImprimeDadosCertificado is given the form alone, so of these totals it can see only what
    // DefineNumero left there.
    if (m_ == Membro::Nuvelo) ImprimeDadosCertificado(f_);
    else BlocoDados();
    if (m_ == Membro::Yorfen || m_ == Membro::Nuvelo) {
      linha_ = c_.linhaInicial;
      Imp(linhaMarca, c_.continua, "CONTINUA...");
    } else {
      // BlocoDados may have advanced linha_, and the mark follows it: for a page that is exactly
      // full it lands on row 25 in Ardemo, Gustrel and both Pradex layouts.
      Imp(linha_, c_.continua, "CONTINUA...");
      linha_ = c_.linhaInicial;
    }
    f_.RDprint1.Novapagina();
    totalPeso_ = totalQuantidade_ = 0;
  }

  // The 10 and 15 written out here repeat Nuvelo's linhasPagina and colunaLinha from
  // ConstantesDoMembro and have to change with them.
  void FimNuvelo() {
    // itens_ runs on across pages, unlike the totals. With 12 items the mark stands beside the
    // twelfth, on row 13 of the second page.
    if (itens_ >= 10) Imp(ultimaLinhaItem_, c_.continua, "FINALIZADO   ");
    std::string memo = f_.Memo1.Text();
    if (f_.Memo1.LinhasCount() >= 1 || linha_ - c_.linhaInicial < 10) {
      if (linha_ - c_.linhaInicial == 10) QuebraPagina(ultimaLinhaItem_);
      // Right after a break linha_ is at the top of the page, with no items above to separate, so
      // the asterisks are left out.
      if (linha_ != c_.linhaInicial) {
        Imp(linha_, 15, U_Utilitarios::ReplicaCaractere('*', 89), kNormal);
        ++linha_;
      }
    }
    // Up to three lines of 126 characters of the text as typed, by the edition's thresholds.
    for (const std::string& l : LinhasObservacao(memo, kObservacao126)) {
      if (linha_ - c_.linhaInicial == 10) QuebraPagina(ultimaLinhaItem_);
      Imp(linha_, 15, l);
      ++linha_;
    }
    ImprimeDadosCertificado(f_);
  }

  void BlocoDados() {
    if (m_ == Membro::Yorfen) return BlocoYorfen();
    // Ardemo, Gustrel and Pradex place the block from the row counter, which it advances.
    int inicio;
    if (m_ == Membro::Ardemo) {
      inicio = linha_;
    } else if (m_ == Membro::Gustrel) {
      // Gustrel's area ends with linha_ at 23, one less than Ardemo's 24, and this step makes up
      // the difference. The second Pradex layout gets the same step below, from 24 to 25.
      inicio = ++linha_;
    } else {
      if (comestivel_ == 0) ++linha_;
      inicio = linha_;
    }
    const int base = m_ == Membro::Pradex ? 25 : 24;
    // Takes rows as they stand on a page with a full item area and moves them with the counter.
    // Ardemo arrives with 24 and base 24, Pradex with 25 and base 25, so row 27 of the table is
    // then row 27 on paper.
    auto at = [&](int linhaTabela, int coluna, const std::string& texto, report::TTipoFonte f = kComp17) {
      Imp(linhaTabela - base + inicio, coluna, texto, f);
    };
    const bool desdobra = f_.CheckBox2();
    const bool ard = m_ == Membro::Ardemo, gus = m_ == Membro::Gustrel;
    const bool pradexComestivel = m_ == Membro::Pradex && comestivel_ == 1;
    const bool pradex = m_ == Membro::Pradex;
    at(24 + (pradex ? 1 : 0), ard ? 20 : gus ? 25 : 23, Notas());
    if (!pradex) linha_ += 1;  // Ardemo and Gustrel advance after their first line
    at(pradex ? 25 : 24, ard ? 54 : gus ? 55 : 56, f_.edSerie.Text());
    at(pradex ? 25 : 24, ard ? 78 : gus ? 75 : (pradexComestivel ? 73 : 77), Peso(totalPeso_, 15));
    at(pradex ? 25 : 24, ard || gus ? 95 : (pradexComestivel ? 93 : 97), Peso(totalQuantidade_, 9));
    at(pradex ? 25 : 24, ard ? 111 : gus ? 120 : (pradexComestivel ? 110 : 114), Temperatura());
    // Loading point, brand, origin, transport, vias and city are left out in the Pradex layout for
    // comestivel_ other than 1.
    if (!pradex || pradexComestivel)
      at(pradex ? 27 : 26, pradex ? 34 : 25,
         desdobra ? f_.edtPontoEmbarque.Text() : r_.FieldByName("PONTO_EMBARQUE").AsString());
    at(pradex ? 27 : 26,
       ard   ? 93
       : gus ? 87
             : 90,
       desdobra ? f_.edtRemetente.Text() : (pradex ? r_.FieldByName("REMETENTE").AsString() : remetente_));
    if (!pradex || pradexComestivel)
      at(pradex ? 28 : 27,
         ard   ? 24
         : gus ? 23
               : 34,
         desdobra ? f_.edtMarca.Text() : r_.FieldByName("MARCA").AsString());
    at(pradex ? 28 : 27, ard ? 94 : gus ? 89 : 90, Consignatario());
    if (pradex) {
      f_.Q_SIF.Close();
      f_.Q_SIF.Open();
    }
    if (!pradex || pradexComestivel) at(pradex ? 29 : 28, ard ? 28 : gus ? 32 : 34, Origem());
    at(pradex ? 29 : 28,
       ard   ? 93
       : gus ? 88
             : 90,
       desdobra ? f_.edtEmbarcador.Text() : (pradex ? r_.FieldByName("EMBARCADOR").AsString() : embarcador_));
    if (!pradex || pradexComestivel)
      at(pradex ? 30 : 29, pradex ? 34 : 25, "RODOVIARIO - " + r_.FieldByName("placa_veiculo").AsString());
    at(pradex ? 30 : 29, ard ? 92 : gus ? 84 : 90, Destino());
    rtl::TDateTime lacre = f_.AdrockDateTimeEdit3.Date();
    if (lacre != 0) at(pradex ? 31 : 30, ard ? 29 : gus ? 32 : 34, rtl::TimeToStr(lacre));
    at(pradex ? 31 : 30, ard ? 93 : gus ? 87 : 90, r_.FieldByName("NUMERO_LACRE").AsString());
    double vias = f_.edVias.GetValue();
    // This layout prints the number even when it is zero, as "00"; Ardemo and Gustrel print only
    // values above zero.
    if (pradexComestivel) at(33, 72, rtl::FormatFloat("00", vias));
    else if (!pradex && vias > 0) at(31, ard ? 61 : 64, rtl::FormatFloat("00", vias));
    if (pradex) {
      // Pradex never fills emissao_, so its block carries the system date.
      rtl::TDateTime hoje = rtl::Date();
      // The city is aligned right in 30 characters from column 63, so its comma stands at column
      // 92 whatever the length, just before the day at 95.
      if (pradexComestivel)
        at(35, 63, U_Utilitarios::AlinhaDireita(f_.Q_Empresa.FieldByName("CIDADE").AsString() + ",", 30));
      at(35, pradexComestivel ? 95 : 76, Dia(hoje), kNormal);
      at(35, pradexComestivel ? 108 : 104, Mes(hoje), kNormal);
      at(35, pradexComestivel ? 131 : 122, Ano(hoje, false), kNormal);
    } else {
      at(ard ? 33 : 34, ard ? 95 : 87, Dia(emissao_), kNormal);
      at(ard ? 33 : 34, ard ? 105 : 95, Mes(emissao_), kNormal);
      at(ard ? 33 : 34, ard ? 134 : 132, Ano(emissao_, false), kNormal);
    }
  }

  // Rows are absolute here and linha_ is not touched. The block starts at row 38, right after the
  // one row by which a validity line can exceed the item area.
  void BlocoYorfen() {
    const bool desdobra = f_.CheckBox2();
    Imp(38, 25, Notas());
    Imp(38, 83, f_.edSerie.Text());
    Imp(38, 98, Peso(totalPeso_, 15));
    Imp(38, 135, Temperatura());
    Imp(41, 34, desdobra ? f_.edtPontoEmbarque.Text() : r_.FieldByName("PONTO_EMBARQUE").AsString());
    Imp(41, 101, desdobra ? f_.edtRemetente.Text() : remetente_);
    Imp(42, 33, desdobra ? f_.edtMarca.Text() : r_.FieldByName("MARCA").AsString());
    Imp(42, 103, Consignatario());
    // Without CheckBox2, CalculoMetodoC leaves the origin blank.
    if (desdobra) Imp(43, 40, f_.edtEstabelecimentoOrigem.Text());
    else if (!CalculoMetodoC()) Imp(43, 40, Origem());
    Imp(43, 100, desdobra ? f_.edtEmbarcador.Text() : embarcador_);
    Imp(44, 33, r_.FieldByName("MEIO_TRANSPORTE").AsString());
    Imp(44, 98, Destino());
    rtl::TDateTime lacre = f_.AdrockDateTimeEdit3.Date();
    if (lacre != 0) Imp(45, 48, rtl::TimeToStr(lacre));
    Imp(46, 30, r_.FieldByName("NUMERO_LACRE").AsString());
    double vias = f_.edVias.GetValue();
    if (vias > 0) Imp(47, 99, rtl::FormatFloat("00", vias));
    Imp(51, 72, U_Utilitarios::AlinhaDireita(r_.FieldByName("CIDADE").AsString(), 24), kNormal);
    Imp(51, 120, Dia(emissao_), kNormal);
    Imp(51, 129, Mes(emissao_), kNormal);
    Imp(51, 157, Ano(emissao_, true), kNormal);
  }

  std::string Notas() {
    std::string notas = f_.edit_notas.Text();
    return !notas.empty() ? notas : r_.FieldByName("NOTAS").AsString();
  }
  std::string Temperatura() { return f_.edGrau1.Text() + " " + f_.edGrau2.Text(); }
  // A typed name wins over "DIVERSOS", which wins over the name captured at the start. The cut to
  // 34 is repeated for Gustrel because the edit is read afresh here.
  std::string Consignatario() {
    std::string c = f_.edit_consignatario.Text();
    if (!c.empty()) return m_ == Membro::Gustrel ? Inicio(c, 34) : c;
    return f_.ImprimeDiversos() ? "DIVERSOS" : consignatario_;
  }
  // Same precedence as Consignatario, but the last resort is the row the query stands on, not
  // destino_.
  std::string Destino() {
    std::string d = f_.edit_destino.Text();
    if (!d.empty()) return d;
    return f_.ImprimeDiversos() ? "DIVERSOS" : r_.FieldByName("DESTINO").AsString();
  }
  // Falls back from the typed origin to the report column, then to a text built from brand and
  // SIF, such as "ABC - S.I.F 123".
  std::string Origem() {
    if (f_.CheckBox2()) return f_.edtEstabelecimentoOrigem.Text();
    std::string o = r_.FieldByName("ESTABELECIMENTO_ORIGEM").AsString();
    if (!o.empty()) return o;
    return r_.FieldByName("MARCA").AsString() + " - S.I.F " + r_.FieldByName("SIF").AsString();
  }

  TF_CertificadoInspecao& f_;
  Membro m_;
  TQueryForm& r_;
  Constantes c_{};
  int comestivel_ = 0;
  int linha_ = 0, ultimaLinhaItem_ = 0, itens_ = 0;
  double totalPeso_ = 0, totalQuantidade_ = 0;
  std::string consignatario_, remetente_, embarcador_, destino_;
  rtl::TDateTime emissao_ = 0;
};

}  // namespace

// Each entry function builds a new object, so row counter, item count and totals start afresh with
// every print.
void ImprimeCertificadoSanitarioArdemo(TF_CertificadoInspecao& form) {
  CertificadoPequeno(form, Membro::Ardemo).Executa();
}
void ImprimeCertificadoSanitarioGustrel(TF_CertificadoInspecao& form) {
  CertificadoPequeno(form, Membro::Gustrel).Executa();
}
void ImprimeCertificadoSanitarioPradex(TF_CertificadoInspecao& form) {
  CertificadoPequeno(form, Membro::Pradex).Executa();
}
void ImprimeCertificadoSanitarioYorfen(TF_CertificadoInspecao& form) {
  CertificadoPequeno(form, Membro::Yorfen).Executa();
}
void ImprimeCertificadoSanitarioNuvelo(TF_CertificadoInspecao& form) {
  CertificadoPequeno(form, Membro::Nuvelo).Executa();
}

}  // namespace certificados
