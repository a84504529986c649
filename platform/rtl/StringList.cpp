#include "platform/rtl/StringList.h"

#include <algorithm>

#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {
bool IsSpaceOrControl(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }
}  // namespace

const std::string& TStringList::operator[](std::size_t i) const {
  if (i >= items_.size()) throw EStringListError("Índice fora dos limites da lista (" + std::to_string(i) + ")");
  return items_[i];
}

int TStringList::Compare(std::string_view a, std::string_view b) const {
  return case_sensitive_ ? CompareStr(a, b) : CompareText(a, b);
}

bool TStringList::Find(std::string_view s, int& index) const {
  // Binary search for the first line not below s.
  auto it = std::lower_bound(items_.begin(), items_.end(), s,
                             [this](const std::string& a, std::string_view b) { return Compare(a, b) < 0; });
  index = static_cast<int>(it - items_.begin());
  return it != items_.end() && Compare(*it, s) == 0;
}

void TStringList::Put(std::size_t i, std::string s) {
  if (sorted_) throw EStringListError("Operação não permitida numa lista ordenada");
  (void)(*this)[i];
  items_[i] = std::move(s);
}

int TStringList::Add(std::string s) { return AddObject(std::move(s), nullptr); }

int TStringList::AddObject(std::string s, void* obj) {
  int index = static_cast<int>(items_.size());
  if (sorted_) {
    if (Find(s, index)) {
      if (Duplicates == TDuplicates::dupIgnore) return index;
      if (Duplicates == TDuplicates::dupError) throw EStringListError("A lista não aceita linhas repetidas");
    }
  }
  items_.insert(items_.begin() + index, std::move(s));
  objects_.insert(objects_.begin() + index, obj);
  return index;
}

void TStringList::Insert(std::size_t i, std::string s) {
  if (sorted_) throw EStringListError("Operação não permitida numa lista ordenada");
  if (i > items_.size()) throw EStringListError("Índice fora dos limites da lista (" + std::to_string(i) + ")");
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(s));
  objects_.insert(objects_.begin() + static_cast<std::ptrdiff_t>(i), nullptr);
}

void TStringList::Delete(std::size_t i) {
  (void)(*this)[i];
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
  objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
}

void TStringList::Clear() {
  items_.clear();
  objects_.clear();
}

void TStringList::Exchange(std::size_t a, std::size_t b) {
  if (sorted_) throw EStringListError("Operação não permitida numa lista ordenada");
  (void)(*this)[a];
  (void)(*this)[b];
  std::swap(items_[a], items_[b]);
  std::swap(objects_[a], objects_[b]);
}

int TStringList::IndexOf(std::string_view s) const {
  if (sorted_) {
    int index;
    return Find(s, index) ? index : -1;
  }
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (Compare(items_[i], s) == 0) return static_cast<int>(i);
  return -1;
}

int TStringList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto p = items_[i].find(NameValueSeparator);
    if (p != std::string::npos && Compare(std::string_view(items_[i]).substr(0, p), name) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

void* TStringList::Objects(std::size_t i) const {
  (void)(*this)[i];
  return objects_[i];
}

void TStringList::SetObject(std::size_t i, void* obj) {
  (void)(*this)[i];
  objects_[i] = obj;
}

void TStringList::AddStrings(const TStringList& other) {
  for (std::size_t i = 0; i < other.Count(); ++i) AddObject(other.items_[i], other.objects_[i]);
}

void TStringList::Assign(const TStringList& other) {
  if (&other == this) return;
  Clear();
  AddStrings(other);
}

void TStringList::Sort() {
  std::vector<std::size_t> order(items_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [this](std::size_t a, std::size_t b) { return Compare(items_[a], items_[b]) < 0; });
  std::vector<std::string> items;
  std::vector<void*> objects;
  for (auto k : order) {
    items.push_back(std::move(items_[k]));
    objects.push_back(objects_[k]);
  }
  items_ = std::move(items);
  objects_ = std::move(objects);
}

void TStringList::SetSorted(bool v) {
  if (v && !sorted_) Sort();
  sorted_ = v;
}

void TStringList::SetCaseSensitive(bool v) {
  case_sensitive_ = v;
  if (sorted_) Sort();
}

std::string TStringList::Text() const {
  std::string out;
  for (const auto& s : items_) {
    out += s;
    out += LineBreak;
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  Clear();
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
    Add(std::string(text.substr(i, j - i)));
    if (j < text.size() && text[j] == '\r') ++j;
    if (j < text.size() && text[j] == '\n') ++j;
    i = j;
  }
}

std::string TStringList::DelimitedText() const {
  if (items_.size() == 1 && items_[0].empty()) return std::string(2, QuoteChar);
  std::string out;
  for (std::size_t k = 0; k < items_.size(); ++k) {
    const std::string& s = items_[k];
    bool quote = std::any_of(s.begin(), s.end(), [this](char c) {
      return c == QuoteChar || c == Delimiter || c == '\0' || (!StrictDelimiter && IsSpaceOrControl(c));
    });
    if (k) out += Delimiter;
    out += quote ? AnsiQuotedStr(s, QuoteChar) : s;
  }
  return out;
}

void TStringList::SetDelimitedText(std::string_view text) {
  Clear();
  std::size_t p = 0, n = text.size();
  auto skipBlanks = [&]() {
    if (!StrictDelimiter)
      while (p < n && IsSpaceOrControl(text[p])) ++p;
  };
  skipBlanks();
  while (p < n) {
    std::string item;
    if (text[p] == QuoteChar) {
      // A quoted item: doubled quotes stand for one; it ends at the lone closing quote.
      ++p;
      while (p < n) {
        if (text[p] == QuoteChar) {
          if (p + 1 < n && text[p + 1] == QuoteChar) {
            item += QuoteChar;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += text[p++];
      }
    } else {
      std::size_t start = p;
      while (p < n && text[p] != Delimiter && (StrictDelimiter || !IsSpaceOrControl(text[p]))) ++p;
      item.assign(text.substr(start, p - start));
    }
    Add(std::move(item));
    skipBlanks();
    if (p < n && text[p] == Delimiter) {
      if (p + 1 == n) Add("");  // a trailing delimiter ends with an empty item
      ++p;
      skipBlanks();
    }
  }
}

std::string TStringList::CommaText() const {
  TStringList tmp;
  tmp.items_ = items_;
  tmp.objects_ = objects_;
  return tmp.DelimitedText();
}

void TStringList::SetCommaText(std::string_view text) {
  TStringList tmp;
  tmp.SetDelimitedText(text);
  Clear();
  for (auto& s : tmp.items_) Add(std::move(s));
}

std::string TStringList::Names(std::size_t i) const {
  const std::string& s = (*this)[i];
  auto p = s.find(NameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::Values(std::string_view name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(static_cast<std::size_t>(i));
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  int i = IndexOfName(name);
  std::string line = std::string(name) + NameValueSeparator + std::string(value);
  if (value.empty()) {
    if (i >= 0) Delete(static_cast<std::size_t>(i));
  } else if (i < 0) {
    Add(std::move(line));
  } else if (sorted_) {
    void* obj = objects_[i];
    Delete(static_cast<std::size_t>(i));
    AddObject(std::move(line), obj);
  } else {
    items_[static_cast<std::size_t>(i)] = std::move(line);
  }
}

std::string TStringList::ValueFromIndex(std::size_t i) const {
  const std::string& s = (*this)[i];
  auto p = s.find(NameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

void TStringList::LoadFromFile(const std::string& path, TEncoding enc) {
  std::string bytes = LoadFileBytes(path);
  if (enc == TEncoding::UTF8) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    // A file saved by an older Windows program is ANSI; read it as such rather than keep bad bytes.
    SetText(AnyToUtf8(bytes));
  } else {
    SetText(DecodeText(bytes, enc));
  }
}

void TStringList::SaveToFile(const std::string& path, TEncoding enc) const {
  SaveFileBytes(path, EncodeText(Text(), enc));
}

}  // namespace rtl
