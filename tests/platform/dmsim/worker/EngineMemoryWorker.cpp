// A process whose first use of the library engine is a library another process made, as the
// program's is: it opens the session's library, runs statements that list a sub-query and sort (each
// makes a page cache of its own and frees it at its end), and prints the bytes of freed blocks the
// engine keeps for its next statements, 0 when the engine takes its memory from the process heap.
//
//   dmsim_engine_memory_worker SESSION LIBRARY
#include <QCoreApplication>
#include <cstdio>

#include "platform/dm/DmSqlObject.h"
#include "platform/dmsim/EngineHeap.h"
#include "platform/dmsim/Simulator.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3) return 2;
  QString error;
  auto sim = amb::dmsim::Simulator::Open(args[1], &error);
  if (!sim) return 3;
  auto session = sim->CreateApplication();
  session->Logon(0);
  auto sql = sim->CreateSqlObject();
  sql->SetToken(session->SecurityToken());
  sql->SetLibrary(args[2]);
  for (int i = 0; i < 10; ++i)
    if (sql->Execute(QStringLiteral(
            "SELECT DOCNUMBER FROM DOCSADM.PROFILE "
            "WHERE DOCNUMBER NOT IN (SELECT DOCNUMBER FROM DOCSADM.FOLDER_ITEM WHERE HAS_PROPS = 'X') "
            "ORDER BY DOCNAME")) != 0)
      return 4;
  std::printf("%zu\n", amb::dmsim::EngineBlocksKeptByThisThread());
  return 0;
}
