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
#include "common/sql/OwnIndexes.h"
#include "common/sql/SqlLiterals.h"
#include "common/sql/SqlNames.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/StatementRefusal.h"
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
QMap<QString, QStringList> RuleTextsOfRows(const QStringList& lines) {
  const QStringList sections = {RuleFieldKey(RuleTemplate), RuleFieldKey(RuleEmailTemplate),
                                RuleFieldKey(RuleCriteria)};
  QMap<QString, QStringList> rules;
  for (const QString& line : lines) {
    const QStringList fields = line.split(QChar(0x1F));
    const qsizetype section = sections.indexOf(Trim(fields.value(0)).toUpper());
    if (section < 0) continue;
    QStringList& texts = rules[Trim(fields.value(1)).toUpper()];
    texts.resize(sections.size());
    texts[section] = fields.value(2);
  }
  return rules;
}

std::optional<QMap<QString, QStringList>> StoredRuleTexts(SharedState& state) {
  const std::optional<QStringList> lines = ReadRuleRowLines(state);
  if (!lines) return std::nullopt;
  return RuleTextsOfRows(*lines);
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

QStringList TextsOf(const RuleRecord& rule) {
  return {rule[RuleTemplate], rule[RuleEmailTemplate], rule[RuleCriteria]};
}

// Whether the library's profiles have a matter column, by which the default rule files; nothing when
// the dictionary could not be read.
std::optional<bool> MatterColumn(SharedState& state) {
  const std::optional<int> count = RunForCount(
      state, QStringLiteral(
                 "SELECT COUNT(*) FROM [OWNER].DOCSCOLUMN WHERE COLNAME = 'MATTER' AND TBNAME = 'PROFILE'"));
  if (!count) return std::nullopt;
  return *count != 0;
}

// Each rule's templates and criteria as the library stores them, or the default rule's where it stores
// none (a run files by that one then); nothing when the stored rules could not be read. A library
// without the settings table stores none.
std::optional<std::vector<QStringList>> RuleTexts(SharedState& state) {
  std::optional<QMap<QString, QStringList>> stored = StoredRuleTexts(state);
  if (!stored) {
    if (CheckForTable(state, QStringLiteral("TREL_SETTINGS"))) return std::nullopt;
    stored.emplace();
  }
  std::vector<QStringList> texts(stored->cbegin(), stored->cend());
  if (texts.empty()) {
    const std::optional<bool> matter = MatterColumn(state);
    if (!matter) return std::nullopt;
    texts.push_back(TextsOf(DefaultRule(state, ConnectedLibraryName(state), *matter)));
  }
  return texts;
}

// Who made the index of a rule's name: the program's is on PROFILE, its keys the rule's columns in
// that order, and not unique. Another's definition goes to `other`.
TableMaker RuleIndexMaker(SharedState& state, const QString& name, const QStringList& columns,
                          IndexShape* other = nullptr) {
  return ProbeIndexMaker(state, {name, kProfile, columns, false}, other);
}

const QString kWithoutIt = QStringLiteral(
    "new folders of the rule read every document of its first column's value to find those alike in all "
    "its columns");

// Said once by each command that meets another's index under a rule index's name.
void SayOthers(SharedState& state, const IndexShape& other, const QString& what) {
  LogWithDash(state, OtherIndexText(ConnectedLibraryName(state), other, what, kWithoutIt));
}

bool MakeIndex(SharedState& state, const QStringList& columns) {
  const QString name = RuleIndexName(columns);
  WriteLog(state,
           QStringLiteral("Creating index %1 on PROFILE (%2) in library %3 for the columns a rule names")
               .arg(name, columns.join(QStringLiteral(", ")), ConnectedLibraryName(state)));
  const std::optional<QString> refused = RunForRefusal(state, RuleIndexStatement(columns));
  if (!refused) return true;
  WriteLog(state, QStringLiteral("Warning: Index %1 could not be created in library %2: %3 - %4")
                      .arg(name, ConnectedLibraryName(state), *refused, kWithoutIt));
  return false;
}

bool DropIndex(SharedState& state, const QString& name, const QStringList& columns) {
  WriteLog(
      state,
      QStringLiteral("Dropping index %1 on PROFILE in library %2").arg(name, ConnectedLibraryName(state)));
  const std::optional<QString> refused =
      RunForRefusal(state, DropIndexStatement(kProfile, name, state.Library.DatabaseEngine));
  if (RuleIndexMaker(state, name, columns) == TableMaker::Missing) return true;
  WriteLog(state, QStringLiteral("Warning: Index %1 could not be dropped in library %2: %3 - every save of a "
                                 "profile keeps it up to date")
                      .arg(name, ConnectedLibraryName(state),
                           refused.value_or(QStringLiteral("it is still there"))));
  return false;
}

// Drops the program's index of that name and those columns where it stands; another's is said and
// kept. False when it is still there or could not be looked for.
bool DropOwnIndex(SharedState& state, const QString& name, const QStringList& columns, const QString& what) {
  IndexShape other;
  switch (RuleIndexMaker(state, name, columns, &other)) {
    case TableMaker::Missing:
      return true;
    case TableMaker::Program:
      return DropIndex(state, name, columns);
    case TableMaker::Other:
      SayOthers(state, other, what);
      return true;
    case TableMaker::Unknown:
      WriteLog(state,
               QStringLiteral("Warning: Index %1 in library %2 could not be looked for - it is left as "
                              "it is")
                   .arg(name, ConnectedLibraryName(state)));
      break;
  }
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

namespace {

// The index names of the rules' texts, with their columns.
std::optional<QMap<QString, QStringList>> IndexesOf(SharedState& state,
                                                    const std::vector<QStringList>& rules) {
  const std::optional<std::vector<ProfileColumn>> dictionary = ProfileDictionary(state);
  if (!dictionary) return std::nullopt;
  QMap<QString, QStringList> indexes;
  for (const QStringList& texts : rules) {
    const QStringList columns = IndexColumns(
        NamedColumns(texts.value(0), texts.value(1), texts.value(2), state.Library.OwnerName), *dictionary);
    if (!columns.isEmpty()) indexes.insert(RuleIndexName(columns), columns);
  }
  return indexes;
}

// The default rule's indexes, by matter and by author, are the program's whether or not the library
// files by that rule now.
QMap<QString, QStringList> DefaultRuleIndexes(SharedState& state) {
  const QString library = ConnectedLibraryName(state);
  const std::optional<QMap<QString, QStringList>> indexes = IndexesOf(
      state, {TextsOf(DefaultRule(state, library, true)), TextsOf(DefaultRule(state, library, false))});
  return indexes.value_or(QMap<QString, QStringList>());
}

void SayNotLookedFor(SharedState& state) {
  WriteLog(state, QStringLiteral("Warning: The indexes the rules of library %1 need could not be looked for")
                      .arg(ConnectedLibraryName(state)));
}

// Makes each needed index where nothing stands under its name; another's there is said. False when
// one could not be made or looked for.
bool MakeNeeded(SharedState& state, const QMap<QString, QStringList>& needed) {
  bool made = true;
  bool unknown = false;
  for (auto it = needed.constBegin(); it != needed.constEnd(); ++it) {
    IndexShape other;
    const TableMaker maker = RuleIndexMaker(state, it.key(), it.value(), &other);
    if (maker == TableMaker::Other)
      SayOthers(state, other,
                QStringLiteral("Ambrellis makes no index of its own for the rule in its place"));
    unknown = unknown || maker == TableMaker::Unknown;
    if (maker == TableMaker::Missing && !MakeIndex(state, it.value())) made = false;
  }
  if (unknown) SayNotLookedFor(state);
  return made && !unknown;
}

}  // namespace

std::optional<QMap<QString, QStringList>> NeededRuleIndexes(SharedState& state) {
  const std::optional<std::vector<QStringList>> rules = RuleTexts(state);
  if (!rules) return std::nullopt;
  return IndexesOf(state, *rules);
}

QStringList RuleIndexNames(SharedState& state) {
  const std::optional<QMap<QString, QStringList>> needed = NeededRuleIndexes(state);
  return needed ? needed->keys() : QStringList();
}

std::optional<RuleIndexesFound> FindRuleIndexes(SharedState& state) {
  const std::optional<QMap<QString, QStringList>> needed = NeededRuleIndexes(state);
  if (!needed) return std::nullopt;
  RuleIndexesFound found;
  for (auto it = needed->constBegin(); it != needed->constEnd(); ++it) {
    IndexShape other;
    const TableMaker maker = RuleIndexMaker(state, it.key(), it.value(), &other);
    if (maker == TableMaker::Unknown) return std::nullopt;
    if (maker == TableMaker::Missing) found.Missing << it.key();
    if (maker == TableMaker::Other) found.Others.push_back(other);
  }
  return found;
}

QString RuleIndexWithoutIt() {
  return kWithoutIt;
}

bool MatchRuleIndexes(SharedState& state, const QStringList& formerRows) {
  const std::optional<QMap<QString, QStringList>> needed = NeededRuleIndexes(state);
  if (!needed) {
    SayNotLookedFor(state);
    return false;
  }
  const bool made = MakeNeeded(state, *needed);
  const QMap<QString, QStringList> formerRules = RuleTextsOfRows(formerRows);
  QMap<QString, QStringList> unneeded =
      IndexesOf(state, std::vector<QStringList>(formerRules.cbegin(), formerRules.cend()))
          .value_or(QMap<QString, QStringList>());
  unneeded.insert(DefaultRuleIndexes(state));
  bool dropped = true;
  for (auto it = unneeded.constBegin(); it != unneeded.constEnd(); ++it)
    if (!needed->contains(it.key()) &&
        !DropOwnIndex(state, it.key(), it.value(), QStringLiteral("Ambrellis drops nothing of it")))
      dropped = false;
  return made && dropped;
}

bool DropRuleIndexes(SharedState& state) {
  const std::optional<QMap<QString, QStringList>> needed = NeededRuleIndexes(state);
  if (!needed) return false;
  QMap<QString, QStringList> indexes = *needed;
  indexes.insert(DefaultRuleIndexes(state));
  bool dropped = true;
  for (auto it = indexes.constBegin(); it != indexes.constEnd(); ++it)
    if (!DropOwnIndex(state, it.key(), it.value(), QStringLiteral("Remove a Library drops nothing of it")))
      dropped = false;
  return dropped;
}

}  // namespace amb
