/*
 * Exercises a string list through its several text forms: lines, delimited text, CommaText and
 * name=value pairs, then sorting, index checks and files. The readers replace the contents, and
 * delimited reading depends on Delimiter and StrictDelimiter being set beforehand. Lookups ignore
 * case until SetCaseSensitive(true), and this also decides what counts as a duplicate in a sorted
 * list.
 */
#include "platform/rtl/StringList.h"

#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

using namespace rtl;

namespace {

std::vector<std::string> Items(const TStringList& l) { return l.Lines(); }

// CRLF, a lone LF and a lone CR each end a line. The end after the last line adds no empty item,
// but leading empty lines are kept. Text() ends every line with CRLF, the last one included.
TEST(TStringList, TextUsesCrLfAndReadsAnyLineEnd) {
  TStringList l;
  l.SetText("a\r\nb\nc\rd\r\n");
  EXPECT_EQ(Items(l), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n");
  l.SetText("\r\n\r\nx");
  EXPECT_EQ(Items(l), (std::vector<std::string>{"", "", "x"}));
  l.SetText("");
  EXPECT_EQ(l.Count(), 0u);
  EXPECT_EQ(l.Text(), "");
}

// With strict false, blanks also separate items and are dropped around them; with strict true they
// belong to the item.
struct DelimCase {
  const char* text;
  char delimiter;
  bool strict;
  std::vector<std::string> items;
};

// A delimiter at the end still opens an item, so "a," yields two, while empty text yields none.
// Inside quotes the delimiter is plain text and a doubled quote stands for one. A quote left open
// runs to the end without an error.
TEST(TStringList, DelimitedTextReading) {
  const DelimCase cases[] = {
      {"a,b,c", ',', false, {"a", "b", "c"}},
      {"a b,c", ',', false, {"a", "b", "c"}},  // blanks split too unless strict
      {"a b,c", ',', true, {"a b", "c"}},
      {"\"a b\",\"c,d\"", ',', false, {"a b", "c,d"}},
      {"\"say \"\"hi\"\"\",x", ',', false, {"say \"hi\"", "x"}},
      {"  a ,  b  ", ',', false, {"a", "b"}},
      {"a,,b", ',', false, {"a", "", "b"}},
      {"a,", ',', false, {"a", ""}},
      {",", ',', false, {"", ""}},
      {"", ',', false, {}},
      {"x;y z;\"w;v\"", ';', true, {"x", "y z", "w;v"}},
      {" lead;trail ", ';', true, {" lead", "trail "}},
      {"\"unterminated", ',', false, {"unterminated"}},
  };
  for (const auto& c : cases) {
    TStringList l;
    l.Delimiter = c.delimiter;
    l.StrictDelimiter = c.strict;
    l.SetDelimitedText(c.text);
    EXPECT_EQ(Items(l), c.items) << c.text;
  }
}

// An item is quoted when it holds a blank, the delimiter or a quote, so that reading the text back
// gives the same items.
TEST(TStringList, CommaAndDelimitedTextWriting) {
  TStringList l;
  for (const char* s : {"plain", "with space", "a,b", "say \"hi\"", "", "ação"}) l.Add(s);
  EXPECT_EQ(l.CommaText(), "plain,\"with space\",\"a,b\",\"say \"\"hi\"\"\",,ação");
  TStringList back;
  back.SetCommaText(l.CommaText());
  EXPECT_EQ(Items(back), Items(l));

  l.Delimiter = ';';
  l.StrictDelimiter = true;
  // In strict mode blanks need no quotes, and a comma is ordinary text once the delimiter is a
  // semicolon; a quote inside an item still forces them.
  EXPECT_EQ(l.DelimitedText(), "plain;with space;a,b;\"say \"\"hi\"\"\";;ação");
  EXPECT_EQ(l.CommaText(), "plain,\"with space\",\"a,b\",\"say \"\"hi\"\"\",,ação");  // settings untouched

  TStringList one;
  one.Add("");
  // A single empty item has to be written as a pair of quotes, because empty text reads back as a
  // list with no items.
  EXPECT_EQ(one.CommaText(), "\"\"");
}

TEST(TStringList, NamesAndValues) {
  TStringList l;
  l.SetText("Host=127.0.0.1\nPorta=8080\nsem igual\nChave=a=b\n");
  EXPECT_EQ(l.Values("host"), "127.0.0.1");  // names are case-insensitive by default
  // Only the first equals sign splits the line; later ones belong to the value.
  EXPECT_EQ(l.Values("Chave"), "a=b");
  EXPECT_EQ(l.Values("sem igual"), "");
  EXPECT_EQ(l.Names(1), "Porta");
  EXPECT_EQ(l.Names(2), "");
  EXPECT_EQ(l.ValueFromIndex(3), "a=b");
  l.SetValue("Porta", "9090");
  l.SetValue("Novo", "1");
  l.SetValue("Host", "");
  EXPECT_EQ(l.Text(), "Porta=9090\r\nsem igual\r\nChave=a=b\r\nNovo=1\r\n");
  EXPECT_EQ(l.IndexOfName("NOVO"), 3);
  EXPECT_EQ(l.IndexOf("SEM IGUAL"), 1);
  l.SetCaseSensitive(true);
  EXPECT_EQ(l.IndexOf("SEM IGUAL"), -1);
}

// Lines arrive as c, B, a, b. Under dupIgnore the late b equals B when case is ignored and is
// dropped, so the first spelling stays; under dupAccept it is placed before B.
TEST(TStringList, SortedWithDuplicates) {
  const std::tuple<TDuplicates, std::vector<std::string>> cases[] = {
      {TDuplicates::dupIgnore, {"a", "B", "c"}},
      {TDuplicates::dupAccept, {"a", "b", "B", "c"}},  // an equal line goes in front of its twin
  };
  for (const auto& [dup, expected] : cases) {
    TStringList l;
    l.SetSorted(true);
    l.Duplicates = dup;
    for (const char* s : {"c", "B", "a", "b"}) l.Add(s);
    EXPECT_EQ(Items(l), expected);
    // "C" finds the last line, c, so the index is 2 or 3 depending on whether the duplicate was
    // kept.
    EXPECT_EQ(l.IndexOf("C"), static_cast<int>(expected.size()) - 1);
  }
  TStringList strict;
  strict.SetSorted(true);
  strict.Duplicates = TDuplicates::dupError;
  strict.Add("x");
  EXPECT_THROW(strict.Add("X"), EStringListError);
  EXPECT_EQ(strict.Count(), 1u);
  // A sorted list chooses the position itself, so inserting at a given index is refused.
  EXPECT_THROW(strict.Insert(0, "a"), EStringListError);

  TStringList later;
  int obj = 0;
  later.AddObject("z", &obj);
  later.Add("m");
  // Turning sorting on reorders the lines already present, not just later additions.
  later.SetSorted(true);
  EXPECT_EQ(Items(later), (std::vector<std::string>{"m", "z"}));
  EXPECT_EQ(later.Objects(1), &obj);  // objects travel with their lines
}

TEST(TStringList, IndexErrorsAndEdits) {
  TStringList l;
  l.Add("a");
  l.Insert(0, "b");
  // An index equal to the count appends. One further is an error, as Insert(3) on two lines shows
  // below, while reading already fails at the count itself.
  l.Insert(2, "c");
  EXPECT_EQ(Items(l), (std::vector<std::string>{"b", "a", "c"}));
  l.Delete(1);
  l.Exchange(0, 1);
  EXPECT_EQ(Items(l), (std::vector<std::string>{"c", "b"}));
  EXPECT_THROW(l[2], EStringListError);
  EXPECT_THROW(l.Delete(5), EStringListError);
  EXPECT_THROW(l.Insert(3, "x"), EStringListError);
}

TEST(TStringList, FilesInEachEncoding) {
  TempDir dir;
  TStringList l;
  l.Add("Razão social: Frigorífico São João");
  l.Add("Preço: € 1,00");
  // The order matters: Windows-1252 comes last, and the checks after the loop read the file it
  // leaves behind.
  for (auto enc : {TEncoding::UTF8, TEncoding::Windows1252}) {
    l.SaveToFile(dir.File("a.txt"), enc);
    TStringList back;
    back.LoadFromFile(dir.File("a.txt"), enc);
    EXPECT_EQ(Items(back), Items(l));
  }
  // Five bytes cover "Razão" because ã is one byte here; in UTF-8 the word would take six.
  EXPECT_EQ(LoadFileBytes(dir.File("a.txt")).substr(0, 5), "Raz\xE3o");
  // A Windows-1252 file read as UTF-8 keeps its accents instead of turning into garbage.
  TStringList ansi;
  ansi.LoadFromFile(dir.File("a.txt"));
  EXPECT_EQ(ansi[0], l[0]);
  // Text that Latin-1 cannot hold is refused and the old file stays as it was.
  EXPECT_THROW(l.SaveToFile(dir.File("a.txt"), TEncoding::Latin1), EEncodingError);
  // The bytes are read again after the refused save: the euro sign sits in the second line, so a
  // save that wrote as it converted would already have damaged the file.
  EXPECT_EQ(LoadFileBytes(dir.File("a.txt")).substr(0, 5), "Raz\xE3o");
  EXPECT_THROW(l.LoadFromFile(dir.File("missing.txt")), EFOpenError);
}

}  // namespace
