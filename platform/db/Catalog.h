#pragma once
// The emulated server-side objects of a database: schemas, functions, procedures and role passwords.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/SessionContext.h"
#include "platform/rtl/Variant.h"

namespace db {

// Direction of a routine parameter.
enum class ParamDir { In, Out, InOut };

// One formal parameter of a routine.
struct RoutineParam {
  std::string name;
  ParamDir dir = ParamDir::In;
};

// Runs SQL on the session that called a routine (for routines that read or write tables).
class SqlRunner {
 public:
  virtual ~SqlRunner() = default;
  // Rows of a SELECT (Oracle SQL, positional parameters :1, :2 ... bound from args).
  virtual std::vector<std::vector<rtl::Variant>> Select(const std::string& sql,
                                                        const std::vector<rtl::Variant>& args) = 0;
  // Runs DML and returns the rows affected.
  virtual long long Exec(const std::string& sql, const std::vector<rtl::Variant>& args) = 0;
};

// What a routine receives: its session, its arguments (OUT ones written back) and SQL access.
struct CallContext {
  SessionContext& session;
  std::vector<rtl::Variant>& args;
  SqlRunner& sql;
  // Argument i or Null when not passed.
  rtl::Variant Arg(size_t i) const { return i < args.size() ? args[i] : rtl::Variant::Null(); }
};

using RoutineFn = std::function<rtl::Variant(CallContext&)>;

// A function or procedure known by its qualified name ("KORDA.PKG_KORDA.SET_EMPRESA").
struct Routine {
  std::string name;
  std::vector<RoutineParam> params;
  bool isFunction = true;
  bool deterministic = false;
  RoutineFn fn;
};

// The registry of routines, schemas and role passwords that a database serves.
class Catalog {
 public:
  // Adds or replaces a routine (the name is upper-cased).
  void Register(Routine r);
  // Routine by qualified name, case-insensitive; null when unknown.
  const Routine* Find(const std::string& name) const;
  // Every routine, for drivers that register them as SQL functions.
  const std::map<std::string, Routine>& Routines() const { return routines_; }
  // Schema names (upper case) whose dotted names the bridge resolves; the database that the
  // catalog serves declares them (none at first).
  const std::vector<std::string>& Schemas() const { return schemas_; }
  void AddSchema(const std::string& name);
  // True when the name (any case) is one of the schemas.
  bool IsSchema(const std::string& name) const;
  // Sets the password that SET ROLE <role> IDENTIFIED BY must give.
  void SetRolePassword(const std::string& role, const std::string& password);
  // True when the role exists and the password matches.
  bool CheckRole(const std::string& role, const std::string& password) const;

 private:
  std::map<std::string, Routine> routines_;
  std::vector<std::string> schemas_;
  std::map<std::string, std::string> rolePasswords_;
};

// Upper-cases the ASCII letters of a name of objects; every other byte (those of a UTF-8 name too)
// stays as it is, whatever the process's locale.
std::string UpperName(const std::string& s);
// The same name whatever the case of its ASCII letters (UpperName(a) == UpperName(b), without
// making either).
bool SameName(std::string_view a, std::string_view b);

// True for an unquoted SQL name: a letter or '_' first, then letters, digits, '_', '$' or '#';
// up to `maxParts` of them joined by '.' (schema.table.column).
bool IsIdentifier(std::string_view name, int maxParts = 1);
// The one way a name built in code enters a statement: refuses (ORA-00911, naming the value)
// anything IsIdentifier refuses, and gives the name upper case in double quotes, as Oracle keeps
// unquoted names ("sq_x" -> "\"SQ_X\"").
std::string QuoteIdentifier(const std::string& name);

}  // namespace db
