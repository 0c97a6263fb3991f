/*
 * Builds REGISTRY inserts as SQL text and hands them to the caller's `Exec` and `Scalar`, which
 * take the library and the statement. The caller chooses every SYSTEM_ID. Workspace uses control
 * and node, node + 1, + 2, + 5 and + 6; Item uses node through node + 7, under the node a
 * Workspace call laid down.
 */
#pragma once
// Registry workspaces and their items laid down as REGISTRY rows, through a fixture's own statements.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace amb::test {

// ENTITYID of the USER-scoped control record that Workspace creates.
inline constexpr int kJsmith = 21;

struct RegistryRows {
  // Runs one statement in `library`; `Scalar` returns one value as text.
  std::function<void(const QString& library, const QString& sql)> Exec;
  std::function<QString(const QString& library, const QString& sql)> Scalar;

  void Row(const QString& library, int id, const QString& scope, int owner, const QString& name,
           const QString& data, const QString& dataType) const {
    // Doubles single quotes in name and data only. Scope and dataType go into the statement as
    // given.
    const auto quoted = [](QString text) { return text.replace(u'\'', QStringLiteral("''")); };
    Exec(library,
         QStringLiteral("INSERT INTO DOCSADM.REGISTRY (SYSTEM_ID, TYPE, ENTITYSCOPE, ENTITYID, NAME, DATA, "
                        "DATATYPE) VALUES (%1, 'PROPERTY', '%2', %3, '%4', '%5', '%6')")
             .arg(QString::number(id), scope, QString::number(owner), quoted(name), quoted(data), dataType));
  }
  // JSMITH's control record `control` and workspace node `node` named `workspace`, with its name,
  // description and date.
  void Workspace(const QString& library, int control, int node, const QString& workspace) const {
    // The control row is inserted only when the count comes back as the text "0", so workspaces
    // sharing a control id share one record.
    if (Scalar(library,
               QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE SYSTEM_ID = %1").arg(control)) ==
        QLatin1String("0"))
      Row(library, control, QStringLiteral("USER"), kJsmith, QStringLiteral("WORKSPACES"), QString(),
          QStringLiteral("SubTree"));
    // The node's name is "WS-" plus the first 13 characters: "Quarterly Reports" gives
    // "WS-Quarterly Rep". The row at node + 2 repeats that name as a String.
    Row(library, node, QStringLiteral("REGISTRY"), control, QStringLiteral("WS-") + workspace.left(13),
        workspace, QStringLiteral("SubTree"));
    Row(library, node + 1, QStringLiteral("REGISTRY"), node, QStringLiteral("NAME"), workspace,
        QStringLiteral("String"));
    Row(library, node + 2, QStringLiteral("REGISTRY"), node, QStringLiteral("WS-") + workspace.left(13),
        workspace, QStringLiteral("String"));
    Row(library, node + 5, QStringLiteral("REGISTRY"), node, QStringLiteral("DESCRIPTION"),
        workspace + u'-' + library, QStringLiteral("String"));
    // Stores today's date as yyyy-MM-dd, for example 2000-01-31.
    Row(library, node + 6, QStringLiteral("REGISTRY"), node, QStringLiteral("DATE"),
        QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("String"));
  }
  // An item node `node` with its seven properties at node + 1 .. node + 7.
  void Item(const QString& library, int workspaceNode, int node, const QString& name, const QString& linkId,
            const QString& itemLibrary, const QString& type = QStringLiteral("FOLDER"), int order = 1) const {
    // The node is parented under `workspaceNode` and named "WM" plus the first 13 characters of
    // `name`.
    Row(library, node, QStringLiteral("REGISTRY"), workspaceNode, QStringLiteral("WM") + name.left(13), name,
        QStringLiteral("SubTree"));
    const QStringList names = {"NAME", "DESCRIPTION", "LINKNAME", "ORDERNUMBER", "TYPE", "LINKID", "LIBRARY"};
    const QStringList values = {
        name, name + u'-' + itemLibrary, name, QString::number(order), type, linkId, itemLibrary};
    // Names and values pair by index, so property i sits at node + 1 + i: LINKID at node + 6,
    // LIBRARY at node + 7.
    for (int i = 0; i < names.size(); ++i)
      Row(library, node + 1 + i, QStringLiteral("REGISTRY"), node, names[i], values[i],
          QStringLiteral("String"));
  }
};

}  // namespace amb::test
