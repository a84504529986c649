/*
 * Drives the two ini classes against real files in a TempDir and checks the values read back as
 * well as the exact bytes on disk. TIniFile saves each change at once, so a second object on the
 * same path sees it, while TMemIniFile holds changes in memory until UpdateFile. Sections and keys
 * match in any case in both classes. Most checks therefore write through one object and read
 * through a fresh one, which shows what really reached the file.
 */
#include "platform/rtl/IniFile.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "TempDir.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

using namespace rtl;

namespace {

// Hands the lines over as a vector, so that a failed comparison prints the whole list.
std::vector<std::string> Items(const TStringList& l) { return l.Lines(); }

TEST(TIniFile, WritesAtOnceInWindowsFormAndRereads) {
  TempDir dir;
  std::string path = dir.File("korda.ini");
  {
    TIniFile ini(path);
    ini.WriteString("Servidor", "Host", "127.0.0.1");
    ini.WriteInteger("Servidor", "Porta", 8080);
    ini.WriteBool("Opcoes", "Ativo", true);
    ini.WriteFloat("Opcoes", "Aliquota", 17.5);
    ini.WriteDate("Opcoes", "Inicio", EncodeDate(2026, 12, 17));
    // Replaces the value in place: the file keeps the first spelling, Servidor and Host, and the
    // key stays ahead of Porta.
    ini.WriteString("servidor", "HOST", "localhost");  // same section and key, any case
  }
  // Fixes the layout byte for byte: CRLF line ends, a blank line after each section, booleans as
  // 1, floats with a comma and dates as day/month/year.
  EXPECT_EQ(LoadFileBytes(path),
            "[Servidor]\r\nHost=localhost\r\nPorta=8080\r\n\r\n"
            "[Opcoes]\r\nAtivo=1\r\nAliquota=17,5\r\nInicio=17/12/2026\r\n\r\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("SERVIDOR", "host", "x"), "localhost");
  EXPECT_EQ(ini.ReadInteger("Servidor", "Porta", 0), 8080);
  EXPECT_TRUE(ini.ReadBool("Opcoes", "Ativo", false));
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Opcoes", "Aliquota", 0), 17.5);
  EXPECT_DOUBLE_EQ(ini.ReadDate("Opcoes", "Inicio", 0), EncodeDate(2026, 12, 17));
  TStringList names;
  ini.ReadSections(names);
  EXPECT_EQ(Items(names), (std::vector<std::string>{"Servidor", "Opcoes"}));
  // The same list is reused for three calls, so each call must replace its contents rather than
  // add to them.
  ini.ReadSection("servidor", names);
  EXPECT_EQ(Items(names), (std::vector<std::string>{"Host", "Porta"}));
  ini.ReadSectionValues("Servidor", names);
  EXPECT_EQ(Items(names), (std::vector<std::string>{"Host=localhost", "Porta=8080"}));
}

TEST(TIniFile, ReadsHandWrittenFilesWithDefaults) {
  TempDir dir;
  std::string path = dir.File("hand.ini");
  // Mixes what people type by hand: bare LF line ends, blanks around names and values, a quoted
  // path and a section that appears twice in different case.
  SaveFileBytes(path,
                "; configuração\n[Geral]\n  Nome = Frigorífico  \nCaminho=\"C:\\Korda\\\"\n"
                "Flag1=True\nFlag2=0\nFlag3=talvez\nNum=abc\nHex=0x1F\nValor=1.234\nVazio=\n"
                "[geral]\nExtra=1\n");
  TIniFile ini(path);
  // A key that is present but has no value returns the empty text, not the default; only a missing
  // key falls back. Extra comes from the second [geral] block, so both blocks read as one section.
  const std::tuple<const char*, const char*, const char*> strings[] = {{"Nome", "-", "Frigorífico"},
                                                                       {"Caminho", "-", "C:\\Korda\\"},
                                                                       {"Vazio", "-", ""},
                                                                       {"Falta", "-", "-"},
                                                                       {"Extra", "-", "1"}};
  for (auto [key, def, expected] : strings) EXPECT_EQ(ini.ReadString("GERAL", key, def), expected) << key;
  EXPECT_TRUE(ini.ReadBool("Geral", "Flag1", false));
  // The default is the opposite of the expected result here, so a reader that merely fell back
  // would be caught.
  EXPECT_FALSE(ini.ReadBool("Geral", "Flag2", true));
  // "talvez" is no boolean, so the default comes back; Num=abc gives its default in the same way.
  EXPECT_TRUE(ini.ReadBool("Geral", "Flag3", true));
  EXPECT_EQ(ini.ReadInteger("Geral", "Num", -1), -1);
  EXPECT_EQ(ini.ReadInteger("Geral", "Hex", -1), 31);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Geral", "Valor", -1), -1);  // "1.234" is no number with a decimal comma
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Sem", "Valor", 2.5), 2.5);
  EXPECT_TRUE(ini.ValueExists("geral", "VAZIO"));
  EXPECT_FALSE(ini.ValueExists("geral", "Falta"));
  EXPECT_FALSE(ini.SectionExists("Outra"));

  ini.DeleteKey("Geral", "nome");
  ini.WriteString("Nova", "K", "v");
  ini.EraseSection("NOVA");
  // A new object reads the file afresh, proving that the deletions were saved and not merely made
  // in memory.
  TIniFile again(path);
  EXPECT_EQ(again.ReadString("Geral", "Nome", "apagado"), "apagado");
  EXPECT_FALSE(again.SectionExists("Nova"));
  // The count is in bytes: ç and ã take two each in UTF-8, which brings the comment line with its
  // CRLF to 18. The source line ended in a bare LF, so the rewrite also normalised it.
  EXPECT_EQ(LoadFileBytes(path).substr(0, 18), "; configuração\r\n");  // comments survive rewrites
}

TEST(TMemIniFile, WritesOnlyOnUpdateAndRefusesBrokenLines) {
  TempDir dir;
  std::string path = dir.File("mem.ini");
  TMemIniFile ini(path);
  ini.WriteString("A", "k", "1");
  EXPECT_FALSE(FileExists(path));
  ini.UpdateFile();
  EXPECT_EQ(TMemIniFile(path).ReadString("a", "K", ""), "1");

  // Written as it stands, this value would open a section [B] of its own on the next read. In the
  // same way a key "k=1" would come back as key k with value "1=x", so such names and values are
  // refused on write.
  EXPECT_THROW(ini.WriteString("A", "k", "linha1\r\n[B]\r\nx=y"), EIniFileException);
  EXPECT_THROW(ini.WriteString("A", "k=1", "x"), EIniFileException);
  EXPECT_THROW(ini.WriteString("A]", "k", "x"), EIniFileException);
  EXPECT_THROW(ini.WriteString("A", "", "x"), EIniFileException);
  // The refused writes left the earlier value alone.
  EXPECT_EQ(ini.ReadString("A", "k", ""), "1");

  // In a memory ini the quotes are part of the value, as written.
  ini.WriteString("A", "q", "\"x\"");
  EXPECT_EQ(ini.ReadString("A", "q", ""), "\"x\"");

  TMemIniFile latin(dir.File("latin.ini"), TEncoding::Latin1);
  latin.WriteString("Seção", "Razão", "São João");
  latin.UpdateFile();
  // Text is UTF-8 in memory and converted on saving, so each accented letter is a single byte in
  // the file.
  EXPECT_EQ(LoadFileBytes(dir.File("latin.ini")), "[Se\xE7\xE3o]\r\nRaz\xE3o=S\xE3o Jo\xE3o\r\n\r\n");
  EXPECT_EQ(TMemIniFile(dir.File("latin.ini"), TEncoding::Latin1).ReadString("SEÇÃO", "razão", ""), "São João");
  // The euro sign is accepted in memory and fails only in UpdateFile, because Latin-1 has no code
  // for it.
  latin.WriteString("Seção", "Moeda", "€");
  EXPECT_THROW(latin.UpdateFile(), EIniFileException);

  TMemIniFile noFile("");
  noFile.WriteString("S", "k", "v");
  EXPECT_NO_THROW(noFile.UpdateFile());
  EXPECT_EQ(noFile.ReadString("s", "k", ""), "v");
}

// Every reader sees the file as it is, however quickly and however it was rewritten (in place,
// same size, within the same clock tick), and a reader's own changes stay its own.
TEST(TMemIniFile, EachReaderSeesTheFileAsItIsNow) {
  TempDir dir;
  const std::string path = dir.File("cfg.ini");
  auto escrever = [&](const char* texto) {
    // Mode r+b overwrites from the start without truncating, and wb creates the file on the first
    // pass. A shorter text would leave the tail of the old one behind, so the versions must never
    // shrink; the last is three bytes longer.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) f = std::fopen(path.c_str(), "wb");
    // ASSERT_NE leaves only this lambda, not the test, and needs it to return void.
    ASSERT_NE(f, nullptr);
    std::fputs(texto, f);
    std::fclose(f);
  };
  // The same size three times, then a byte-order mark in front.
  const char* versoes[] = {"[DACTE]\r\nXsdFile=a.xsd\r\n", "[DACTE]\r\nXsdFile=b.xsd\r\n",
                           "[DACTE]\r\nXsdFile=c.xsd\r\n", "\xEF\xBB\xBF[DACTE]\r\nXsdFile=d.xsd\r\n"};
  const char* esperados[] = {"a.xsd", "b.xsd", "c.xsd", "d.xsd"};
  for (int i = 0; i < 4; ++i) {
    escrever(versoes[i]);
    TMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("DACTE", "XsdFile", ""), esperados[i]) << i;
    EXPECT_EQ(TMemIniFile(path).ReadString("DACTE", "XsdFile", ""), esperados[i]) << i;
    // Changes memory only, as UpdateFile is not called. The next reader must still get the value
    // on disk, which would fail if readers shared one parsed copy.
    ini.WriteString("DACTE", "XsdFile", "x.xsd");
    EXPECT_EQ(TMemIniFile(path).ReadString("DACTE", "XsdFile", ""), esperados[i]) << i;
  }
}

}  // namespace
