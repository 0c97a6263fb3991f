// Finding the loops of links among the folders a clear removes, and cutting each at one link.
#include "tools/folders/LinkLoops.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <optional>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/library/LibraryFacts.h"
#include "tools/folders/FolderRemoval.h"
#include "tools/folders/FolderSqlRows.h"
#include "tools/folders/SystemFolderRemoval.h"

namespace amb {

namespace {

// The links by the folder they lie in and by the folder they lead to, as indexes into the list.
struct LinkGraph {
  explicit LinkGraph(const std::vector<FolderLink>& all) : Links(all), Cut(all.size(), false) {
    for (size_t i = 0; i < Links.size(); ++i) {
      Out[Links[i].Parent].push_back(i);
      In[Links[i].Item].push_back(i);
    }
  }
  const std::vector<size_t>& OutOf(int folder) const {
    static const std::vector<size_t> kNone;
    const auto found = Out.find(folder);
    return found == Out.end() ? kNone : found->second;
  }
  const std::vector<FolderLink>& Links;
  std::vector<bool> Cut;
  std::map<int, std::vector<size_t>> Out;
  std::map<int, std::vector<size_t>> In;
};

// A loop among the links not cut, as the links that make it, in order; none when there is none.
// `finished` are the folders no loop is reached from: a cut only takes links away, so they stay so
// from one search to the next. Walked without recursion, as a tree may be deep.
std::optional<std::vector<size_t>> FindLoop(const LinkGraph& graph, std::set<int>& finished) {
  constexpr size_t kTop = static_cast<size_t>(-1);
  struct Step {
    int Folder;
    size_t Next;
    size_t Via;  // the link that led here
  };
  for (const auto& [top, unused] : graph.Out) {
    if (finished.count(top)) continue;
    std::vector<Step> walk{{top, 0, kTop}};
    std::map<int, size_t> onWalk{{top, 0}};
    while (!walk.empty()) {
      Step& step = walk.back();
      const std::vector<size_t>& out = graph.OutOf(step.Folder);
      if (step.Next == out.size()) {
        finished.insert(step.Folder);
        onWalk.erase(step.Folder);
        walk.pop_back();
        continue;
      }
      const size_t link = out[step.Next++];
      const int item = graph.Links[link].Item;
      if (graph.Cut[link] || finished.count(item)) continue;
      if (const auto back = onWalk.find(item); back != onWalk.end()) {
        std::vector<size_t> loop;
        for (size_t depth = back->second + 1; depth < walk.size(); ++depth) loop.push_back(walk[depth].Via);
        loop.push_back(link);
        return loop;
      }
      onWalk.emplace(item, walk.size());
      walk.push_back({item, 0, link});
    }
  }
  return std::nullopt;
}

// Whether something outside the loop leads to `folder`, with the loop's links left as they are.
bool ReachedFromOutside(const LinkGraph& graph, int folder, const std::set<int>& loop,
                        const std::set<int>& reachedFromOutside) {
  if (reachedFromOutside.count(folder)) return true;
  const auto in = graph.In.find(folder);
  if (in == graph.In.end()) return false;
  return std::any_of(in->second.begin(), in->second.end(),
                     [&](size_t link) { return !graph.Cut[link] && !loop.count(graph.Links[link].Parent); });
}

// The link of the loop to cut: the newest into a folder that something outside leads to, else the
// newest.
size_t ChooseCut(const LinkGraph& graph, const std::vector<size_t>& loop,
                 const std::set<int>& reachedFromOutside) {
  std::set<int> members;
  for (size_t link : loop) members.insert(graph.Links[link].Parent);
  std::optional<size_t> chosen;
  for (size_t link : loop) {
    if (!ReachedFromOutside(graph, graph.Links[link].Item, members, reachedFromOutside)) continue;
    if (!chosen || graph.Links[link].Id > graph.Links[*chosen].Id) chosen = link;
  }
  if (chosen) return *chosen;
  return *std::max_element(loop.begin(), loop.end(),
                           [&](size_t a, size_t b) { return graph.Links[a].Id < graph.Links[b].Id; });
}

// The loop's folders in its order, from the folder the cut link leads to.
std::vector<int> LoopFrom(const LinkGraph& graph, const std::vector<size_t>& loop, size_t cut) {
  const auto at = std::find(loop.begin(), loop.end(), cut);
  std::vector<int> folders;
  for (size_t i = 0; i < loop.size(); ++i)
    folders.push_back(graph.Links[loop[(static_cast<size_t>(at - loop.begin()) + i) % loop.size()]].Item);
  return folders;
}

QString FolderLinksAmong(const QString& cleared) {
  return QStringLiteral(
             "SELECT SYSTEM_ID, PARENT, DOCNUMBER FROM [OWNER].FOLDER_ITEM "
             "WHERE LIBRARY = 0 AND PARENT_LIBRARY = 0 "
             "AND PARENT IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE %1) "
             "AND DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE %1) "
             "ORDER BY SYSTEM_ID")
      .arg(cleared);
}

// The cleared folders that a link from a folder the run keeps, or a root entry, leads to.
QString ReachedFromKeptFolders(const QString& cleared) {
  return QStringLiteral(
             "SELECT DOCNUMBER FROM [OWNER].FOLDER_ITEM "
             "WHERE LIBRARY = 0 AND DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE %1) "
             "AND (PARENT_LIBRARY <> 0 OR PARENT NOT IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE %1)) "
             "UNION SELECT DOCNUMBER FROM [OWNER].ROOT_OBJECT "
             "WHERE DOCNUMBER IN (SELECT DOCNUMBER FROM [OWNER].FOLDER WHERE %1)")
      .arg(cleared);
}

QString Numbered(const std::vector<int>& folders) {
  QStringList numbers;
  for (int folder : folders) numbers << QString::number(folder);
  return u'#' + numbers.join(QStringLiteral(", #"));
}

void CountUnread(SharedState& state, LibraryClearRun& run) {
  ++run.ErrorCount;
  LogWithDash(state,
              QStringLiteral("Error: Unable to read the links among the folders to remove from library "
                             "%1 - a loop of links among them would keep them")
                  .arg(run.ClearedLibrary));
}

void Cut(SharedState& state, LibraryClearRun& run, const LoopCut& cut) {
  const QString library = ConnectedLibraryName(state);
  const QString folders = Numbered(cut.Loop);
  const QString item = QString::number(cut.Link.Item);
  const QString parent = QString::number(cut.Link.Parent);
  if (TakeOutOfHolder(state, cut.Link.Item, library, cut.Link.Parent, library)) {
    LogWithDash(state,
                QStringLiteral("Folders %1 in library %2 held one another in a loop of links: the link "
                               "to folder #%3 in folder #%4 was removed")
                    .arg(folders, library, item, parent));
    return;
  }
  ++run.ErrorCount;
  LogWithDash(state,
              QStringLiteral("Error: Folders %1 in library %2 hold one another in a loop of links, and "
                             "the link to folder #%3 in folder #%4 could not be removed - the folders "
                             "were kept")
                  .arg(folders, library, item, parent));
}

}  // namespace

std::vector<LoopCut> LinksToCut(const std::vector<FolderLink>& links,
                                const std::set<int>& reachedFromOutside) {
  LinkGraph graph(links);
  std::set<int> finished;
  std::vector<LoopCut> cuts;
  while (const std::optional<std::vector<size_t>> loop = FindLoop(graph, finished)) {
    const size_t cut = ChooseCut(graph, *loop, reachedFromOutside);
    graph.Cut[cut] = true;
    cuts.push_back({links[cut], LoopFrom(graph, *loop, cut)});
  }
  return cuts;
}

void CutLinkLoops(SharedState& state, LibraryClearRun& run) {
  const QString cleared = ClearedFolderCondition(run);
  const QueryRows read = ReadRows(state, FolderLinksAmong(cleared), 3);
  if (read.Failed) return CountUnread(state, run);
  std::vector<FolderLink> links;
  for (const QStringList& row : NumberedRows(read))
    links.push_back({ValAsInt(row[0]), ValAsInt(row[1]), ValAsInt(row[2])});
  if (links.empty()) return;
  const QueryRows reached = ReadRows(state, ReachedFromKeptFolders(cleared), 1);
  if (reached.Failed) return CountUnread(state, run);
  std::set<int> outside;
  for (const QStringList& row : NumberedRows(reached)) outside.insert(ValAsInt(row[0]));
  for (const LoopCut& cut : LinksToCut(links, outside)) Cut(state, run, cut);
}

}  // namespace amb
