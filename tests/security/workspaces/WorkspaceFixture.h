#pragma once
// Two libraries (MAINLIB holds the folders and the workspaces, DOCLIB the documents), a local SMTP
// sink as the library's mail server, and readers for registry workspaces as names and properties.
#include <QMap>
#include <algorithm>

#include "FolderFixture.h"
#include "SmtpSink.h"
#include "platform/mail/SmtpMailer.h"
#include "security/workspaces/AddToWorkspace.h"

namespace amb::test {

// Seeded people: JSMITH 21 and MJONES 22, mailed at <user>@example.com.
inline constexpr int kJsmithId = 21;
inline constexpr int kMjonesId = 22;

class WorkspaceFixture : public FolderFixture {
 protected:
  void Start(Engine engine) {
    StartLibraries(engine);
    state.Program.MailAvailable = true;
    state.Rules.EmailServer = sink.Server();
    state.Mail = &mailer;
  }

  // MAINLIB keeps its workspaces as profiles of the workspace form.
  void UseWorkspaceProfiles() {
    Exec(kMainLib, QStringLiteral("INSERT INTO DOCSADM.FORMS (SYSTEM_ID, FORM_NAME, FORM_TITLE, FORM_TYPE) "
                                  "VALUES (39, 'WORKSPACE_PROF', 'Workspace', 'P')"));
    Exec(kMainLib,
         QStringLiteral(
             "INSERT INTO DOCSADM.SEC_REASON (SYSTEM_ID, CODE, DESCRIPTION) VALUES (81, 98, 'AMBRELLIS')"));
    state.Library.WorkspaceProfileForm = true;
  }

  // A folder of MAINLIB for the user's workspace of that name, kept in MAINLIB.
  WorkspaceItemRequest Folder(int number, const QString& text, const QString& user = QStringLiteral("JSMITH"),
                              const QString& workspace = QStringLiteral("Clients")) {
    WorkspaceItemRequest r;
    r.WorkspaceItem = text;
    r.Docnumber = number;
    r.User_ID = user;
    r.WorkspaceName = workspace;
    r.Folder_Library = kMainLib;
    r.Item_Type = QStringLiteral("F");
    r.AddRemoteItems = 1;
    r.AddLocalItems = 1;
    r.Document_Library = kMainLib;
    r.UsePrimaryLibrary = false;
    r.RuleNumber = 1;
    return r;
  }

  int RegistryCount(const QString& where = QStringLiteral("1 = 1")) {
    return Scalar(kMainLib, QStringLiteral("SELECT COUNT(*) FROM DOCSADM.REGISTRY WHERE ") + where).toInt();
  }
  // The rows under a node, as NAME -> DATA.
  QMap<QString, QString> Properties(int node) {
    QMap<QString, QString> map;
    for (const auto& row :
         Query(kMainLib,
               QStringLiteral("SELECT NAME, DATA FROM DOCSADM.REGISTRY WHERE ENTITYID = %1").arg(node))
             .Values)
      map.insert(row[0], row[1]);
    return map;
  }
  // The SYSTEM_IDs of the rows under `parent` whose NAME begins with `prefix`, in key order.
  std::vector<int> Nodes(int parent, const QString& prefix) {
    std::vector<int> ids;
    for (const auto& row :
         Query(kMainLib, QStringLiteral("SELECT SYSTEM_ID, NAME FROM DOCSADM.REGISTRY WHERE ENTITYID = %1 "
                                        "ORDER BY SYSTEM_ID")
                             .arg(parent))
             .Values)
      if (row[1].startsWith(prefix)) ids.push_back(row[0].toInt());
    return ids;
  }
  int ControlRecord(int userId) {
    return Scalar(kMainLib,
                  QStringLiteral("SELECT SYSTEM_ID FROM DOCSADM.REGISTRY "
                                 "WHERE ENTITYSCOPE = 'USER' AND ENTITYID = %1 AND NAME = 'WORKSPACES'")
                      .arg(userId))
        .toInt();
  }
  int WorkspaceNode(int userId) {
    const std::vector<int> nodes = Nodes(ControlRecord(userId), QStringLiteral("WS-"));
    return nodes.empty() ? 0 : nodes.front();
  }
  // The workspace's item texts in ORDERNUMBER order, each as "<number> <text>".
  QStringList OrderedItems(int workspaceNode) {
    QStringList items;
    for (int node : Nodes(workspaceNode, QStringLiteral("WM"))) {
      const auto properties = Properties(node);
      items << properties.value(QStringLiteral("ORDERNUMBER")) + u' ' +
                   properties.value(QStringLiteral("NAME"));
    }
    std::sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
      return a.section(u' ', 0, 0).toInt() < b.section(u' ', 0, 0).toInt();
    });
    return items;
  }

  SmtpSink sink;
  mail::SmtpMailer mailer;
};

}  // namespace amb::test
