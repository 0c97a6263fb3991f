// dmsim check: the library invariants of one library, or of every library of the session.
#include "DmsimCommands.h"
#include "common/VisibleText.h"
#include "platform/dmsim/LibraryCheck.h"
#include "platform/dmsim/SimSession.h"
#include "platform/dmsim/Simulator.h"

namespace amb::dmsim::tool {

int RunCheck(const CommonOptions& options, QTextStream& out, QTextStream& err) {
  auto sim = OpenSimulator(options, err, LibraryAccess::Read);
  if (!sim) return 1;
  QStringList libraries;
  if (!options.Library.isEmpty())
    libraries << options.Library;
  else
    for (const auto& library : sim->Config().Libraries) libraries << library.Name;
  int breaches = 0;
  for (const QString& library : libraries) {
    // A library that cannot be opened is no breach of it: said as every command says it.
    QString error;
    if (!sim->Session()->Database(library, &error)) {
      Say(err, error);
      ++breaches;
      continue;
    }
    const QStringList found = CheckLibrary(*sim->Session(), library);
    for (const QString& breach : found) out << VisibleText(library + QStringLiteral(": ") + breach) << "\n";
    breaches += found.size();
  }
  if (breaches == 0)
    out << VisibleText(QStringLiteral("no breach in ") + libraries.join(QStringLiteral(", "))) << "\n";
  return breaches == 0 ? 0 : 1;
}

}  // namespace amb::dmsim::tool
