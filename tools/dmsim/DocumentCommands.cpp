// dmsim add-documents and tree.
#include <QSet>
#include <random>

#include "DmsimCommands.h"
#include "common/VisibleText.h"
#include "common/library/LibraryFaults.h"
#include "platform/dmsim/DocumentStore.h"
#include "platform/dmsim/LibraryDatabase.h"
#include "platform/dmsim/Simulator.h"

namespace amb::dmsim::tool {

namespace {

// Open fills these three in turn; when it returns false, the ones after the failing step stay
// empty.
struct OpenSession {
  std::unique_ptr<Simulator> Sim;
  dm::DmLibraryPtr Library;
  std::shared_ptr<LibraryDatabase> Db;
};

// Opens the simulator, logs an application on and looks for the target library by name, ignoring
// case. It then opens that library's database; it returns false only after `err` has been told
// why.
bool Open(const CommonOptions& options, OpenSession& open, QTextStream& err, LibraryAccess access) {
  open.Sim = OpenSimulator(options, err, access);
  if (!open.Sim) return false;
  auto app = open.Sim->CreateApplication();
  app->Logon(0);
  auto libs = app->Libraries();
  const QString wanted = TargetLibrary(options, *open.Sim);
  // Library items are numbered from 1 to Count. The loop does not stop at a match, so the last
  // case-insensitive match wins. A null list skips the loop and ends in "no library".
  for (int i = 1; libs && i <= libs->Count(); ++i)
    if (libs->Item(i)->Name().compare(wanted, Qt::CaseInsensitive) == 0) open.Library = libs->Item(i);
  if (!open.Library) {
    Say(err, QStringLiteral("no library %1 in the session").arg(wanted));
    return false;
  }
  QString error;
  open.Db = open.Sim->Session()->Database(open.Library->Name(), &error);
  if (!open.Db) {
    Say(err, error);
    return false;
  }
  return true;
}

}  // namespace

bool SaidFault(const QString& library, const dm::StoreFaultInfo& fault, const QString& kept,
               QTextStream& err) {
  // None and WaitStopped are left to the caller to say; every other fault kind is said here with
  // `kept`.
  if (fault.Kind == dm::StoreFault::None || fault.Kind == dm::StoreFault::WaitStopped) return false;
  Say(err, LibraryFaultText({library, fault}, kept));
  return true;
}

namespace {

// The first value of each row as text, in the query's own order.
QStringList Column(LibraryDatabase& db, const QString& sql) {
  QStringList values;
  const RawResult r = db.Run(sql);
  for (const auto& row : r.Rows) values << row[0].toString();
  return values;
}

}  // namespace

// Draws each new profile's author, typist, application, type and matter from what the library
// already holds, leaving out the application with SYSTEM_ID 2. Documents are saved one at a time.
// The first failed save stops the run, and the documents saved before it stay.
int RunAddDocuments(int count, const CommonOptions& options, quint32 seed, QTextStream& out,
                    QTextStream& err) {
  OpenSession open;
  if (!Open(options, open, err, LibraryAccess::ReadWrite)) return 1;
  LibraryDatabase& db = *open.Db;
  const QString owner = db.Owner();
  const QStringList people =
      Column(db, QStringLiteral("SELECT USER_ID FROM \"%1\".PEOPLE ORDER BY SYSTEM_ID").arg(owner));
  const QStringList types =
      Column(db, QStringLiteral("SELECT TYPE_ID FROM \"%1\".DOCUMENTTYPES ORDER BY SYSTEM_ID").arg(owner));
  const QStringList apps =
      Column(db, QStringLiteral("SELECT APPLICATION FROM \"%1\".APPS WHERE SYSTEM_ID <> 2 ORDER BY SYSTEM_ID")
                     .arg(owner));
  const RawResult matters = db.Run(QStringLiteral("SELECT C.CLIENT_ID, M.MATTER_ID, C.CLIENT_NAME, "
                                                  "M.MATTER_NAME FROM \"%1\".MATTER M, \"%1\".CLIENT C "
                                                  "WHERE M.CLIENT_ID = C.SYSTEM_ID ORDER BY M.SYSTEM_ID")
                                       .arg(owner));
  if (people.isEmpty() || types.isEmpty() || apps.isEmpty() || matters.Rows.empty()) {
    Say(err, QStringLiteral("the library lacks people, document types, applications or matters"));
    return 1;
  }
  const RawResult existing = db.Run(QStringLiteral("SELECT COUNT(*) FROM \"%1\".PROFILE").arg(owner));
  // The generator is seeded with the seed plus the profiles already there, so the same seed picks
  // differently as the library grows. For example, seed 7 with 120 profiles gives 127, and after
  // 10 more documents it gives 137.
  std::mt19937 random(
      seed + static_cast<quint32>(existing.Ok && !existing.Rows.empty() ? existing.Rows[0][0].toInt() : 0));
  // A number from 0 to n-1 by remainder; n is never 0 here, since every list was checked above.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<quint32>(n)); };
  int added = 0;
  for (int i = 0; i < count; ++i) {
    auto profile = open.Library->NewProfile(QStringLiteral("DEF_PROF"));
    auto columns = profile ? profile->Columns() : nullptr;
    if (!columns) {
      Say(err, QStringLiteral("cannot create a profile"));
      return 1;
    }
    const auto& matter = matters.Rows[pick(static_cast<int>(matters.Rows.size()))];
    const QString type = types[pick(types.size())];
    // The name is the type with its tail lower-cased, a running number and the matter name. For
    // example, type MEMO with 120 profiles already there and i = 0 gives "Memo 121 - " followed by
    // the matter name.
    columns->Item(QStringLiteral("DOCNAME"))
        ->SetValue(QStringLiteral("%1 %2 - %3")
                       .arg(type.left(1) + type.mid(1).toLower(),
                            QString::number(existing.Rows[0][0].toInt() + i + 1), matter[3].toString()));
    columns->Item(QStringLiteral("AUTHOR_ID"))->SetValue(people[pick(people.size())]);
    columns->Item(QStringLiteral("TYPIST_ID"))->SetValue(people[pick(people.size())]);
    columns->Item(QStringLiteral("APP_ID"))->SetValue(apps[pick(apps.size())]);
    columns->Item(QStringLiteral("TYPE_ID"))->SetValue(type);
    columns->Item(QStringLiteral("CLIENT_ID"))->SetValue(matter[0]);
    columns->Item(QStringLiteral("MATTER_ID"))->SetValue(matter[1]);
    // A store fault is said together with how many documents were added before it; any other
    // failure is said with the profile's own error text.
    if (!profile->Save(0)) {
      if (!SaidFault(open.Library->Name(), db.LastFault(),
                     QStringLiteral("%1 of %2 document(s) added")
                         .arg(QString::number(added), QString::number(count)),
                     err))
        Say(err, QStringLiteral("profile not saved: ") + profile->ErrorInfo().Text);
      return 1;
    }
    ++added;
  }
  out << added << " document(s) added to library " << VisibleText(open.Library->Name()) << "\n";
  return 0;
}

namespace {

// What the tree has printed, and the folders above the one in hand.
struct TreeWalk {
  // Path holds the folders on the current descent, to catch loops; Shown holds every folder
  // printed, so the folders no top reaches can be found afterwards.
  QSet<QString> Path;
  QSet<QString> Shown;
};

// The library is upper-cased so that names differing only in case give one key; for example,
// "lib1" and 42 give "LIB1#42".
QString FolderKey(const QString& library, int docnumber) {
  return library.toUpper() + u'#' + QString::number(docnumber);
}

// Prints the folder indented two spaces per level, tagging a library other than the open one.
// Items with node type F are walked as folders, and any other item is printed as a leaf. A folder
// whose library database cannot be opened is printed with no contents.
void PrintFolder(OpenSession& open, const QString& library, int docnumber, const QString& name, int depth,
                 TreeWalk& walk, QTextStream& out) {
  const QString key = FolderKey(library, docnumber);
  out << QString(depth * 2, u' ') << "+ #" << docnumber << " " << VisibleText(name);
  if (library.compare(open.Library->Name(), Qt::CaseInsensitive) != 0)
    out << " [" << VisibleText(library) << "]";
  // A folder already on the current chain is a loop; the line is marked and the walk goes no
  // deeper.
  if (walk.Path.contains(key)) {
    out << " (already above: a loop of links)\n";
    return;
  }
  out << "\n";
  walk.Path.insert(key);
  walk.Shown.insert(key);
  auto db = open.Sim->Session()->Database(library);
  if (db) {
    DocumentStore store(*open.Sim->Session(), *db);
    for (const auto& item : store.FolderItems(docnumber)) {
      if (item.NodeType == QLatin1String("F")) {
        PrintFolder(open, item.Library, item.Docnumber, item.DisplayName, depth + 1, walk, out);
      } else {
        out << QString((depth + 1) * 2, u' ') << "- #" << item.Docnumber << " "
            << VisibleText(item.DisplayName);
        if (item.Library.compare(library, Qt::CaseInsensitive) != 0)
          out << " [" << VisibleText(item.Library) << "]";
        out << "\n";
      }
    }
  }
  // Only Path is cleared, so a folder reached by two routes is printed under both, while Shown
  // keeps it.
  walk.Path.remove(key);
}

// A folder that no top leads to is held by another such folder, and so on upwards until the walk
// comes round: the folder it comes round to lies on a loop of links. 0 when the links could not be read.
int FolderOnLoopAbove(LibraryDatabase& db, int docnumber) {
  // Climbs from parent to parent within this library until a folder repeats. For example, 5 held
  // by 9, 9 by 7 and 7 by 9 gives 5, 9, 7 and then 9 again, so 9 is returned.
  QSet<int> seen;
  int folder = docnumber;
  while (!seen.contains(folder)) {
    seen.insert(folder);
    const RawResult parent = db.Run(
        QStringLiteral(
            "SELECT MIN(PARENT) FROM \"%1\".FOLDER_ITEM "
            "WHERE DOCNUMBER = %2 AND (LIBRARY = 0 OR LIBRARY IS NULL) AND (PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL)")
            .arg(db.Owner(), QString::number(folder)));
    // MIN over no rows gives a single NULL row, so a folder with no parent here ends the climb
    // with 0.
    if (!parent.Ok || parent.Rows.empty() || parent.Rows[0][0].isNull()) return 0;
    folder = parent.Rows[0][0].toInt();
  }
  return folder;
}

// The folders of the library that no top leads to: each loop of links from one of its folders, marked.
void PrintFoldersInLoops(OpenSession& open, const RawResult& folders, TreeWalk& walk, QTextStream& out) {
  // Each folder not yet shown is printed from the loop folder above it, which marks the whole loop
  // as shown, so later folders of the same loop are skipped.
  const QString library = open.Library->Name();
  bool headed = false;
  for (const auto& row : folders.Rows) {
    if (walk.Shown.contains(FolderKey(library, row[0].toInt()))) continue;
    const int start = FolderOnLoopAbove(*open.Db, row[0].toInt());
    // When the climb found no loop, the walk starts from the folder itself.
    const int number = start != 0 ? start : row[0].toInt();
    if (!headed) out << "In a loop of links, reached from no top:\n";
    headed = true;
    const RawResult name =
        open.Db->Run(QStringLiteral("SELECT DOCNAME FROM \"%1\".PROFILE WHERE DOCNUMBER = %2")
                         .arg(open.Db->Owner(), QString::number(number)));
    PrintFolder(open, library, number, name.Ok && !name.Rows.empty() ? name.Rows[0][0].toString() : QString(),
                1, walk, out);
  }
}

}  // namespace

// Opens the library for reading only. It prints the tree from each top, in the order of name and
// then number, and then the folders that no top reaches.
int RunTree(const CommonOptions& options, QTextStream& out, QTextStream& err) {
  OpenSession open;
  if (!Open(options, open, err, LibraryAccess::Read)) return 1;
  LibraryDatabase& db = *open.Db;
  // Every folder of the library; the tops are those that no folder of this library holds.
  const RawResult folders = db.Run(
      QStringLiteral(
          "SELECT F.DOCNUMBER, P.DOCNAME, "
          "CASE WHEN F.DOCNUMBER IN (SELECT DOCNUMBER FROM \"%1\".FOLDER_ITEM WHERE (LIBRARY = 0 OR LIBRARY IS NULL) AND (PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL) AND DOCNUMBER IS NOT NULL) THEN 0 ELSE 1 END "
          "FROM \"%1\".FOLDER F "
          "JOIN \"%1\".PROFILE P ON P.DOCNUMBER = F.DOCNUMBER "
          "ORDER BY P.DOCNAME, F.DOCNUMBER")
          .arg(db.Owner()));
  if (!folders.Ok) {
    // A store fault is said as every command says it, and any other failure by the query's
    // message.
    if (!SaidFault(open.Library->Name(), folders.Fault, QString(), err)) Say(err, folders.Message);
    return 1;
  }
  out << "Library " << VisibleText(open.Library->Name()) << "\n";
  if (folders.Rows.empty()) out << "(no folders)\n";
  TreeWalk walk;
  // The third column is 1 for a folder that no item of this library holds; only those folders
  // start a tree.
  for (const auto& row : folders.Rows)
    if (row[2].toInt() == 1)
      PrintFolder(open, open.Library->Name(), row[0].toInt(), row[1].toString(), 1, walk, out);
  PrintFoldersInLoops(open, folders, walk, out);
  return 0;
}

}  // namespace amb::dmsim::tool
