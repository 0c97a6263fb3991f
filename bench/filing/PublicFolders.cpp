// The public folders' figure: the public top-level folder found among many other public folders.
#include "CrowdedLibrary.h"
#include "Figures.h"

namespace amb::bench {
namespace {

// The public top-level folder found among `folders` other public folders.
CrowdedFigures MeasurePublicFolders(int folders) {
  return MeasureCrowded(
      PublicTopLevel, [&](Road& road) { return AddFolders(road, folders, 20000000, true); },
      [](Road& road) { return road.File(kFlatDocuments); });
}

}  // namespace

void ReportPublicFolders(int folders) {
  std::printf(
      "\nPublic folders (default rule with a public top-level folder, %d pairs of batches of %d documents, "
      "thread CPU time)\n",
      kPairs, kFlatDocuments);
  PrintCrowded(QStringLiteral("%L1 other public folders").arg(folders).toUtf8().constData(),
               MeasurePublicFolders(folders));
}

}  // namespace amb::bench
