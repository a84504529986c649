#pragma once
// The NF-e dictionary (NFeDataSets.xml) compiled once: the groups, their fields with every
// attribute, the master links and the name and pipe-record look-ups, resolved at load so a
// document never parses the file nor copies a name to find a group or a field.
//
// Thread safety: a compiled dictionary is immutable and shared (shared_ptr to const) by every
// document set of the process; any number of threads may read it. Load() guards the process-wide
// cache with a mutex. The cache is keyed by the file name, its modification time and its size, so
// a changed file is compiled again on the next load; a document set keeps the dictionary it was
// built from while it lives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vizNFeModel {

// ASCII case-insensitive hashing and equality: look-ups by any letter case, without a copy.
struct NoCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept;
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    return a.size() == b.size() && (SameBytes(a.data(), b.data(), a.size()) || SameLetters(a, b));
  }
  // Names are short: equal bytes are told by two loads each (the first and the last bytes, which
  // overlap for short names); longer ones are compared whole.
  static bool SameBytes(const char* a, const char* b, std::size_t n) noexcept {
    if (n > 16) return std::memcmp(a, b, n) == 0;
    if (n >= 8) return Load<std::uint64_t>(a) == Load<std::uint64_t>(b) &&
                       Load<std::uint64_t>(a + n - 8) == Load<std::uint64_t>(b + n - 8);
    if (n >= 4) return Load<std::uint32_t>(a) == Load<std::uint32_t>(b) &&
                       Load<std::uint32_t>(a + n - 4) == Load<std::uint32_t>(b + n - 4);
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
  }
  // Exactly equal names (a == b), told inline as SameBytes does.
  static bool Exact(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
  }
  // The same names in another letter case (ASCII).
  static bool SameLetters(std::string_view a, std::string_view b) noexcept;

 private:
  template <class T>
  static T Load(const char* p) noexcept {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
};

// A fixed set of names (the first of each, without regard to case) and their numbers: an open
// table probed from the name's hash, so a look-up is one hash and mostly one comparison.
class NoCaseIndex {
 public:
  // Adds the name with its number; false (nothing added) when an equal name is already there.
  bool Add(const std::string& aName, int aValue);
  // The number of the name, or -1.
  int Find(std::string_view aName) const;

 private:
  struct Slot {
    std::size_t hash = 0;
    int entry = -1;  // into names_/values_
  };
  void Grow();
  std::vector<Slot> slots_;
  std::vector<std::string> names_;
  std::vector<int> values_;
};

// One field as the dictionary declares it: what the field of every document shares.
struct TNFeFieldDef {
  std::string FieldName;     // "<tag>_<layout id>"
  std::string Tag;           // the name up to its first underscore
  std::string DisplayLabel;  // "display", else the name
  std::string TpNode;        // "elemento" or the attribute kind
  std::string TagXml;
  std::string Dica;
  std::string Rec;                      // "GROUP=pos,GROUP=pos" as written
  std::vector<std::string> RecEntries;  // its entries, trimmed and upper-cased
  std::vector<std::string> Enum;        // the allowed values, when listed
  int Size = 0;                         // capacity (escaping fields have room for entities)
  int TamanhoMapeadoDataSet = 0;        // "tamanho" as written
  bool Required = false;
  bool Visible = false;
  bool GeraTagVazia = false;
  bool PermiteEscapar = false;
  bool IsElement = false;
};

// The most characters a value of a field may have: its "tamanho" as written when given, else its
// capacity.
constexpr int LengthLimit(int aSize, int aTamanhoMapeado) { return aTamanhoMapeado > 0 ? aTamanhoMapeado : aSize; }

// One group: its fields in order and the link to its master.
struct TNFeGroupDef {
  std::string Name;
  std::vector<TNFeFieldDef> Fields;
  NoCaseIndex FieldIndex;  // first field of each name
  std::string XMLMasterSource, XMLMasterField, XMLKeyField;
  // Resolved once at load (-1 when missing): the "handle" field, the key field, the master group
  // and the master's linked field, so a new record finds them without a name look-up.
  int HandleField = -1, KeyField = -1, MasterGroup = -1, MasterField = -1;
  // The first group of exactly this name (its own index when it is the first): groups of one name
  // number their records with one counter.
  int CounterGroup = -1;
  // The master group's description (same dictionary), or none.
  const TNFeGroupDef* MasterDef = nullptr;
  // The fields a post checks, in order: the required ones and those with an enumeration (any
  // other value passes the check as it is).
  std::vector<int> CheckedFields;
};

// Which exception family a dictionary load raises its failures in (the NFC-e model shares the
// compiled form and the cache).
enum class TDictionaryFamily { NFe, NFCe };

// The state of a dictionary file taken once for a conversion that checks the file and then builds
// its document set from it at once: while the check lives (on the stack of the thread that made it;
// checks nest), that thread's loads of the same path take the state it found for a regular file
// instead of asking the disk again. A change of the file is seen by the next check (the next
// conversion); a path it did not find a file at is looked at again by the load.
class TDictionaryFileCheck {
 public:
  explicit TDictionaryFileCheck(const std::string& aPath);
  ~TDictionaryFileCheck();
  TDictionaryFileCheck(const TDictionaryFileCheck&) = delete;
  TDictionaryFileCheck& operator=(const TDictionaryFileCheck&) = delete;
  // True when the path named a regular file (or a link to one).
  bool IsFile() const { return isFile_; }

 private:
  friend class TNFeDictionary;
  std::string path_;
  long long mtimeSec_ = 0, mtimeNsec_ = 0, size_ = -1;
  bool isFile_ = false;
  TDictionaryFileCheck* outer_ = nullptr;
};

class TNFeDictionary {
 public:
  // The compiled dictionary of the file: from the cache while the file keeps its modification time
  // and size, else read and compiled again. Raises EvizDataSetFileNotFoundException "Arquivo: %s não
  // encontrado." when the file is missing and EvizDataSetLoadTemplateException "Erro no arquivo %s ."
  // when it is not well-formed XML. For the NFC-e family the same failures are raised as the NFC-e
  // classes, the first as "Arquivo:  %s não encontrado." (two blanks). The file's state is that of
  // the thread's live TDictionaryFileCheck of the path when there is one.
  static std::shared_ptr<const TNFeDictionary> Load(const std::string& aPath, const std::string& aLogDir,
                                                    TDictionaryFamily aFamily = TDictionaryFamily::NFe);

  // The groups in dictionary order.
  const std::vector<TNFeGroupDef>& Groups() const { return groups_; }
  // Index of the group of that name (any letter case), or -1.
  int GroupIndex(std::string_view aName) const;
  // The first field of that name across the groups (group, field), or (-1, -1).
  std::pair<int, int> FieldIndex(std::string_view aName) const;
  // The first field declared for a pipe-record entry "GROUP=POS" (upper case), or (-1, -1).
  std::pair<int, int> RecIndex(const std::string& aEntry) const;
  // True when a group lacks its link part: the groups up to that one were read, and building a
  // document set from the dictionary fails with "Erro ao criar lista de datasets.".
  bool Incomplete() const { return incomplete_; }
  // True when every group that names a master names one of the dictionary's, and no group is found
  // again following the masters up from it: the links as the dictionary gives them need no check.
  bool LinksSound() const { return linksSound_; }

 private:
  static std::shared_ptr<const TNFeDictionary> Compile(const std::string& aPath, const std::string& aLogDir,
                                                       TDictionaryFamily aFamily);
  std::vector<TNFeGroupDef> groups_;
  NoCaseIndex groupIndex_;
  NoCaseIndex fieldIndex_;  // into fields_
  std::vector<std::pair<int, int>> fields_;
  std::unordered_map<std::string, std::pair<int, int>> recIndex_;
  bool incomplete_ = false;
  bool linksSound_ = false;
};

}  // namespace vizNFeModel
