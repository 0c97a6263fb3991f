#include "tools/workspaces/FolderKeys.h"

#include <QHash>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "common/sql/SqlLiterals.h"
#include "tools/workspaces/RegistryDataSql.h"

namespace amb {

SearchText ParseSearchText(const QString& text) {
  SearchText search;
  search.Text = text;
  search.RightMost = text.startsWith(u'-');
  search.Part = Trim(search.RightMost ? text.mid(1) : text);
  return search;
}

// On Oracle the same cuts through SUBSTR and INSTR, which it has in place of LEFT, RIGHT, LEN and
// CHARINDEX.
QString NameKeyExpression(const SharedState& state, const SearchText& search, const QString& column) {
  if (search.Part.isEmpty()) return column;
  const QString part = u'\'' + FixSQLText(search.Part) + u'\'';
  if (IsOracle(state))
    return search.RightMost ? QStringLiteral("SUBSTR(%1, INSTR(%1, %2))").arg(column, part)
                            : QStringLiteral("SUBSTR(%1, 1, INSTR(%1, %2))").arg(column, part);
  return search.RightMost ? QStringLiteral("RIGHT(%1, (LEN(%1) + 1) - CHARINDEX(%2, %1))").arg(column, part)
                          : QStringLiteral("LEFT(%1, CHARINDEX(%2, %1))").arg(column, part);
}

QString FolderKeyQuery(const SharedState& state, const SearchText& search) {
  QString sql = QStringLiteral(
                    "SELECT P.DOCNUMBER, %1, P.DOCNAME FROM [OWNER].PROFILE P "
                    "LEFT OUTER JOIN [OWNER].APPS A ON A.SYSTEM_ID = P.APPLICATION "
                    "LEFT OUTER JOIN [OWNER].FOLDER F ON F.DOCNUMBER = P.DOCNUMBER "
                    "WHERE A.APPLICATION = 'FOLDER' AND F.PATH LIKE 'AMBRELLIS%' ")
                    .arg(NameKeyExpression(state, search, QStringLiteral("P.DOCNAME")));
  if (!search.Part.isEmpty()) sql += QStringLiteral("AND P.DOCNAME") + ContainsPattern(state, search.Part);
  return sql + QStringLiteral(" ORDER BY P.DOCNAME");
}

namespace {

// Keys as the statements that repoint items compare them: a key goes in as a literal, trimmed;
// SQL Server compares text without regard to case or trailing blanks, so keys that differ only so
// are one key to those statements.
QString ComparedKey(const SharedState& state, const QString& key) {
  const QString sent = FixSQLText(key);
  if (IsOracle(state)) return sent;
  QString compared = sent.toUpper();
  while (compared.endsWith(u' ')) compared.chop(1);
  return compared;
}

}  // namespace

std::vector<FolderKey> UnambiguousKeys(SharedState& state, const std::vector<FolderKey>& folders) {
  QHash<QString, int> uses;
  for (const FolderKey& folder : folders) ++uses[ComparedKey(state, folder.Key)];
  std::vector<FolderKey> kept;
  for (const FolderKey& folder : folders) {
    const QString key = ComparedKey(state, folder.Key);
    if (uses.value(key) == 1) {
      kept.push_back(folder);
    } else if (uses.value(key) > 1) {
      WriteLog(state,
               QStringLiteral("Warning: %1 folders share the name key \"%2\" - workspace items with that "
                              "key are left as they are")
                   .arg(QString::number(uses.value(key)), folder.Key));
      uses[key] = 0;
    }
  }
  return kept;
}

}  // namespace amb
