/*
 * Builds the warning window for a bank account's number range, with room for the caller's message
 * above a fixed note.
 */
#include "printing/U_MensagemNossoNumero.h"

#include "forms/Componentes.h"

namespace printing {

const char* const kObservacaoFaixaNossoNumero =
    "Observação: Caso não deseje visualizar esta mensagem até que se atualize \r\n"
    "a Faixa de números válidos, acesse o cadastro de Contas Correntes \r\n"
    "e desmarque a opção de \"Exibir aviso de término da faixa\".";

TF_MensagemNossoNumero::TF_MensagemNossoNumero(ui::TComponent* AOwner) : TF_Single_Form5(AOwner) {
  SetName("F_MensagemNossoNumero");
  Caption = "Limite da Faixa de Nosso Número atingido ...";
  Width = 520;
  Height = 300;
  B_Sair->Caption = "&Ok";
  // Centred and word-wrapped in the window's width.
  lblMensagem = Componentes::Novo<ui::TLabel>(this, "lblMensagem", this);
  // With AutoSize off the label keeps its box, which ends at 190 (40 + 150), above the note at
  // 200. Its caption is not set here, so the caller has to fill it in.
  lblMensagem->AutoSize = false;
  lblMensagem->Left = 8;
  lblMensagem->Top = 40;
  lblMensagem->Width = 496;
  lblMensagem->Height = 150;
  lblMensagem->Font.Bold = true;
  lblMensagem->Font.Color = ui::clRed;
  Label1 = Componentes::Novo<ui::TLabel>(this, "Label1", this);
  Label1->Left = 8;
  Label1->Top = 200;
  Label1->Caption = kObservacaoFaixaNossoNumero;
}

}  // namespace printing
