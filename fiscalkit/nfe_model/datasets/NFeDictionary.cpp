/*
 * Turns an XML dictionary into groups, fields and look-up tables, and keeps the result for each
 * path in a cache shared by the process. Load takes the file's stamp from the thread's innermost
 * check or from the disk, returns the cached dictionary when the stamps agree, and otherwise runs
 * Compile and replaces the entry. Compile first reads the groups, then resolves keys and masters
 * to indexes, then walks the master links. That order matters: masters may be declared later, and
 * pointers into the group list hold only once it has stopped growing.
 */
#include "fiscalkit/nfe_model/NFeDictionary.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"

namespace vizNFeModel {

using namespace vizNFe;

namespace {

char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Case counts here: "S" or "sim" reads as false.
bool Flag(const xml::Node& n, const char* name) { return n.Attribute(name) == "s"; }

// The items of a comma/blank separated list; double quotes group an item (and may make it empty).
std::vector<std::string> EnumItems(const std::string& aValue) {
  std::vector<std::string> r;
  std::string item;
  bool quoted = false, any = false;
  for (char c : aValue) {
    if (c == '"') {
      quoted = !quoted;
      // A quote marks the item as present even when nothing is in it: 1, 2,"",3 gives four items,
      // the third empty, while the blank after the first comma adds none.
      any = true;
    } else if (!quoted && (c == ',' || c == ' ')) {
      if (any || !item.empty()) r.push_back(item);
      item.clear();
      any = false;
    } else {
      item += c;
    }
  }
  // The last item has no separator after it; an unclosed quote also ends here, with the separators
  // it took in.
  if (any || !item.empty()) r.push_back(item);
  return r;
}

// Blank entries are dropped: " a=1,,B=2" gives "A=1" and "B=2". The upper case matters because
// RecIndex compares entries exactly.
std::vector<std::string> RecItems(const std::string& aRec) {
  std::vector<std::string> r;
  for (auto& e : SplitAt(aRec, ',')) {
    std::string t = Upper(TrimText(e));
    if (!t.empty()) r.push_back(std::move(t));
  }
  return r;
}

// What identifies one state of a file on disk.
struct FileStamp {
  long long mtimeSec = 0, mtimeNsec = 0, size = -1;
  bool operator==(const FileStamp&) const = default;
};

bool Stamp(const std::string& aPath, FileStamp& aOut) {
  struct stat st {};
  // stat follows links, so a link to a regular file passes; a directory does not.
  if (::stat(aPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  aOut = {static_cast<long long>(st.st_mtim.tv_sec), static_cast<long long>(st.st_mtim.tv_nsec),
          static_cast<long long>(st.st_size)};
  return true;
}

// The innermost live check of this thread.
thread_local TDictionaryFileCheck* tFileCheck = nullptr;

struct CacheEntry {
  FileStamp stamp;
  std::shared_ptr<const TNFeDictionary> dictionary;
};

std::mutex gCacheMutex;
// Built on first use, so a load made during static initialization finds it ready. Callers hold
// gCacheMutex while they use the map.
std::unordered_map<std::string, CacheEntry>& Cache() {
  static std::unordered_map<std::string, CacheEntry> cache;
  return cache;
}

}  // namespace

namespace {

// Up to eight bytes of a name as one word (fixed-size copies, no call).
std::uint64_t Word(const char* p, std::size_t n) {
  std::uint64_t w = 0;
  if (n >= 8) {
    std::memcpy(&w, p, 8);
  } else if (n >= 4) {
    // Two overlapping loads cover four to seven bytes: for n = 5, bytes 0-3 and bytes 1-4.
    std::uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    w = a | (static_cast<std::uint64_t>(b) << 32);
  } else {
    // The unsigned cast keeps a byte from 0x80 up from spreading its sign over the higher bytes.
    for (std::size_t i = 0; i < n; ++i) w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  }
  return w;
}

}  // namespace

// Eight bytes at a time with the ASCII case bit set: the same hash for any letter case of a name
// (other characters may meet another's hash, which only costs a comparison).
std::size_t NoCaseHash::operator()(std::string_view s) const noexcept {
  // Setting bit 0x20 makes 'A' (0x41) and 'a' (0x61) both 0x61.
  constexpr std::uint64_t kFold = 0x2020202020202020ull, kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = s.size() * kMul;
  const std::size_t n = s.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    h = (h ^ (Word(s.data() + i, 8) | kFold)) * kMul;
    h ^= h >> 29;
  }
  // With 11 bytes the loop took 0-7 and this word takes 3-10; a length that is a multiple of eight
  // has no rest.
  if (i < n) {
    // The last bytes: the eight that end the name (overlapping the word before) or the few there are.
    const std::uint64_t w = n >= 8 ? Word(s.data() + n - 8, 8) : Word(s.data(), n);
    h = (h ^ (w | kFold)) * kMul;
    h ^= h >> 29;
  }
  return static_cast<std::size_t>(h);
}

// Both texts must have the same length, which operator() checks first: b is read at every index of
// a.
bool NoCaseEqual::SameLetters(std::string_view a, std::string_view b) noexcept {
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

// Numbers must be zero or more, since a negative one would read as "not found" in the duplicate
// test.
bool NoCaseIndex::Add(const std::string& aName, int aValue) {
  if (Find(aName) >= 0) return false;
  // Growing first keeps the table at most half full, so each probe loop meets an empty slot and
  // ends. Sixteen slots take eight names; the ninth makes them 32.
  if ((names_.size() + 1) * 2 > slots_.size()) Grow();
  const std::size_t h = NoCaseHash{}(aName), mask = slots_.size() - 1;
  std::size_t i = h & mask;
  while (slots_[i].entry >= 0) i = (i + 1) & mask;
  slots_[i] = {h, static_cast<int>(names_.size())};
  names_.push_back(aName);
  values_.push_back(aValue);
  return true;
}

void NoCaseIndex::Grow() {
  std::vector<Slot> old = std::move(slots_);
  // The size stays a power of two, which "hash & (size - 1)" depends on.
  slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  // Slots move by their stored hash; names_ and values_ stay put, so the entry numbers remain
  // right.
  for (const Slot& o : old) {
    if (o.entry < 0) continue;
    std::size_t i = o.hash & mask;
    while (slots_[i].entry >= 0) i = (i + 1) & mask;
    slots_[i] = o;
  }
}

int NoCaseIndex::Find(std::string_view aName) const {
  // Without slots the mask would wrap round and the probe would read outside the table.
  if (slots_.empty()) return -1;
  const std::size_t h = NoCaseHash{}(aName), mask = slots_.size() - 1;
  for (std::size_t i = h & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.entry < 0) return -1;
    // The hash rules out nearly all other names, but the letters must still be compared: '@' and
    // '`' fold to the same byte.
    if (s.hash == h && NoCaseEqual{}(names_[static_cast<std::size_t>(s.entry)], aName))
      return values_[static_cast<std::size_t>(s.entry)];
  }
}

int TNFeDictionary::GroupIndex(std::string_view aName) const { return groupIndex_.Find(aName); }

std::pair<int, int> TNFeDictionary::FieldIndex(std::string_view aName) const {
  const int i = fieldIndex_.Find(aName);
  return i < 0 ? std::pair{-1, -1} : fields_[static_cast<std::size_t>(i)];
}

std::pair<int, int> TNFeDictionary::RecIndex(const std::string& aEntry) const {
  auto it = recIndex_.find(aEntry);
  return it == recIndex_.end() ? std::pair{-1, -1} : it->second;
}

// The check in force is saved before this one takes its place, so checks must end in reverse order
// and on the thread that made them.
TDictionaryFileCheck::TDictionaryFileCheck(const std::string& aPath) : path_(aPath), outer_(tFileCheck) {
  FileStamp stamp;
  isFile_ = Stamp(path_, stamp);
  mtimeSec_ = stamp.mtimeSec;
  mtimeNsec_ = stamp.mtimeNsec;
  size_ = stamp.size;
  tFileCheck = this;
}

TDictionaryFileCheck::~TDictionaryFileCheck() { tFileCheck = outer_; }

std::shared_ptr<const TNFeDictionary> TNFeDictionary::Load(const std::string& aPath, const std::string& aLogDir,
                                                           TDictionaryFamily aFamily) {
  FileStamp stamp;
  // Just the innermost check is asked: inside a nested check of another path, the file is looked
  // up on disk.
  if (const TDictionaryFileCheck* c = tFileCheck; c && c->isFile_ && c->path_ == aPath) {
    stamp = {c->mtimeSec_, c->mtimeNsec_, c->size_};
  } else if (!Stamp(aPath, stamp)) {
    if (aFamily == TDictionaryFamily::NFCe)
      throw vizNFCe::EvizDataSetFileNotFoundException::CreateFmt("Arquivo:  %s não encontrado.", {aPath}, aLogDir);
    throw EvizDataSetFileNotFoundException::CreateFmt("Arquivo: %s não encontrado.", {aPath}, aLogDir);
  }
  {
    std::lock_guard<std::mutex> lock(gCacheMutex);
    auto it = Cache().find(aPath);
    // The family is not part of the key, as it changes the exceptions raised and not the compiled
    // content.
    if (it != Cache().end() && it->second.stamp == stamp) return it->second.dictionary;
  }
  // Compiled outside the lock; a file that changes while being read has another stamp on the next load.
  std::shared_ptr<const TNFeDictionary> d = Compile(aPath, aLogDir, aFamily);
  std::lock_guard<std::mutex> lock(gCacheMutex);
  // Two threads that miss together both compile, and the later store stays. A replaced dictionary
  // lives on while someone holds it.
  Cache()[aPath] = CacheEntry{stamp, d};
  return d;
}

std::shared_ptr<const TNFeDictionary> TNFeDictionary::Compile(const std::string& aPath, const std::string& aLogDir,
                                                              TDictionaryFamily aFamily) {
  // Does not return: both branches throw, and the code after each call relies on that.
  auto recusar = [&]() {
    if (aFamily == TDictionaryFamily::NFCe)
      throw vizNFCe::EvizDataSetLoadTemplateException::CreateFmt("Erro no arquivo %s .", {aPath}, aLogDir);
    throw EvizDataSetLoadTemplateException::CreateFmt("Erro no arquivo %s .", {aPath}, aLogDir);
  };
  xml::Document doc;
  try {
    doc = xml::Document::LoadFile(aPath);
  } catch (const std::exception&) {
    recusar();
  }
  auto d = std::make_shared<TNFeDictionary>();
  // A field without "nome" or "tamanho" takes the value of the field before it, as the file was always read.
  std::string nome;
  int tamanho = 0;
  for (const xml::Node& g : doc.Root().Children()) {
    if (!g.IsElement()) continue;
    // The reference serves this round alone, because the next emplace_back may move the groups.
    TNFeGroupDef& gd = d->groups_.emplace_back();
    const int gi = static_cast<int>(d->groups_.size()) - 1;
    gd.Name = g.Name();
    // The first child element holds the fields and the second the master link; further ones are
    // ignored.
    std::vector<xml::Node> parts;
    for (const xml::Node& c : g.Children())
      if (c.IsElement()) parts.push_back(c);
    if (!parts.empty()) {
      for (const xml::Node& fe : parts[0].Children()) {
        if (!fe.IsElement()) continue;
        if (fe.HasAttribute("nome")) nome = fe.Attribute("nome");
        // A field that no "nome" names (the first of the file without one, or an empty one) would be
        // written as an attribute or element without a name: the file is refused.
        if (nome.empty()) recusar();
        if (fe.HasAttribute("tamanho")) tamanho = std::atoi(fe.Attribute("tamanho").c_str());
        const int same = gd.FieldIndex.Find(nome);
        // An exact repeat is skipped, though its "tamanho" still carries over to the next field. A
        // name in another letter case becomes a field of its own, while look-ups go on finding the
        // first.
        if (same >= 0 && gd.Fields[static_cast<std::size_t>(same)].FieldName == nome) continue;
        TNFeFieldDef f;
        f.FieldName = nome;
        const auto p = nome.find('_');
        f.Tag = p == std::string::npos ? nome : nome.substr(0, p);
        f.PermiteEscapar = Flag(fe, "escape");
        // With "tamanho" 60 an escaping field gets Size 80, yet LengthLimit still gives 60; with 0
        // the limit becomes the 20 extra.
        f.Size = f.PermiteEscapar ? tamanho + 20 : tamanho;
        f.TamanhoMapeadoDataSet = tamanho;
        f.Required = Flag(fe, "requerido");
        f.GeraTagVazia = Flag(fe, "tagvazia");
        f.Visible = Flag(fe, "visible");
        f.TpNode = fe.Attribute("tpnode");
        f.IsElement = f.TpNode == "elemento";
        if (fe.HasAttribute("enum")) f.Enum = EnumItems(fe.Attribute("enum"));
        f.Dica = fe.Attribute("dica");
        f.DisplayLabel = fe.HasAttribute("display") ? fe.Attribute("display") : nome;
        f.Rec = fe.Attribute("rec");
        f.RecEntries = RecItems(f.Rec);
        const int fi = static_cast<int>(gd.Fields.size());
        gd.FieldIndex.Add(nome, fi);
        // fields_ grows only when the name is new to the whole dictionary, which keeps its
        // positions equal to the numbers in fieldIndex_.
        if (d->fieldIndex_.Add(nome, static_cast<int>(d->fields_.size()))) d->fields_.emplace_back(gi, fi);
        // emplace leaves an earlier field's entry in place. This has to come before f is moved
        // away.
        for (const auto& e : f.RecEntries) d->recIndex_.emplace(e, std::pair{gi, fi});
        gd.Fields.push_back(std::move(f));
      }
    }
    d->groupIndex_.Add(gd.Name, gi);
    // Reading stops at the first group without a link part, but the groups so far, this one
    // included, are still resolved below.
    if (parts.size() < 2) {
      d->incomplete_ = true;
      break;
    }
    gd.XMLMasterSource = parts[1].Attribute("mastersource");
    gd.XMLMasterField = parts[1].Attribute("masterfield");
    gd.XMLKeyField = parts[1].Attribute("keyfield");
  }
  std::unordered_map<std::string, int> firstOfName;
  for (TNFeGroupDef& gd : d->groups_) {
    // Names are compared exactly here, unlike in groupIndex_: groups A, B, A get counters 0, 1, 0.
    gd.CounterGroup = firstOfName.emplace(gd.Name, static_cast<int>(&gd - d->groups_.data())).first->second;
    gd.HandleField = gd.FieldIndex.Find("handle");
    for (std::size_t i = 0; i < gd.Fields.size(); ++i)
      if (gd.Fields[i].Required || !gd.Fields[i].Enum.empty()) gd.CheckedFields.push_back(static_cast<int>(i));
    gd.KeyField = gd.FieldIndex.Find(gd.XMLKeyField);
    // -1 stands both for a group without a master and for an unknown master; the link walk below
    // tells them apart by XMLMasterSource.
    gd.MasterGroup = gd.XMLMasterSource.empty() ? -1 : d->groupIndex_.Find(gd.XMLMasterSource);
    if (gd.MasterGroup >= 0) {
      gd.MasterDef = &d->groups_[static_cast<std::size_t>(gd.MasterGroup)];
      gd.MasterField = gd.MasterDef->FieldIndex.Find(gd.XMLMasterField);
    }
  }
  d->linksSound_ = true;
  for (const TNFeGroupDef& gd : d->groups_) {
    const TNFeGroupDef* m = &gd;
    // A to B to A fails on returning to the start. X to A to B to A never returns to X, so the
    // step count ends it. An unknown master gives a null m, and testing linksSound_ first keeps it
    // from being followed.
    for (std::size_t passos = 0; d->linksSound_ && !m->XMLMasterSource.empty(); ++passos) {
      m = m->MasterDef;
      d->linksSound_ = m && m != &gd && passos <= d->groups_.size();
    }
  }
  return d;
}

}  // namespace vizNFeModel
