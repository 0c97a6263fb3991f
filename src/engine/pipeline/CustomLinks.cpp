// Custom link blocks of a folder template: a search of the administrator's design, run with the
// document's values, whose first value takes the block's place.
#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlNames.h"
#include "common/sql/SqlRunner.h"
#include "engine/pipeline/DocumentRun.h"
#include "engine/pipeline/TemplatePreparation.h"

namespace amb {

namespace {

const QString kPlaceholder = QStringLiteral("<<>>");

// The document's value of a profile column named by a link variable.
QString VariableValue(SharedState& state, const DocumentRun& doc, const QString& name) {
  if (name.isEmpty()) return {};
  if (name.toUpper() == QLatin1String("DOCNUMBER")) return QString::number(doc.Docnumber);
  if (!IsPlainName(name)) return {};
  return RunForValue(state, QStringLiteral("SELECT %1 FROM [OWNER].PROFILE WHERE DOCNUMBER = %2")
                                .arg(name, QString::number(doc.Docnumber)));
}

// The link with its "%name%" variables replaced by the document's values. A value inside one of the
// link's own literals (the text before it leaves a literal open) is doubled where it holds an
// apostrophe; elsewhere a number stands bare and a text as a literal, so that no value can change
// the statement. Values are not searched for variables again.
QString FillVariables(SharedState& state, const DocumentRun& doc, const QString& link) {
  QString filled;
  QString rest = link;
  for (int at = rest.indexOf(u'%'); at >= 0; at = rest.indexOf(u'%')) {
    const QString prefix = rest.left(at);
    const QString after = rest.mid(at + 1);
    const int close = after.indexOf(u'%');
    QString name = Trim(close < 0 ? after : after.left(close));
    rest = close < 0 ? QString() : after.mid(close + 1);
    LogWithDash(state, QStringLiteral("Attempting to identify variable ") + name);
    name = Trim(name.mid(name.lastIndexOf(u'.') + 1));
    const QString value = VariableValue(state, doc, name);
    if (!value.isEmpty()) LogWithDash(state, QStringLiteral("The variable's value is ") + InQuotes(value));
    filled += prefix;
    // Every value written so far holds its apostrophes in pairs, so an odd count is an open literal.
    const bool quoted = filled.count(u'\'') % 2 == 1;
    filled += quoted ? FixSQLText(value) : ValueForStatement(value);
  }
  return filled + rest;
}

QString LinkStatement(const QString& link, int Docnumber) {
  const QString docnumber = QString::number(Docnumber);
  if (!link.contains(u'|')) {
    const QString statement = Trim(link);
    if (!statement.contains(u' ') && statement.toUpper().contains(QLatin1String("PROFILE.")))
      return QStringLiteral("SELECT ") + statement +
             QStringLiteral(" FROM [OWNER].PROFILE WHERE [OWNER].PROFILE.DOCNUMBER = ") + docnumber;
    return statement;
  }
  const QStringList parts = link.split(u'|');
  const QString select = Trim(parts.value(0));
  QString tables = Trim(parts.value(1));
  QString join = Trim(parts.value(2));
  if (!tables.toUpper().contains(QLatin1String("PROFILE"))) tables += QStringLiteral(", [OWNER].PROFILE");
  if (!join.toUpper().contains(QLatin1String("PROFILE.DOCNUMBER")))
    join += QStringLiteral(" AND [OWNER].PROFILE.DOCNUMBER = ") + docnumber;
  const QString distinct =
      select.left(9).toUpper() == QLatin1String("DISTINCT ") ? QString() : QStringLiteral("DISTINCT ");
  return QStringLiteral("SELECT ") + distinct + select + QStringLiteral(" FROM ") + tables +
         QStringLiteral(" WHERE ") + join;
}

// Result columns named "PROFILE.<column>" become the rule's profile qualifiers.
void AddLinkQualifiers(SharedState& state, const DocumentRun& doc) {
  dm::DmSqlObject& sql = *state.Session.SQLObject;
  for (int p = 1; p <= sql.ColumnCount(); ++p) {
    const QString name = sql.ColumnName(p);
    const int at = name.toUpper().indexOf(QLatin1String("PROFILE."));
    if (at < 0) continue;
    const QString column = Trim(name.mid(at + 8));
    if (column.isEmpty()) continue;
    bool known = false;
    for (const auto& row : state.Pipeline.RetroactiveQualifiers)
      known = known || (row.RuleNumber == doc.Rule && row.Column == column);
    if (known) continue;
    const QString value = sql.ColumnValue(p).toString();
    LogWithDash(state, QStringLiteral("Adding custom link profile qualifier ") + column +
                           QStringLiteral(" = ") + value);
    state.Pipeline.RetroactiveQualifiers.push_back({doc.Rule, QStringLiteral("P"), column, value});
  }
}

QString RunLink(SharedState& state, const DocumentRun& doc, const QString& statement) {
  if (statement.isEmpty()) return {};
  LogWithDash(state,
              QStringLiteral("Executing custom SQL search on document #") + QString::number(doc.Docnumber));
  RunSQL(state, statement);
  QString value;
  if (state.Session.SQLObject && state.Session.SQLObject->RowCount() != 0 && !SqlFailed(state)) {
    value = SqlValue(state);
    LogWithDash(state, QStringLiteral("Custom SQL search results on ") +
                           state.Session.SQLObject->ColumnName(1) + QStringLiteral(" are ") +
                           InQuotes(value));
    AddLinkQualifiers(state, doc);
  }
  ReleaseSqlResults(state);
  return value;
}

}  // namespace

QString ResolveCustomLinks(SharedState& state, DocumentRun& doc, QString folderTemplate) {
  // Blocks are searched after the last value put in, so that no value is taken for a block.
  int from = 0;
  for (int s = folderTemplate.indexOf(QLatin1String("%<"), from); s >= 0;
       s = folderTemplate.indexOf(QLatin1String("%<"), from)) {
    LogWithDash(state, QStringLiteral("There appears to be custom link information in the folder template"));
    const int e = folderTemplate.indexOf(QLatin1String(">%"), from);
    if (e < 0 || e < s) {
      folderTemplate.remove(s, 2);
      if (e >= 0) folderTemplate.remove(e, 2);
      break;
    }
    QString link = Trim(folderTemplate.mid(s + 2, e - s - 2));
    if (link.isEmpty()) break;
    if (link != QLatin1String("<>"))
      LogWithDash(state, QStringLiteral("The custom link is ") + InQuotes(link));
    folderTemplate = folderTemplate.left(s) + kPlaceholder + folderTemplate.mid(e + 2);
    WriteLog(state,
             QStringLiteral("The parsed results after removing custom link information from the Folder "
                            "Template:"));
    LogWithDash(state, folderTemplate);
    LogWithDash(state, QStringLiteral("Processing custom template values:\r\n") + link);
    link.replace(state.Library.OwnerName + u'.', QStringLiteral("[OWNER]."));
    const QString value = RunLink(state, doc, LinkStatement(FillVariables(state, doc, link), doc.Docnumber));
    const int placeholder = folderTemplate.indexOf(kPlaceholder, s);
    folderTemplate.replace(placeholder, kPlaceholder.size(), value);
    from = placeholder + value.size();
    LogWithDash(state, QStringLiteral("The custom SQL search changed the template to:\r\n") + folderTemplate);
  }
  return folderTemplate;
}

}  // namespace amb
