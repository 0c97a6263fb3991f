/*
 * Builds the list of objects the program adds to a library besides the queue itself: queue and
 * FOLDER_ITEM indexes, per-engine platform indexes, and the folder-lock and order-check tables. It
 * then makes, finds, describes or drops those objects. LibraryAdditions(engine) is the one list
 * that MakeLibraryAdditions, FindLibraryAdditions and DropLibraryAdditions walk. Each asks the
 * catalogue through ProbeTableMaker or IndexMakerOf who made an object: the program, another,
 * nobody, or no readable answer. Objects another made are described and left as they are. A step
 * that fails or throws is logged and turns the result false without stopping the other steps.
 */
#include "setup/LibraryAdditions.h"

#include <exception>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryCache.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SettingsTable.h"
#include "common/rules/RuleIndexes.h"
#include "common/sql/FolderLockTable.h"
#include "common/sql/IndexProbe.h"
#include "common/sql/OrderCheckTable.h"
#include "common/sql/OwnIndexes.h"
#include "common/sql/OwnTables.h"
#include "common/sql/SqlRunner.h"
#include "common/sql/StatementRefusal.h"
#include "common/sql/TableProbes.h"
#include "setup/SystemTables.h"
#include "setup/TriggerProbe.h"
#include "setup/TriggerTexts.h"

namespace amb {

namespace {

const QString kQueue = QStringLiteral("NEEDS_FOLDERING");

// Any name other than the six tested here gets the matter-or-client text.
QString WithoutPlatformIndex(const QString& name) {
  if (name == QLatin1String("FOLDER_ITEM_TREL04"))
    return QStringLiteral(
        "each item added to a folder reads every folder item of the library in the "
        "folder-item queue trigger");
  if (name == QLatin1String("ACTIVITYLOG_TREL02"))
    return QStringLiteral(
        "each folder made reads the library's whole activity log for its user's earlier "
        "creations");
  if (name == QLatin1String("ROOT_OBJECT_TREL01"))
    return QStringLiteral("each public top-level folder is looked for among every public folder");
  if (name == QLatin1String("PROFILE_TREL01"))
    return QStringLiteral("each top-level folder that is not public is looked for among every folder");
  if (name == QLatin1String("PROFILE_TREL02"))
    return QStringLiteral("each new folder of a rule by document type reads every profile of the library");
  if (name == QLatin1String("PROFILE_TREL03"))
    return QStringLiteral("each new folder of a rule by author reads every profile of the library");
  return QStringLiteral("each new folder of a rule by matter or client reads every profile of the library");
}

// Runs one step; a step that raises is a failure of that step alone.
template <typename Step>
bool Guarded(SharedState& state, Step step) {
  try {
    return step();
  } catch (const std::exception& e) {
    LogError(state, 0, QStringLiteral("MakeLibraryAdditions"), QString::fromLocal8Bit(e.what()));
  } catch (...) {
    LogError(state, 0, QStringLiteral("MakeLibraryAdditions"), QString());
  }
  return false;
}

// The warning states that the queue and its triggers are made regardless, since the caller goes on
// after a failed addition.
void Warn(SharedState& state, const QString& what, const QString& reason, const QString& withoutIt) {
  LogWithDash(state, QStringLiteral("Warning: %1 could not be made in library %2: %3 - without it %4; "
                                    "the queue and its triggers are made all the same")
                         .arg(what, ConnectedLibraryName(state), reason, withoutIt));
}

// Who made an addition's table; the other's columns go to `columns`.
TableMaker TableMakerOf(SharedState& state, const LibraryAddition& addition, QStringList* columns) {
  // The shape comes from the addition's first statement; value(0) gives an empty string when there
  // is none.
  return ProbeTableMaker(state, ShapeOfCreate(addition.Statements.value(0)), columns);
}

// Who made the object of the addition's statement `i`; the other's index goes to `other`.
TableMaker StatementMaker(SharedState& state, const LibraryAddition& addition, int i, IndexShape* other) {
  // Only statement 0 of an addition with an empty Table is a CREATE TABLE and is probed as a
  // table, without columns; every other statement is an index. For the folder-lock table, i = 0
  // probes the table and any i of 1 or more probes an index.
  if (!addition.Table.isEmpty() || i > 0) return IndexMakerOf(state, addition.Statements[i], other);
  return TableMakerOf(state, addition, nullptr);
}

// Each statement's object where it is missing: the table first, then its indexes. A table or an
// index of the name that the program did not make is said, and nothing is made on it or in its place.
bool MakeAddition(SharedState& state, const LibraryAddition& addition, QStringList& others) {
  if (addition.Table.isEmpty()) {
    QStringList columns;
    // A table another made goes into others, so that GrantTables leaves it alone, and none of its
    // indexes are tried.
    if (TableMakerOf(state, addition, &columns) == TableMaker::Other) {
      others << addition.Name;
      LogWithDash(state, OtherTableText(ConnectedLibraryName(state), addition.Name, columns,
                                        QStringLiteral("Ambrellis makes none of its own in its place"),
                                        addition.WithoutIt));
      return false;
    }
  }
  for (int i = 0; i < addition.Statements.size(); ++i) {
    const QString& statement = addition.Statements[i];
    const bool table = addition.Table.isEmpty() && i == 0;
    const QString name = table ? addition.Name : IndexNameOf(statement);
    IndexShape other;
    const TableMaker maker = StatementMaker(state, addition, i, &other);
    // Program means the object is already made, so nothing runs.
    if (maker == TableMaker::Program) continue;
    if (maker == TableMaker::Other) {
      LogWithDash(state, OtherIndexText(ConnectedLibraryName(state), other,
                                        QStringLiteral("Ambrellis makes none of its own in its place"),
                                        addition.WithoutIt));
      return false;
    }
    // Missing runs the statement and keeps its refusal text, if any. Any other answer, such as an
    // unreadable catalogue, counts as refused without running anything.
    const std::optional<QString> refused =
        maker == TableMaker::Missing
            ? RunForRefusal(state, statement)
            : std::optional<QString>(QStringLiteral("the catalogue could not be read"));
    if (!refused) continue;
    // Returning after this warning skips the rest of the addition's statements, so a refused table
    // has none of its indexes tried.
    Warn(state,
         table ? QStringLiteral("Table %1").arg(name)
               : QStringLiteral("Index %1 on %2")
                     .arg(name, addition.Table.isEmpty() ? addition.Name : addition.Table),
         *refused, addition.WithoutIt);
    return false;
  }
  return true;
}

// A grant is not judged: installations know one of the two grantees, and the other one fails.
void GrantTables(SharedState& state, const QStringList& others) {
  // A table listed in others, because another made it, gets no grants.
  for (const QString& table : {kFolderLockTable, kOrderCheckTable})
    if (!others.contains(table))
      for (const QString& grant : GrantStatements(table)) RunAndRelease(state, grant);
}

// An index of the retired name that another made is neither needed nor dropped: it is left unsaid.
bool DropRetired(SharedState& state, const PlatformIndex& index) {
  const TableMaker maker = IndexMakerOf(state, index.Statement);
  if (maker == TableMaker::Missing || maker == TableMaker::Other) return true;
  std::optional<QString> refused;
  // Only the program's own index is dropped; on an unreadable catalogue nothing runs and refused
  // stays empty.
  if (maker == TableMaker::Program)
    refused = RunForRefusal(state, DropIndexStatement(index.Table, index.Name, state.Library.DatabaseEngine));
  // The catalogue is asked again, so success means the index is gone, not merely that the drop
  // ran. If the catalogue is unreadable both times, the warning gives the catalogue text.
  if (IndexMakerOf(state, index.Statement) == TableMaker::Missing) return true;
  LogWithDash(state, QStringLiteral("Warning: Index %1 on %2 could not be dropped in library %3: %4 - every "
                                    "change of %2 keeps it up to date")
                         .arg(index.Name, index.Table, ConnectedLibraryName(state),
                              refused.value_or(QStringLiteral("the catalogue could not be read"))));
  return false;
}

// The queue trigger of the name that another made, on a table of theirs; empty when there is none.
std::vector<std::pair<QString, QString>> OtherTriggers(SharedState& state) {
  std::vector<std::pair<QString, QString>> others;
  // Both triggers are probed, and each one another made adds its name and its table.
  for (const QString& trigger : {kProfileTrigger, kFolderItemTrigger}) {
    QString table;
    if (ProbeTriggerMaker(state, trigger, &table) == TableMaker::Other) others.emplace_back(trigger, table);
  }
  return others;
}

}  // namespace

std::vector<LibraryAddition> LibraryAdditions(int engine) {
  // The four queue indexes carry GoesWithQueue true; the others leave it at its default. An empty
  // Table marks a table addition whose statement 0 is its CREATE TABLE, and the two tables come
  // last, after the per-engine platform indexes.
  std::vector<LibraryAddition> additions = {
      {QueueLockOrderIndexName(),
       kQueue,
       {QueueLockOrderIndexStatement()},
       QStringLiteral("each lock of a batch of documents reads the whole queue"),
       true},
      {QueueRetryOrderIndexName(),
       kQueue,
       {QueueRetryOrderIndexStatement()},
       QStringLiteral("each lock of a batch of documents and folder items reads the whole queue"),
       true},
      {QueueDocumentIndexName(),
       kQueue,
       {QueueDocumentIndexStatement()},
       QStringLiteral("each save the triggers queue and each item the run files reads every queued row"),
       true},
      {QueueHolderIndexName(),
       kQueue,
       {QueueHolderIndexStatement()},
       QStringLiteral("each pass of a run reads the whole queue to count its work"),
       true},
      {IndexNameOf(FolderItemNameIndexStatement()),
       QStringLiteral("FOLDER_ITEM"),
       {FolderItemNameIndexStatement()},
       QStringLiteral("each item filed into a folder reads every item of the folder to find its place")},
  };
  for (const PlatformIndex& index : PlatformIndexes(engine))
    additions.push_back({index.Name, index.Table, {index.Statement}, WithoutPlatformIndex(index.Name)});
  additions.push_back(
      {kFolderLockTable, QString(), FolderLockTableStatements(engine),
       QStringLiteral("two workstations filing at once can each make the same folder, or break a folder's "
                      "order")});
  additions.push_back(
      {kOrderCheckTable, QString(), OrderCheckTableStatements(engine),
       QStringLiteral("the order check of a large folder starts again at its head in every run, and a "
                      "disorder deep in it may never be found")});
  return additions;
}

bool MakeLibraryAdditions(SharedState& state) {
  bool made = true;
  QStringList others;
  for (const LibraryAddition& addition : LibraryAdditions(state.Library.DatabaseEngine))
    if (!Guarded(state, [&] { return MakeAddition(state, addition, others); })) made = false;
  // Grants follow all additions, and their outcome does not reach made.
  Guarded(state, [&] {
    GrantTables(state, others);
    return true;
  });
  // Both forget calls run after making and granting, whatever came of them.
  ForgetOrderCheckTable(state);
  ForgetFolderLockTable(state);
  for (const PlatformIndex& index : RetiredPlatformIndexes())
    if (!Guarded(state, [&] { return DropRetired(state, index); })) made = false;
  // Rules stored before their indexes were made get them here; the failures are said there.
  if (!Guarded(state, [&] { return MatchRuleIndexes(state); })) made = false;
  return made;
}

std::optional<AdditionsFound> FindLibraryAdditions(SharedState& state) {
  AdditionsFound found;
  for (const LibraryAddition& addition : LibraryAdditions(state.Library.DatabaseEngine)) {
    // An unreadable answer anywhere makes the whole find empty. A table another made is recorded
    // with its columns, and its indexes are not probed.
    if (addition.Table.isEmpty()) {
      QStringList columns;
      const TableMaker maker = TableMakerOf(state, addition, &columns);
      if (maker == TableMaker::Unknown) return std::nullopt;
      if (maker == TableMaker::Other) {
        found.Others.push_back({addition.Name, columns, addition.WithoutIt});
        continue;
      }
    }
    for (int i = 0; i < addition.Statements.size(); ++i) {
      IndexShape other;
      const TableMaker maker = StatementMaker(state, addition, i, &other);
      if (maker == TableMaker::Unknown) return std::nullopt;
      if (maker == TableMaker::Other) {
        found.OtherIndexes.push_back({other, addition.WithoutIt});
        continue;
      }
      const bool table = addition.Table.isEmpty() && i == 0;
      // The program's own objects add nothing; a missing one adds its table name or its index
      // name.
      if (maker == TableMaker::Missing)
        found.Missing << (table ? addition.Name : IndexNameOf(addition.Statements[i]));
    }
  }
  // Rule indexes are merged in, and those another made share RuleIndexWithoutIt as their cost
  // text.
  const std::optional<RuleIndexesFound> rules = FindRuleIndexes(state);
  if (!rules) return std::nullopt;
  found.Missing += rules->Missing;
  for (const IndexShape& other : rules->Others) found.OtherIndexes.push_back({other, RuleIndexWithoutIt()});
  return found;
}

std::optional<QStringList> MissingLibraryAdditions(SharedState& state) {
  const std::optional<AdditionsFound> found = FindLibraryAdditions(state);
  if (!found) return std::nullopt;
  return found->Missing;
}

QString LibraryLacksText(SharedState& state) {
  const std::optional<AdditionsFound> found = FindLibraryAdditions(state);
  // Empty both when the catalogue could not be read and when there is nothing to say.
  if (!found) return QString();
  const QString library = ConnectedLibraryName(state);
  const QString what = QStringLiteral("this run files without it");
  QStringList texts;
  for (const OtherTable& other : found->Others)
    texts << OtherTableText(library, other.Name, other.Columns, what, other.WithoutIt);
  for (const OtherIndex& other : found->OtherIndexes)
    texts << OtherIndexText(library, other.Found, what, other.WithoutIt);
  for (const auto& [trigger, table] : OtherTriggers(state))
    texts << OtherTriggerText(library, trigger, table,
                              QStringLiteral("this run takes none of its work from it"),
                              QueueTriggerWithoutIt(trigger));
  // The texts run in order: others' tables, others' indexes, others' triggers, then the missing
  // list, joined by CRLF.
  if (!found->Missing.isEmpty()) texts << MissingAdditionsText(library, found->Missing);
  return texts.join(QStringLiteral("\r\n"));
}

QString ForeignWorkTableText(SharedState& state) {
  const int engine = state.Library.DatabaseEngine;
  const struct {
    bool Exists;
    OwnTableShape Shape;
    int CacheField;
  } tables[] = {{state.Library.QueueTableExists, SystemTableShape(TableKind::Queue), cache::QueueTableMaker},
                {state.Library.SettingsTableExists, SettingsTableShape(engine), cache::SettingsTableMaker}};
  for (const auto& table : tables) {
    // A table is passed over when it does not exist or the cache check finds it the program's own.
    // The queue is tested before the settings table, and only the first one another made is
    // described.
    if (!table.Exists || ProgramTableInLibrary(state, table.Shape, table.CacheField, false)) continue;
    QStringList columns;
    // Program, Missing and unreadable answers all pass on to the next table.
    if (ProbeTableMaker(state, table.Shape, &columns) != TableMaker::Other) continue;
    return OtherTableText(ConnectedLibraryName(state), table.Shape.Name, columns,
                          QStringLiteral("this run sets the library aside and sends it no statement"),
                          QStringLiteral("the library's documents cannot be filed"),
                          QStringLiteral("\"Setup a Library\" (Setup > Initial Setup...)"));
  }
  return QString();
}

QString MissingAdditionsText(const QString& library, const QStringList& missing) {
  // The missing names are joined with a comma and a space; for example, X_IDX and Y_IDX give
  // "(X_IDX, Y_IDX)".
  return QStringLiteral(
             "Warning: Library %1 lacks what this version of Ambrellis adds to it (%2), and its "
             "documents cost more to file without it. \"Re-install Triggers\" (Setup > Initial "
             "Setup...) adds it and leaves the queue as it is.")
      .arg(library, missing.join(QStringLiteral(", ")));
}

bool DropLibraryAdditions(SharedState& state, QStringList* left) {
  bool dropped = true;
  std::vector<PlatformIndex> indexes;
  // Only index additions not flagged GoesWithQueue are dropped here, so tables and the four queue
  // indexes are skipped. Retired platform indexes are appended after them, and made marks where
  // they start.
  for (const LibraryAddition& addition : LibraryAdditions(state.Library.DatabaseEngine))
    if (!addition.Table.isEmpty() && !addition.GoesWithQueue)
      indexes.push_back({addition.Table, addition.Name, addition.Statements.value(0)});
  const size_t made = indexes.size();
  for (PlatformIndex& retired : RetiredPlatformIndexes()) indexes.push_back(std::move(retired));
  for (size_t i = 0; i < indexes.size(); ++i) {
    const PlatformIndex& index = indexes[i];
    IndexShape other;
    const TableMaker maker = IndexMakerOf(state, index.Statement, &other);
    if (maker == TableMaker::Other) {
      // A retired name another uses is neither needed nor said.
      if (i >= made) continue;
      // A current index another made is logged and, when left is given, named in it.
      LogWithDash(state, OtherIndexText(ConnectedLibraryName(state), other,
                                        QStringLiteral("Remove a Library drops nothing of it")));
      if (left) *left << index.Name;
      continue;
    }
    if (maker != TableMaker::Program) {
      // Missing keeps dropped as it was, while an unreadable catalogue clears it; for example,
      // true meeting Unknown gives false, and it stays false.
      dropped = maker == TableMaker::Missing && dropped;
      continue;
    }
    // The drop statement is logged before it runs.
    WriteLogBlock(state, QStringLiteral("/* SQL Text: */\r\n") +
                             DropIndexStatement(index.Table, index.Name, state.Library.DatabaseEngine));
    WriteLog(state, DashLine());
    RunAndRelease(state, DropIndexStatement(index.Table, index.Name, state.Library.DatabaseEngine));
    // Success is read from a second probe, not from the run.
    dropped = IndexMakerOf(state, index.Statement) == TableMaker::Missing && dropped;
  }
  // DropRuleIndexes is the left operand, so it runs even when dropped is already false.
  return DropRuleIndexes(state) && dropped;
}

}  // namespace amb
