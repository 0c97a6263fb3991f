#pragma once
// Registry workspaces laid down as rows in two libraries (MAINLIB connected, DOCLIB), in one of the
// three ways a library keeps REGISTRY.DATA: a long text on SQL Server (compared with LIKE), a
// character column on SQL Server (compared with "="), and Oracle. Rows are read back as text so a
// test can show exactly which rows a tool took or changed.
#include <QDate>
#include <QMap>
#include <QSet>
#include <tuple>
#include <type_traits>

#include "FolderFixture.h"
#include "RegistryRows.h"

namespace amb::test {

enum class RegistryMode { SqlServerLike, SqlServerEquals, Oracle };

inline const char* ModeName(RegistryMode mode) {
  switch (mode) {
    case RegistryMode::SqlServerLike:
      return "SqlServerLike";
    case RegistryMode::SqlServerEquals:
      return "SqlServerEquals";
    default:
      return "Oracle";
  }
}

class RegistryFixture : public FolderFixture {
 protected:
  void StartMode(RegistryMode mode, std::vector<QString> extra = {}) {
    const Engine engine = mode == RegistryMode::Oracle ? Engine::Oracle : Engine::SqlServer;
    std::vector<std::pair<QString, Engine>> libraries = {{kMainLib, engine}, {kDocLib, engine}};
    for (const QString& name : extra) libraries.push_back({name, engine});
    StartSession(libraries);
    if (mode == RegistryMode::SqlServerEquals)
      for (const auto& library : libraries) {
        Exec(library.first, QStringLiteral("DROP TABLE DOCSADM.REGISTRY"));
        Exec(library.first, QStringLiteral("CREATE TABLE DOCSADM.REGISTRY (SYSTEM_ID INT, TYPE VARCHAR(32), "
                                           "ENTITYSCOPE VARCHAR(32), ENTITYID INT, NAME VARCHAR(64), DATA "
                                           "VARCHAR(255), DATATYPE VARCHAR(16))"));
      }
    for (auto it = libraries.rbegin(); it != libraries.rend(); ++it)
      ASSERT_TRUE(ConnectLibrary(state, it->first));
    state.Rules.KeepLoadedRules = true;
  }

  void Row(const QString& library, int id, const QString& scope, int owner, const QString& name,
           const QString& data, const QString& dataType) {
    registry.Row(library, id, scope, owner, name, data, dataType);
  }
  void Workspace(const QString& library, int control, int node, const QString& workspace) {
    registry.Workspace(library, control, node, workspace);
  }
  void Item(const QString& library, int workspaceNode, int node, const QString& name, const QString& linkId,
            const QString& itemLibrary = kMainLib, const QString& type = QStringLiteral("FOLDER"),
            int order = 1) {
    registry.Item(library, workspaceNode, node, name, linkId, itemLibrary, type, order);
  }

  // Every REGISTRY row of the library as "SYSTEM_ID ENTITYID NAME=DATA".
  QSet<QString> Registry(const QString& library) {
    QSet<QString> rows;
    for (const auto& row :
         Query(library, QStringLiteral("SELECT SYSTEM_ID, ENTITYID, NAME, DATA FROM DOCSADM.REGISTRY"))
             .Values)
      rows.insert(QStringLiteral("%1 %2 %3=%4").arg(row[0], row[1], row[2], row[3]));
    return rows;
  }
  // The rows of an item as Registry gives them.
  QSet<QString> ItemRows(const QSet<QString>& all, int node) {
    QSet<QString> rows;
    for (const QString& row : all)
      if (row.section(u' ', 0, 0).toInt() == node || row.section(u' ', 1, 1).toInt() == node)
        rows.insert(row);
    return rows;
  }
  QString Property(const QString& library, int node, const QString& name) {
    return Scalar(library,
                  QStringLiteral("SELECT DATA FROM DOCSADM.REGISTRY WHERE ENTITYID = %1 AND NAME = '%2'")
                      .arg(QString::number(node), name));
  }

  RegistryRows registry{[this](const QString& library, const QString& sql) { Exec(library, sql); },
                        [this](const QString& library, const QString& sql) { return Scalar(library, sql); }};
};

// A set of rows in a stable order, so that a failing comparison prints readable rows.
inline std::string Sorted(const QSet<QString>& rows) {
  QStringList list(rows.begin(), rows.end());
  list.sort();
  return list.join(u'\n').toStdString();
}
// The rows without those of one property name.
inline QSet<QString> Without(QSet<QString> rows, const QString& name) {
  for (auto it = rows.begin(); it != rows.end();)
    it = it->section(u' ', 2).startsWith(name + u'=') ? rows.erase(it) : std::next(it);
  return rows;
}

// A suite run in each mode (Param is the mode), or for each of its cases in each mode (Param pairs
// the mode with a case); every test starts with the libraries laid down in its mode.
template <typename Param = RegistryMode>
class RegistryModeTest : public RegistryFixture, public ::testing::WithParamInterface<Param> {
 protected:
  void SetUp() override { StartMode(Mode()); }
  RegistryMode Mode() const {
    if constexpr (std::is_same_v<Param, RegistryMode>)
      return this->GetParam();
    else
      return std::get<0>(this->GetParam());
  }
};

// The parameters of such a suite: every mode, or every case in every mode.
inline auto EveryMode() {
  return ::testing::Values(RegistryMode::SqlServerLike, RegistryMode::SqlServerEquals, RegistryMode::Oracle);
}
template <typename Case, std::size_t N>
auto EveryModeWith(const Case (&cases)[N]) {
  return ::testing::Combine(EveryMode(), ::testing::ValuesIn(cases));
}

// Test names: the mode's, or "<mode>_<case name>".
inline std::string ModeTestName(const ::testing::TestParamInfo<RegistryMode>& info) {
  return ModeName(info.param);
}
inline constexpr auto ModeCaseTestName = [](const auto& info) {
  return std::string(ModeName(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
};

}  // namespace amb::test
