/*
 * Fills the editor's pick lists from the connected library and the session. Each of the three
 * library lists runs one fixed SELECT through the shared SQL runner and keeps the first column of
 * every row, skipping empty values. The session list walks the session's library collection by
 * position. SortedChoices orders any such list for display.
 */
#include "editor/EditorLists.h"

#include <algorithm>

#include "common/SharedState.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"

namespace amb {

namespace {

// Column 1 of every row of `statement`; empty values are passed over.
QStringList FirstColumn(SharedState& state, const QString& statement) {
  QStringList values;
  // A failed run gives an empty list. The value is read before SqlNextRow is called, so the row
  // that is current when RunSQL returns counts as the first.
  if (RunSQL(state, statement) && !SqlFailed(state)) {
    do {
      const QString value = SqlValue(state, 1);
      if (!value.isEmpty()) values << value;
    } while (SqlNextRow(state));
  }
  // Reached on both paths, so results are released even when the run failed.
  ReleaseSqlResults(state);
  return values;
}

bool SortsFirst(const QString& entry) {
  return entry.startsWith(u'*') || entry.startsWith(u'[');
}

}  // namespace

QStringList ProfileFormNames(SharedState& state) {
  // The statement selects two columns, but only FORM_NAME, the first, is kept.
  return FirstColumn(state, QStringLiteral("SELECT FORM_NAME, FORM_DEFINITION FROM [OWNER].FORMS "
                                           "WHERE FORM_TYPE = 'P' ORDER BY FORM_NAME"));
}

QStringList ProfileCheckBoxColumns(SharedState& state) {
  return FirstColumn(state, QStringLiteral("SELECT DISTINCT COLNAME FROM [OWNER].DOCSCOLUMN "
                                           "WHERE TBNAME = 'PROFILE' "
                                           "AND OBJECTTYPE = 'CHECKBOX' ORDER BY COLNAME"));
}

QStringList PeopleWorkspaceColumns(SharedState& state) {
  return FirstColumn(state, QStringLiteral("SELECT DISTINCT COLNAME FROM [OWNER].DOCSCOLUMN "
                                           "WHERE TBNAME = 'PEOPLE' "
                                           "AND (CMSKEY IS NULL OR CMSKEY NOT IN ('C', 'P', 'X', 'F')) "
                                           "AND CMSTYPE IN (0, 4) ORDER BY COLNAME"));
}

QStringList SessionLibraryNames(const SharedState& state) {
  QStringList names;
  // With no library collection in the session the list is empty.
  if (!IsSet(state.Session.LibsObject)) return names;
  for (int i = 1; i <= state.Session.LibsObject->Count(); ++i) {
    const dm::DmLibraryPtr library = state.Session.LibsObject->Item(i);
    // An empty item still adds an empty name, which keeps every name at its session position.
    names << (library ? library->Name() : QString());
  }
  return names;
}

QStringList SortedChoices(QStringList entries) {
  // For example, beta, *NONE*, Alpha, [AUTHOR] becomes *NONE*, [AUTHOR], Alpha, beta. The stable
  // sort keeps names that differ only in case in the order they were given.
  std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
    if (SortsFirst(a) != SortsFirst(b)) return SortsFirst(a);
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  return entries;
}

}  // namespace amb
