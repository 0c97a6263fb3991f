// Makes and drops the indexes on PROFILE that the library's stored rules need, one for each rule.
#include "common/rules/RuleIndexes.h"

#include <QCryptographicHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/rules/RuleLoader.h"
#include "common/rules/RuleRecord.h"
#include "common/sql/IndexProbe.h"
#include "common/sql/SqlNames.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/TableProbes.h"

namespace amb {

namespace {

const QString kPrefix = QStringLiteral("PROFILE_TREL_");
const QString kProfile = QStringLiteral("PROFILE");
// SQL Server takes at most 16 columns and 900 bytes as an index key; Oracle takes more.
constexpr int kMostKeyColumns = 16;
constexpr int kMostKeyBytes = 900;

void AddOnce(QStringList& names, const QString& name) {
  const QString upper = Trim(name).toUpper();
  if (!upper.isEmpty() && !names.contains(upper)) names << upper;
}

// A blank ends a token as its closing '%' would, as the pipeline reads the texts.
void AddTokenColumns(const QString& text, const QString& owner, QStringList& names) {
  for (qsizetype at = text.indexOf(u'%'); at >= 0;) {
    qsizetype end = at + 1;
    while (end < text.size() && text[end] != u'%' && text[end] != u' ') ++end;
    QStringList path = text.mid(at + 1, end - at - 1).split(u'.');
    if (path.size() > 1 && Trim(path.front()).compare(owner, Qt::CaseInsensitive) == 0) path.removeFirst();
    AddOnce(names, path.front());
    at = end < text.size() ? text.indexOf(u'%', end + 1) : -1;
  }
}

void AddLinkColumns(const QString& text, QStringList& names) {
  static const QRegularExpression reported(QStringLiteral("\\bPROFILE\\.(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
  for (auto it = reported.globalMatch(text); it.hasNext();) AddOnce(names, it.next().captured(1));
}

// A text column counts two bytes a character, as a national one takes.
int KeyBytes(const ProfileColumn& column) {
  return column.CmsType == 4 || column.CmsType == 8 ? 8 : 2 * column.Length;
}

// The set-up's own indexes on PROFILE serve a rule that names one of these alone.
bool SetUpIndexes(const QString& column) {
  return column == QLatin1String("DOCUMENTTYPE") || column == QLatin1String("AUTHOR") ||
         column == QLatin1String("MATTER");
}

// Each rule's templates and criteria as stored, by the rule's name; nothing when they could not be
// read.
std::optional<QMap<QString, QStringList>> StoredRuleTexts(SharedState& state) {
  const std::optional<QStringList> lines = ReadRuleRowLines(state);
  if (!lines) return std::nullopt;
  const QStringList sections = {RuleFieldKey(RuleTemplate), RuleFieldKey(RuleEmailTemplate),
                                RuleFieldKey(RuleCriteria)};
  QMap<QString, QStringList> rules;
  for (const QString& line : *lines) {
    const QStringList fields = line.split(QChar(0x1F));
    const qsizetype section = sections.indexOf(Trim(fields.value(0)).toUpper());
    if (section < 0) continue;
    QStringList& texts = rules[Trim(fields.value(1)).toUpper()];
    texts.resize(sections.size());
    texts[section] = fields.value(2);
  }
  return rules;
}

std::optional<std::vector<ProfileColumn>> ProfileDictionary(SharedState& state) {
  if (!RunSQL(state, QStringLiteral("SELECT COLNAME, CMSTYPE, COL_LENGTH FROM [OWNER].DOCSCOLUMN "
                                    "WHERE TBNAME = 'PROFILE'")) ||
      SqlFailed(state)) {
    ReleaseSqlResults(state);
    return std::nullopt;
  }
  std::vector<ProfileColumn> columns;
  if (SqlRowCount(state) > 0) {
    do {
      columns.push_back(
          {Trim(SqlValue(state, 1)), ClampToInt(SqlNumber(state, 2)), ClampToInt(SqlNumber(state, 3))});
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
  return columns;
}

// Our indexes in the connected library; nothing when the catalogue could not be read. The pattern's
// "_" stands for any character, so the set-up's own PROFILE_TREL01 and the like are left out after.
std::optional<QStringList> PresentRuleIndexes(SharedState& state) {
  const QString statement =
      IsOracle(state) ? QStringLiteral("SELECT INDEX_NAME FROM USER_INDEXES WHERE INDEX_NAME LIKE '%1%'")
                      : QStringLiteral("SELECT name FROM sysindexes WHERE name LIKE '%1%'");
  if (!RunSQL(state, statement.arg(kPrefix)) || SqlFailed(state)) {
    ReleaseSqlResults(state);
    return std::nullopt;
  }
  QStringList names;
  if (SqlRowCount(state) > 0) {
    do {
      const QString name = Trim(SqlValue(state, 1));
      if (name.startsWith(kPrefix, Qt::CaseInsensitive)) names << name.toUpper();
    } while (SqlNextRow(state) != 0);
  }
  ReleaseSqlResults(state);
  return names;
}

bool MakeIndex(SharedState& state, const QStringList& columns) {
  const QString name = RuleIndexName(columns);
  WriteLog(state,
           QStringLiteral("Creating index %1 on PROFILE (%2) in library %3 for the columns a rule names")
               .arg(name, columns.join(QStringLiteral(", ")), ConnectedLibraryName(state)));
  bool failed = true;
  RunChange(state, RuleIndexStatement(columns), &failed);
  if (!failed) return true;
  WriteLog(state, QStringLiteral("Warning: Index %1 could not be created in library %2 - new folders of the "
                                 "rule read the documents alike in its columns without it")
                      .arg(name, ConnectedLibraryName(state)));
  return false;
}

bool DropIndex(SharedState& state, const QString& name) {
  WriteLog(
      state,
      QStringLiteral("Dropping index %1 on PROFILE in library %2").arg(name, ConnectedLibraryName(state)));
  RunAndRelease(state, DropIndexStatement(kProfile, name, state.Library.DatabaseEngine));
  if (IndexPresent(state, name) == false) return true;
  WriteLog(state, QStringLiteral("Warning: Index %1 could not be dropped in library %2")
                      .arg(name, ConnectedLibraryName(state)));
  return false;
}

}  // namespace

QStringList NamedColumns(const QString& folderTemplate, const QString& emailTemplate, const QString& criteria,
                         const QString& owner) {
  QStringList names;
  for (const QString* text : {&folderTemplate, &emailTemplate}) {
    AddTokenColumns(*text, owner, names);
    AddLinkColumns(*text, names);
  }
  AddTokenColumns(criteria, owner, names);
  return names;
}

QStringList IndexColumns(const QStringList& named, const std::vector<ProfileColumn>& dictionary) {
  QStringList columns;
  int bytes = 0;
  for (const QString& name : named) {
    const auto found = std::find_if(dictionary.begin(), dictionary.end(), [&](const ProfileColumn& column) {
      return column.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    // Only a name the dictionary holds goes into the statement, and only a plain one.
    if (found == dictionary.end() || !IsPlainName(found->Name)) continue;
    const QString column = found->Name.toUpper();
    // The keys find one document each already.
    if (column == QLatin1String("DOCNUMBER") || column == QLatin1String("SYSTEM_ID")) continue;
    const int size = KeyBytes(*found);
    if (size <= 0 || columns.size() == kMostKeyColumns || bytes + size > kMostKeyBytes ||
        columns.contains(column))
      continue;
    columns << column;
    bytes += size;
  }
  if (columns.size() == 1 && SetUpIndexes(columns.front())) return {};
  return columns;
}

QString RuleIndexName(const QStringList& columns) {
  const QByteArray digest =
      QCryptographicHash::hash(columns.join(u',').toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
  return kPrefix + QString::fromLatin1(digest.left(8));
}

QString RuleIndexStatement(const QStringList& columns) {
  return QStringLiteral("CREATE INDEX %1 ON [OWNER].PROFILE (%2)")
      .arg(RuleIndexName(columns), columns.join(QStringLiteral(", ")));
}

bool MatchRuleIndexes(SharedState& state) {
  const std::optional<QMap<QString, QStringList>> rules = StoredRuleTexts(state);
  // A library that stores no rules needs no index; one whose rules could not be read keeps its own.
  if (!rules) return !CheckForTable(state, QStringLiteral("TREL_SETTINGS"));
  const std::optional<std::vector<ProfileColumn>> dictionary = ProfileDictionary(state);
  const std::optional<QStringList> present = PresentRuleIndexes(state);
  if (!dictionary || !present) {
    WriteLog(state,
             QStringLiteral("Warning: The indexes the rules of library %1 need could not be looked for")
                 .arg(ConnectedLibraryName(state)));
    return false;
  }
  QMap<QString, QStringList> wanted;
  for (const QStringList& texts : *rules) {
    const QStringList columns = IndexColumns(
        NamedColumns(texts.value(0), texts.value(1), texts.value(2), state.Library.OwnerName), *dictionary);
    if (!columns.isEmpty()) wanted.insert(RuleIndexName(columns), columns);
  }
  bool matched = true;
  for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it)
    if (!present->contains(it.key()) && !MakeIndex(state, it.value())) matched = false;
  for (const QString& name : *present)
    if (!wanted.contains(name) && !DropIndex(state, name)) matched = false;
  return matched;
}

bool DropRuleIndexes(SharedState& state) {
  const std::optional<QStringList> present = PresentRuleIndexes(state);
  if (!present) return false;
  bool dropped = true;
  for (const QString& name : *present)
    if (!DropIndex(state, name)) dropped = false;
  return dropped;
}

}  // namespace amb
