#pragma once
// A simulated session with one library of a chosen engine (vendor code included), connected, with
// a pinned clock, and helpers that work the library through the DM objects as a user would.
#include <gtest/gtest.h>

#include "LibraryFixture.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryConnection.h"

namespace amb::test {

using Table = std::vector<std::vector<QString>>;

inline const QString kMain = QStringLiteral("MAINLIB");

struct EngineCase {
  const char* Name;
  Engine Db;
  int VendorCode;
};

inline std::string EngineCaseName(const ::testing::TestParamInfo<EngineCase>& info) {
  return info.param.Name;
}

class SetupFixture : public LibraryFixture {
 protected:
  // Starts the session and connects the library; the clock moves on a second with every reading,
  // so that each profile save carries a new date.
  void StartLibrary(Engine engine, int vendorCode, const QString& name = kMain) {
    libraryName = name;
    StartSession({{name, engine}},
                 [&](dmsim::SessionConfig& config) { config.Libraries[0].VendorCode = vendorCode; });
    auto clock = [this] { return base_.addSecs(ticks_++); };
    Hooks().Clock = clock;
    state.Clock = clock;
    state.Program.AppTitle = QStringLiteral("Ambrellis\u2122 Ruruvidodav for OpenText eDOCS");
    state.Program.BuildDateText = QStringLiteral("Aug 05 2020");
    ASSERT_TRUE(ConnectLibrary(state, name));
    library = state.Session.LibsObject->Item(1);
    ASSERT_TRUE(library);
  }

  bool Oracle() const { return IsOracle(state.Library.DatabaseEngine); }
  static bool IsOracle(int engine) { return engine == 2 || engine == 5; }

  Table Rows(const QString& sql) { return Query(libraryName, sql).Values; }
  Table Rows(const QString& sql, const QString& lib) { return Query(lib, sql).Values; }

  dm::DmProfilePtr NewDocument(const QString& name, const QString& itemType = QString(),
                               const QString& application = QStringLiteral("WORDPROC")) {
    auto profile = library->NewProfile(QStringLiteral("DEF_PROF"));
    auto columns = profile->Columns();
    columns->Item(QStringLiteral("DOCNAME"))->SetValue(name);
    columns->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("JSMITH"));
    columns->Item(QStringLiteral("APP_ID"))->SetValue(application);
    if (!itemType.isEmpty()) columns->Item(QStringLiteral("ITEM_TYPE"))->SetValue(itemType);
    EXPECT_TRUE(profile->Save(3)) << profile->ErrorInfo().Text.toStdString();
    return profile;
  }

  // A folder; `path` is what the system writes into FOLDER.PATH for its own folders.
  dm::DmFolderPtr NewFolder(const QString& name, const QString& path = QString()) {
    auto folder = library->NewFolder();
    folder->SetName(name);
    folder->Profile()->Columns()->Item(QStringLiteral("AUTHOR_ID"))->SetValue(QStringLiteral("DMADMIN"));
    folder->Profile()->Columns()->Item(QStringLiteral("APP_ID"))->SetValue(QStringLiteral("FOLDER"));
    EXPECT_TRUE(folder->Save(3)) << folder->ErrorInfo().Text.toStdString();
    if (!path.isEmpty())
      Exec(libraryName, QStringLiteral("UPDATE DOCSADM.FOLDER SET PATH = '%1' WHERE DOCNUMBER = %2")
                            .arg(path, QString::number(folder->Number())));
    return folder;
  }

  // Files a document as a user does; gives the new FOLDER_ITEM row's SYSTEM_ID.
  int File(const dm::DmFolderPtr& folder, const dm::DmProfilePtr& document) {
    EXPECT_TRUE(folder->AddDocument(document));
    EXPECT_TRUE(folder->Save(3)) << folder->ErrorInfo().Text.toStdString();
    return Scalar(libraryName,
                  QStringLiteral("SELECT MAX(SYSTEM_ID) FROM DOCSADM.FOLDER_ITEM "
                                 "WHERE PARENT = %1 AND DOCNUMBER = %2")
                      .arg(QString::number(folder->Number()), QString::number(document->Number())))
        .toInt();
  }

  Table QueueRows() {
    return Rows(
        QStringLiteral("SELECT SID, TABLE_NAME, STATUS, LOCKED_BY, RETRY_COUNT, DOCSTATUS, MACHINE_NAME, "
                       "LOCK_TIME, LAST_UPDATE, PARENT, LIBRARY, PARENT_LIBRARY FROM DOCSADM.NEEDS_FOLDERING "
                       "ORDER BY TABLE_NAME, SID"));
  }

  QDateTime base_ = QDateTime(QDate(2026, 12, 11), QTime(9, 30, 0), Qt::LocalTime);
  qint64 ticks_ = 0;
  dm::DmLibraryPtr library;
  QString libraryName = kMain;
};

}  // namespace amb::test
