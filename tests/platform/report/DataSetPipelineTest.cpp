// A master-detail pair of datasets printed through a sub-report.
#include <gtest/gtest.h>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/report/DataSetPipeline.h"
#include "platform/report/Report.h"

using namespace data;

// The link is set up before any record exists, and the expected texts depend on it twice: when
// items are added and when the sub-report reads them.
TEST(DataSetPipeline, SubReportWalksTheLinkedDetailOfEachMaster) {
  TClientDataSet nota{"Nota"}, item{"Item"};
  TDataSource dsNota{&nota};
  nota.FieldDefs().Add("ID", ftInteger);
  item.FieldDefs().Add("NOTA_ID", ftInteger);
  item.FieldDefs().Add("PRODUTO", ftString, 30);
  nota.CreateDataSet();
  item.CreateDataSet();
  // NOTA_ID in the items is paired with ID in the current note, through dsNota.
  item.SetIndexFieldNames("NOTA_ID");
  item.SetMasterFields("ID");
  item.SetMasterSource(&dsNota);
  for (int id : {1, 2, 3}) {
    nota.Append();
    nota.FieldByName("ID")->SetAsInteger(id);
    nota.Post();
    // Note 1 gets no items, note 2 gets P20, and note 3 gets P30 and P31. NOTA_ID is not set here,
    // so the link has to supply it.
    for (int k = 0; k < id - 1; ++k) {
      item.Append();
      item.FieldByName("PRODUTO")->SetAsString("P" + std::to_string(id) + std::to_string(k));
      item.Post();
    }
  }

  report::DataSetPipeline pipe(nota);
  pipe.AddDetail("Itens", item);
  report::Report rep(report::ReportDefinition::Parse(R"({"bands": [
      {"kind": "detail", "height": 5, "elements": [{"type": "text", "field": "id", "width": 20, "height": 5}]},
      {"kind": "subReport", "pipeline": "itens", "bands": [
        {"kind": "detail", "height": 5, "elements": [{"type": "text", "field": "PRODUTO", "width": 20, "height": 5}]}]}]})"));
  rep.SetPipeline(&pipe);
  rep.Prepare();
  std::vector<std::string> texts;
  for (const auto& it : rep.Pages()[0].items) texts.push_back(it.text);
  // Note 1 prints just its own line, with nothing from an empty detail.
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "2", "P20", "3", "P30", "P31"}));
  EXPECT_EQ(pipe.OpenDetail("Outro"), nullptr);
}
