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

struct OpenSession {
  std::unique_ptr<Simulator> Sim;
  dm::DmLibraryPtr Library;
  std::shared_ptr<LibraryDatabase> Db;
};

bool Open(const CommonOptions& options, OpenSession& open, QTextStream& err, LibraryAccess access) {
  open.Sim = OpenSimulator(options, err, access);
  if (!open.Sim) return false;
  auto app = open.Sim->CreateApplication();
  app->Logon(0);
  auto libs = app->Libraries();
  const QString wanted = TargetLibrary(options, *open.Sim);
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
  if (fault.Kind == dm::StoreFault::None || fault.Kind == dm::StoreFault::WaitStopped) return false;
  Say(err, LibraryFaultText({library, fault}, kept));
  return true;
}

namespace {

QStringList Column(LibraryDatabase& db, const QString& sql) {
  QStringList values;
  const RawResult r = db.Run(sql);
  for (const auto& row : r.Rows) values << row[0].toString();
  return values;
}

}  // namespace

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
  std::mt19937 random(
      seed + static_cast<quint32>(existing.Ok && !existing.Rows.empty() ? existing.Rows[0][0].toInt() : 0));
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

void PrintFolder(OpenSession& open, const QString& library, int docnumber, const QString& name, int depth,
                 QSet<QString>& path, QTextStream& out) {
  const QString key = library.toUpper() + u'#' + QString::number(docnumber);
  out << QString(depth * 2, u' ') << "+ #" << docnumber << " " << VisibleText(name);
  if (library.compare(open.Library->Name(), Qt::CaseInsensitive) != 0)
    out << " [" << VisibleText(library) << "]";
  if (path.contains(key)) {
    out << " (already above)\n";
    return;
  }
  out << "\n";
  path.insert(key);
  auto db = open.Sim->Session()->Database(library);
  if (db) {
    DocumentStore store(*open.Sim->Session(), *db);
    for (const auto& item : store.FolderItems(docnumber)) {
      if (item.NodeType == QLatin1String("F")) {
        PrintFolder(open, item.Library, item.Docnumber, item.DisplayName, depth + 1, path, out);
      } else {
        out << QString((depth + 1) * 2, u' ') << "- #" << item.Docnumber << " "
            << VisibleText(item.DisplayName);
        if (item.Library.compare(library, Qt::CaseInsensitive) != 0)
          out << " [" << VisibleText(item.Library) << "]";
        out << "\n";
      }
    }
  }
  path.remove(key);
}

}  // namespace

int RunTree(const CommonOptions& options, QTextStream& out, QTextStream& err) {
  OpenSession open;
  if (!Open(options, open, err, LibraryAccess::Read)) return 1;
  LibraryDatabase& db = *open.Db;
  // The tops: folders of this library that no folder of this library holds.
  const RawResult tops = db.Run(
      QStringLiteral(
          "SELECT F.DOCNUMBER, P.DOCNAME "
          "FROM \"%1\".FOLDER F "
          "JOIN \"%1\".PROFILE P ON P.DOCNUMBER = F.DOCNUMBER "
          "WHERE F.DOCNUMBER NOT IN (SELECT DOCNUMBER FROM \"%1\".FOLDER_ITEM WHERE (LIBRARY = 0 OR LIBRARY IS NULL) AND (PARENT_LIBRARY = 0 OR PARENT_LIBRARY IS NULL) AND DOCNUMBER IS NOT NULL) "
          "ORDER BY P.DOCNAME, F.DOCNUMBER")
          .arg(db.Owner()));
  if (!tops.Ok) {
    if (!SaidFault(open.Library->Name(), tops.Fault, QString(), err)) Say(err, tops.Message);
    return 1;
  }
  out << "Library " << VisibleText(open.Library->Name()) << "\n";
  if (tops.Rows.empty()) out << "(no folders)\n";
  QSet<QString> path;
  for (const auto& row : tops.Rows)
    PrintFolder(open, open.Library->Name(), row[0].toInt(), row[1].toString(), 1, path, out);
  return 0;
}

}  // namespace amb::dmsim::tool
