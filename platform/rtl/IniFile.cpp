#include "platform/rtl/IniFile.h"

#include <algorithm>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FileStamp.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

struct TMemIniFile::Section {
  struct Line {
    bool raw = false;  // a comment kept as written
    std::string key;   // or the text of the raw line
    std::string value;
  };
  std::string name;
  std::vector<Line> lines;

  const Line* Find(const std::string& key) const {
    for (const auto& l : lines)
      if (!l.raw && SameText(l.key, key)) return &l;
    return nullptr;
  }
};

namespace {

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

void CheckWritable(const std::string& section, const std::string& key, const std::string& value) {
  std::string k = Trim(key);
  if (Trim(section).empty() || HasLineBreak(section) || section.find(']') != std::string::npos)
    throw EIniFileException("Nome de seção inválido para o arquivo ini: \"" + section + "\"");
  if (k.empty() || HasLineBreak(key) || key.find('=') != std::string::npos || k[0] == ';' || k[0] == '[')
    throw EIniFileException("Nome de chave inválido para o arquivo ini: \"" + key + "\"");
  if (HasLineBreak(value))
    throw EIniFileException("O valor da chave \"" + key +
                            "\" tem quebra de linha e não pode ser gravado no arquivo ini");
}

}  // namespace

// The contents of an ini file as read, kept for the next reader of the unchanged file.
struct TMemIniFile::Parsed {
  std::vector<Section> sections;
  std::vector<std::string> preamble;
};

TMemIniFile::TMemIniFile(std::string fileName, TEncoding enc) : file_name_(std::move(fileName)), encoding_(enc) {
  if (file_name_.empty() || !FileExists(file_name_)) return;
  // Configuration files are read over and over (each print reads its mapping file several
  // times): the same bytes are parsed once.
  static FileValues<Parsed> kept;
  const std::string bytes = LoadFileBytes(file_name_);
  const std::string key = file_name_ + '\n' + std::to_string(static_cast<int>(enc));
  const auto parsed = kept.Get(key, bytes, [this, enc, &bytes] {
    if (enc == TEncoding::UTF8) {
      const bool bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
      SetText(AnyToUtf8(bom ? bytes.substr(3) : bytes));
    } else {
      SetText(DecodeText(bytes, enc));
    }
    Parsed p;
    for (const auto& section : sections_) p.sections.push_back(*section);
    p.preamble = preamble_;
    return p;
  });
  sections_.clear();
  for (const Section& section : parsed->sections) sections_.push_back(std::make_unique<Section>(section));
  preamble_ = parsed->preamble;
}

TMemIniFile::~TMemIniFile() = default;

TMemIniFile::Section* TMemIniFile::FindSection(const std::string& name) {
  for (auto& s : sections_)
    if (SameText(s->name, name)) return s.get();
  return nullptr;
}

const TMemIniFile::Section* TMemIniFile::FindSection(const std::string& name) const {
  for (const auto& s : sections_)
    if (SameText(s->name, name)) return s.get();
  return nullptr;
}

const TFormatSettings& TMemIniFile::Settings() const { return settings_ ? *settings_ : FormatSettings(); }

void TMemIniFile::SetFormatSettings(const TFormatSettings& fs) { settings_ = std::make_unique<TFormatSettings>(fs); }

void TMemIniFile::SetText(const std::string& text) {
  sections_.clear();
  preamble_.clear();
  TStringList lines;
  lines.SetText(text);
  Section* current = nullptr;
  for (const auto& line : lines.Lines()) {
    std::string t = Trim(line);
    if (t.empty()) continue;
    if (t.front() == '[' && t.back() == ']') {
      std::string name = Trim(t.substr(1, t.size() - 2));
      current = FindSection(name);  // a repeated section adds to the first one
      if (!current) {
        sections_.push_back(std::make_unique<Section>());
        current = sections_.back().get();
        current->name = name;
      }
      continue;
    }
    if (!current) {
      preamble_.push_back(t);
      continue;
    }
    auto eq = t.find('=');
    if (t[0] == ';' || t[0] == '#' || eq == std::string::npos) {
      current->lines.push_back({true, t, {}});
    } else {
      current->lines.push_back({false, Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))});
    }
  }
}

std::string TMemIniFile::ToText() const {
  std::string out;
  for (const auto& p : preamble_) out += p + "\r\n";
  for (const auto& s : sections_) {
    out += "[" + s->name + "]\r\n";
    for (const auto& l : s->lines) out += l.raw ? l.key + "\r\n" : l.key + "=" + l.value + "\r\n";
    out += "\r\n";
  }
  return out;
}

void TMemIniFile::UpdateFile() const {
  if (file_name_.empty()) return;
  try {
    SaveFileBytes(file_name_, EncodeText(ToText(), encoding_));
  } catch (const Exception& e) {
    throw EIniFileException("Não foi possível gravar o arquivo de configuração \"" + file_name_ + "\": " + e.what());
  }
}

std::string TMemIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  const Section* s = FindSection(section);
  const Section::Line* l = s ? s->Find(key) : nullptr;
  if (!l) return def;
  const std::string& v = l->value;
  if (strip_quotes_ && v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

int TMemIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  return StrToIntDef(Trim(ReadString(section, key, "")), def);
}

bool TMemIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  std::string v = Trim(ReadString(section, key, ""));
  if (SameText(v, "true")) return true;
  if (SameText(v, "false")) return false;
  int n;
  return TryStrToInt(v, n) ? n != 0 : def;
}

double TMemIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
  return StrToFloatDef(ReadString(section, key, ""), def, Settings());
}

TDateTime TMemIniFile::ReadDate(const std::string& section, const std::string& key, TDateTime def) const {
  TDateTime d;
  return TryStrToDate(ReadString(section, key, ""), d, Settings()) ? d : def;
}

TDateTime TMemIniFile::ReadDateTime(const std::string& section, const std::string& key, TDateTime def) const {
  TDateTime d;
  return TryStrToDateTime(ReadString(section, key, ""), d, Settings()) ? d : def;
}

TDateTime TMemIniFile::ReadTime(const std::string& section, const std::string& key, TDateTime def) const {
  TDateTime d;
  return TryStrToTime(ReadString(section, key, ""), d, Settings()) ? d : def;
}

void TMemIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  CheckWritable(section, key, value);
  Section* s = FindSection(section);
  if (!s) {
    sections_.push_back(std::make_unique<Section>());
    s = sections_.back().get();
    s->name = Trim(section);
  }
  std::string k = Trim(key);
  for (auto& l : s->lines) {
    if (!l.raw && SameText(l.key, k)) {
      l.value = value;
      return;
    }
  }
  s->lines.push_back({false, k, value});
}

void TMemIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}
void TMemIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}
void TMemIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FloatToStr(value, Settings()));
}
void TMemIniFile::WriteDate(const std::string& section, const std::string& key, TDateTime value) {
  WriteString(section, key, DateToStr(value, Settings()));
}
void TMemIniFile::WriteDateTime(const std::string& section, const std::string& key, TDateTime value) {
  WriteString(section, key, DateTimeToStr(value, Settings()));
}
void TMemIniFile::WriteTime(const std::string& section, const std::string& key, TDateTime value) {
  WriteString(section, key, TimeToStr(value, Settings()));
}

void TMemIniFile::ReadSections(TStringList& out) const {
  out.Clear();
  for (const auto& s : sections_) out.Add(s->name);
}

void TMemIniFile::ReadSection(const std::string& section, TStringList& out) const {
  out.Clear();
  if (const Section* s = FindSection(section))
    for (const auto& l : s->lines)
      if (!l.raw) out.Add(l.key);
}

void TMemIniFile::ReadSectionValues(const std::string& section, TStringList& out) const {
  out.Clear();
  if (const Section* s = FindSection(section))
    for (const auto& l : s->lines)
      if (!l.raw) out.Add(l.key + "=" + l.value);
}

bool TMemIniFile::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }

bool TMemIniFile::ValueExists(const std::string& section, const std::string& key) const {
  const Section* s = FindSection(section);
  return s && s->Find(key);
}

void TMemIniFile::DeleteKey(const std::string& section, const std::string& key) {
  if (Section* s = FindSection(section))
    std::erase_if(s->lines, [&](const Section::Line& l) { return !l.raw && SameText(l.key, Trim(key)); });
}

void TMemIniFile::EraseSection(const std::string& section) {
  std::erase_if(sections_, [&](const std::unique_ptr<Section>& s) { return SameText(s->name, section); });
}

TIniFile::TIniFile(std::string fileName, TEncoding enc) : TMemIniFile(std::move(fileName), enc) {
  strip_quotes_ = true;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  TMemIniFile::WriteString(section, key, value);
  UpdateFile();
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  TMemIniFile::DeleteKey(section, key);
  UpdateFile();
}

void TIniFile::EraseSection(const std::string& section) {
  TMemIniFile::EraseSection(section);
  UpdateFile();
}

}  // namespace rtl
