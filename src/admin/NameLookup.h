#pragma once
// Finding a user, group or form of the connected library by the name the administrator typed or
// picked: the exact name first (the engine's own comparison), else the one name that begins with
// the text. Typed text goes into the statements only as a quoted literal.
#include <QString>

namespace amb {

struct SharedState;

struct NameTable {
  const char* Table;       // "PEOPLE"
  const char* NameColumn;  // "USER_ID"
};
inline constexpr NameTable kPeopleNames{"PEOPLE", "USER_ID"};
inline constexpr NameTable kGroupNames{"GROUPS", "GROUP_ID"};
inline constexpr NameTable kFormNames{"FORMS", "FORM_NAME"};

struct NamedRow {
  QString SystemId;  // empty when nothing was found
  QString Name;      // as stored
  bool Found() const { return !SystemId.isEmpty(); }
};

// The row whose name equals `name`.
NamedRow FindNamed(SharedState& state, const NameTable& table, const QString& name);

enum class TypedMatch { Exact, Prefix, None, Several };
struct TypedName {
  TypedMatch Match = TypedMatch::None;
  NamedRow Row;
};
// The exact name, else the single name that begins with `text`; several beginning with it bind none.
TypedName FindTyped(SharedState& state, const NameTable& table, const QString& text);

}  // namespace amb
