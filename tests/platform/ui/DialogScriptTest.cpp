// Dialogs through the scripted driver: answers, checks, and the record of every text shown.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TerminalUiDriver.h"
#include "platform/ui/UiScript.h"

using namespace ui;
using Strings = std::vector<std::string>;

namespace {

TEST(DialogScript, ReplaysAnswersAndRecordsEveryTextInOrder) {
  auto d = ScriptedUiDriver::FromText(
      "# excluir o registro\n"
      "expect-message \"Deseja excluir registro?\"\n"
      "answer Sim\n"
      "answer Não\n"
      "expect-message \"Processo concluído\"\n"
      "answer OK\n"
      "expect-title \".:: Advertência ::.\"\n"
      "answer OK\n"
      "input \"Nota 123\"\n"
      "choose-file /tmp/saida\n"
      "cancel\n");
  ScopedUiDriver s(d);
  EXPECT_EQ(MessageDlg("Deseja excluir registro?", TMsgDlgType::mtConfirmation, mbYesNo), mrYes);
  EXPECT_EQ(MessageDlg("Dados alterados. Deseja gravar o registro?", TMsgDlgType::mtConfirmation, mbYesNoCancel), mrNo);
  ShowMessage("Processo concluído");  // a lone OK needs no script line
  EXPECT_EQ(Application()->MessageBox("Certificado vencido", ".:: Advertência ::.", MB_OKCANCEL | MB_ICONWARNING),
            IDOK);
  std::string value = "padrão";
  EXPECT_TRUE(InputQuery("Observação", "Texto:", value));
  EXPECT_EQ(value, "Nota 123");
  TSaveDialog save(nullptr);
  save.DefaultExt = "xlsx";
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.FileName, "/tmp/saida.xlsx");
  std::string dir = "/antes";
  EXPECT_FALSE(SelectDirectory("Pasta", "", dir));
  EXPECT_EQ(dir, "/antes");
  EXPECT_TRUE(d->Finished());
  EXPECT_EQ(d->Messages(), (Strings{"Deseja excluir registro?", "Dados alterados. Deseja gravar o registro?",
                                    "Processo concluído", "Certificado vencido"}));
  EXPECT_EQ(d->Transcript(),
            (Strings{"mensagem [Confirmação] Deseja excluir registro? -> Sim",
                     "mensagem [Confirmação] Dados alterados. Deseja gravar o registro? -> Não",
                     "mensagem [] Processo concluído -> OK", "mensagem [.:: Advertência ::.] Certificado vencido -> OK",
                     "entrada [Observação] Texto: -> \"Nota 123\"", "arquivo [Salvar como]  -> /tmp/saida",
                     "pasta [Pasta]  -> Cancelar"}));
}

TEST(DialogScript, ScriptFaultsAreReportedWithTheLine) {
  struct Case {
    std::string script;
    std::string expectedPart;
  };
  const Case cases[] = {
      {"answer OK\n", "não oferece o botão"},  // OK on a Yes/No question
      {"expect-message \"Outro texto\"\nanswer Sim\n", "esperava a mensagem"},
      {"", "não responde ao diálogo"},  // a question with no answer
      {"choose-file /x\n", "esperava uma resposta"},
  };
  for (const auto& c : cases) {
    auto d = ScriptedUiDriver::FromText(c.script);
    ScopedUiDriver s(d);
    try {
      MessageDlg("Deseja continuar?", TMsgDlgType::mtConfirmation, mbYesNo);
      ADD_FAILURE() << "no error for: " << c.script;
    } catch (const EUiScriptError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expectedPart), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(ParseScript("answer Sim\nclik B_Ok\n"), EUiScriptError);
  EXPECT_THROW(ParseScript("type E_X \"aberto\n"), EUiScriptError);
}

TEST(DialogScript, MessageBoxFlagsChooseButtonsAndDefault) {
  struct Case {
    unsigned flags;
    std::string shown;
  };
  const Case cases[] = {{MB_OK, "{OK}"},
                        {MB_YESNO | MB_ICONQUESTION, "{Sim/Não}"},
                        {MB_YESNOCANCEL, "{Sim/Não/Cancelar}"},
                        {MB_RETRYCANCEL | MB_ICONERROR, "{Cancelar/Repetir}"}};
  for (const auto& c : cases) {
    struct Capture : UiDriver {
      DialogRequest last;
      DialogAnswer Ask(const DialogRequest& r) override {
        last = r;
        return {r.DefaultResult, ""};
      }
      bool ModalStep(TForm&) override { return false; }
    };
    auto cap = std::make_shared<Capture>();
    ScopedUiDriver s(cap);
    Application()->MessageBox("x", "t", c.flags);
    std::string desc = DescribeRequest(cap->last);
    EXPECT_NE(desc.find(c.shown), std::string::npos) << desc;
  }
}

TEST(DialogScript, SaveDialogAddsTheChosenFiltersExtension) {
  struct Case {
    std::string typed;
    int filterIndex;
    std::string defaultExt;
    std::string expected;
  };
  const Case cases[] = {
      {"/tmp/notas", 1, "Null", "/tmp/notas.XLSX"},  // the export dialog's filter decides
      {"/tmp/notas", 2, "Null", "/tmp/notas.XLS"},
      {"/tmp/notas.csv", 1, "Null", "/tmp/notas.csv"},    // a typed extension is kept
      {"/tmp/dir.v2/notas", 1, "", "/tmp/dir.v2/notas"},  // no default extension: name as typed
  };
  for (const auto& c : cases) {
    auto d = ScriptedUiDriver::FromText("choose-file " + c.typed);
    ScopedUiDriver s(d);
    TSaveDialog dlg(nullptr);
    dlg.Title = "Exportar dados do grid";
    dlg.Filter = "Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS";
    dlg.FilterIndex = c.filterIndex;
    dlg.DefaultExt = c.defaultExt;
    ASSERT_TRUE(dlg.Execute());
    EXPECT_EQ(dlg.FileName, c.expected);
  }
}

TEST(DialogScript, TerminalUserAnswersWithBareWords) {
  std::istringstream in("Sim\nNota 7\n/tmp/x.xlsx\n");
  std::ostringstream out;
  auto d = std::make_shared<TerminalUiDriver>(in, out);
  ScopedUiDriver s(d);
  EXPECT_EQ(MessageDlg("Continuar?", TMsgDlgType::mtConfirmation, mbYesNo), mrYes);
  std::string v;
  EXPECT_TRUE(InputQuery("Obs", "Texto:", v));
  EXPECT_EQ(v, "Nota 7");
  TOpenDialog open(nullptr);
  ASSERT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName, "/tmp/x.xlsx");
  EXPECT_NE(out.str().find("[Confirmação] Continuar? {Sim/Não}\nresposta> "), std::string::npos) << out.str();
  EXPECT_THROW(MessageDlg("De novo?", TMsgDlgType::mtConfirmation, mbYesNo), EUiScriptError);  // end of input
}

TEST(DialogScript, NoDriverIsAClearErrorNotASilentAnswer) {
  ScopedUiDriver none(nullptr);
  EXPECT_THROW(MessageDlg("x", TMsgDlgType::mtWarning, mbOK), EUiScriptError);
}

TEST(DialogScript, DialogsInsideAModalScreenInterleaveWithItsActions) {
  auto d = ScriptedUiDriver::FromText(
      "expect-form F_Obs\n"
      "type E_Texto \"linha um\"\n"
      "click B_Grava\n"
      "expect-contains gravar\n"
      "answer Sim\n");
  ScopedUiDriver s(d);
  auto* f = Create<TForm>(nullptr);
  f->SetName("F_Obs");
  f->Caption = "Observações";
  auto* e = new TEdit(f);
  e->SetName("E_Texto");
  e->SetParent(f);
  auto* b = new TButton(f);
  b->SetName("B_Grava");
  b->SetParent(f);
  b->OnClick = [&](TComponent*) {
    if (MessageDlg("Deseja gravar \"" + e->Text() + "\"?", TMsgDlgType::mtConfirmation, mbYesNo) == mrYes)
      f->ModalResult = mrOk;
  };
  EXPECT_EQ(f->ShowModal(), mrOk);
  EXPECT_EQ(d->Transcript(),
            (Strings{"tela F_Obs \"Observações\" aberta (modal)", "> type E_Texto \"linha um\"", "> click B_Grava",
                     "mensagem [Confirmação] Deseja gravar \"linha um\"? -> Sim", "tela F_Obs fechada"}));
  f->Free();
}

TEST(DialogScript, ActionsOnMissingOrDisabledControlsFail) {
  for (std::string line : {"click B_Nada", "click B_Off", "type B_Off x", "answer Sim"}) {
    auto d = ScriptedUiDriver::FromText(line);
    ScopedUiDriver s(d);
    auto* f = Create<TForm>(nullptr);
    f->SetName("F_X");
    auto* b = new TButton(f);
    b->SetName("B_Off");
    b->SetParent(f);
    b->Enabled = false;
    EXPECT_THROW(f->ShowModal(), EUiScriptError) << line;
    EXPECT_FALSE(f->Visible);
    f->Free();
  }
}

}  // namespace
