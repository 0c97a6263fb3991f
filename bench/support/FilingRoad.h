#pragma once
// A library set up for the system with the run loop, the pipeline and the folder stages over it, as
// "/G" runs them, each stage of a document's road marked in the simulator's statement log.
#include <QFile>
#include <QRegularExpression>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>

#include "BenchLibrary.h"
#include "PairedTiming.h"
#include "StatementFloor.h"
#include "engine/pipeline/DocumentPipeline.h"
#include "engine/pipeline/FilingStages.h"
#include "engine/runloop/RunLoop.h"

namespace amb::bench {

inline constexpr int kWarmUpDocuments = 50;

inline constexpr int kFlatDocuments = 100;

inline const QString kChainedTemplate = QStringLiteral(
    "%AUTHOR.PRIMARY_GROUP.GROUP_NAME% %\\% %MATTER.CLIENT_ID.CLIENT_NAME% %\\% "
    "%TYPIST.PRIMARY_GROUP.GROUP_ID% %DOCUMENTTYPE.TYPE_ID%");

// The stages of a document's road, in the order the road takes them.
enum class Stage { RunLoop, Checks, Matcher, Tokens, FolderChain, Filing, Count };
inline const char* const kStageNames[] = {
    "run loop (lock, read-back, disposal)", "checks", "matcher", "tokens", "folder chain", "filing"};

// Where in the statement log each stage began.
class StageMarks {
 public:
  explicit StageMarks(dmsim::SimHooks& hooks) : hooks_(hooks) {}
  void Enter(Stage stage) {
    if (hooks_.LogStatements) changes_.push_back({hooks_.Statements.size(), stage});
  }
  // Statements of each stage since the log was cleared.
  std::array<int, static_cast<size_t>(Stage::Count)> Counts() const {
    std::array<int, static_cast<size_t>(Stage::Count)> counts{};
    Stage stage = Stage::RunLoop;
    size_t change = 0;
    for (size_t i = 0; i < hooks_.Statements.size(); ++i) {
      while (change < changes_.size() && changes_[change].first <= i) stage = changes_[change++].second;
      ++counts[static_cast<size_t>(stage)];
    }
    return counts;
  }
  // The statements of one document in the middle of the log, from its checks to the next
  // document's, each with its stage.
  void PrintOneDocument() const {
    std::vector<size_t> starts;
    for (const auto& [at, stage] : changes_)
      if (stage == Stage::Checks) starts.push_back(at);
    if (starts.size() < 3) return;
    const size_t from = starts[starts.size() / 2], to = starts[starts.size() / 2 + 1];
    Stage stage = Stage::RunLoop;
    size_t change = 0;
    for (size_t i = 0; i < to; ++i) {
      while (change < changes_.size() && changes_[change].first <= i) stage = changes_[change++].second;
      if (i >= from)
        std::printf("  [%s] %s\n", kStageNames[static_cast<size_t>(stage)],
                    hooks_.Statements[i].Text.toUtf8().constData());
    }
  }
  // Statements of the log sent again within one document's pipeline call, text for text, with
  // each repeated text (its numbers shown as "n") and how often it came again.
  int Repeats(std::map<QString, int>* repeated = nullptr) const {
    static const QRegularExpression number(QStringLiteral("\\d+"));
    int repeats = 0;
    std::unordered_set<QString> seen;
    bool inDocument = false;
    size_t change = 0;
    for (size_t i = 0; i < hooks_.Statements.size(); ++i) {
      while (change < changes_.size() && changes_[change].first <= i) {
        const Stage stage = changes_[change++].second;
        if (stage == Stage::Checks || stage == Stage::RunLoop) seen.clear();
        inDocument = stage != Stage::RunLoop;
      }
      if (!inDocument) continue;
      const QString& text = hooks_.Statements[i].Text;
      if (seen.insert(text).second) continue;
      ++repeats;
      if (repeated) ++(*repeated)[QString(text).replace(number, QStringLiteral("n"))];
    }
    return repeats;
  }
  void Clear() {
    changes_.clear();
    hooks_.Statements.clear();
  }

 private:
  dmsim::SimHooks& hooks_;
  std::vector<std::pair<size_t, Stage>> changes_;
};

// The window: the results row is added once the checks passed; the rule shown once it matched. It
// keeps no rows, as the window keeps none of the documents filed without verbose logging.
class MarkingUi : public test::FakeUi {
 public:
  StageMarks* marks = nullptr;
  int AddResultRow(const QStringList&) override {
    if (marks) marks->Enter(Stage::Matcher);
    return rows_++;
  }
  void RemoveResultRow(int) override {}
  void ClearResults() override { rows_ = 0; }
  int ResultRowCount() const override { return rows_; }
  void SetResultCell(int, int, const QString&) override {}
  // A window shows the last status; the fake's history would grow with every document.
  void SetStatusText(const QString& text) override { status = text; }
  void SetText(const QString& control, const QString& text) override {
    if (marks && control == QLatin1String("LabelRuleNameText") && !text.isEmpty())
      marks->Enter(Stage::Tokens);
    FakeUi::SetText(control, text);
  }

 private:
  int rows_ = 0;
};

class MarkingStages : public FilingStages {
 public:
  explicit MarkingStages(StageMarks& marks) : marks_(marks) {}
  StageEnd FolderLevel(SharedState& state, DocumentRun& doc, int level) override {
    marks_.Enter(Stage::FolderChain);
    const StageEnd end = FilingStages::FolderLevel(state, doc, level);
    marks_.Enter(Stage::Tokens);
    return end;
  }
  StageEnd WorkspaceLevel(SharedState& state, DocumentRun& doc, int level) override {
    marks_.Enter(Stage::FolderChain);
    const StageEnd end = FilingStages::WorkspaceLevel(state, doc, level);
    marks_.Enter(Stage::Tokens);
    return end;
  }
  void FileIntoFolder(SharedState& state, DocumentRun& doc) override {
    marks_.Enter(Stage::Filing);
    FilingStages::FileIntoFolder(state, doc);
  }

 private:
  StageMarks& marks_;
};

class MarkingPipeline : public DocumentPipeline {
 public:
  MarkingPipeline(FolderStages* next, StageMarks& marks) : DocumentPipeline(next), marks_(marks) {}
  bool ProcessDocument(SharedState& state, int Docnumber, int Parent, const QString& Document_Library,
                       const QVariant& Folder_Library) override {
    marks_.Enter(Stage::Checks);
    const bool result =
        DocumentPipeline::ProcessDocument(state, Docnumber, Parent, Document_Library, Folder_Library);
    marks_.Enter(Stage::RunLoop);
    return result;
  }
  int filed = 0;

 private:
  StageMarks& marks_;
};

// A copy of a library made through a connection of its own, as the library is now: a copy made
// through the program's connection would attach the copy there and so have every statement it keeps
// prepared made anew in the next batch. Empty, or why the copy was not made.
inline QString Snapshot(const dmsim::LibraryConfig& config, const QString& copy) {
  QFile::remove(copy);
  QString error;
  const auto other = dmsim::LibraryDatabase::Open(config, nullptr, &error);
  if (!other) return error;
  const auto made = other->CopyInto(copy);
  return made.Ok ? QString() : made.Message;
}

// A library set up for the system, its rules loaded, and the run as "/G" starts it.
class Road : public bench::BenchLibrary {
 public:
  explicit Road(const std::function<void(RuleRecord&)>& adjustRule = {},
                dmsim::Engine engine = dmsim::Engine::SqlServer)
      : BenchLibrary(engine, bench::Preparation::SystemSetUp),
        marks(sim->Hooks()),
        stages(marks),
        pipeline(&stages, marks) {
    state.Ui = &window;
    window.marks = &marks;
    window.texts[QStringLiteral("TextRetryCount")] = QStringLiteral("3");
    window.texts[QStringLiteral("TextBatchSize")] = QStringLiteral("0");
    window.trees[QStringLiteral("TVRules")].push_back({bench::kLibrary, true, true});
    if (!setUp || !Connect()) return;
    if (adjustRule) adjustRule(state.Rules.RulesArray[1]);
    run = std::make_unique<RunLoop>(state, pipeline, RunLoopHooks{});
  }

  bool Ready() const { return run != nullptr; }

  // Adds `documents` documents (not timed) and files them; the time the run took.
  Timing File(int documents, const std::function<void()>& beforeRun = {}) {
    AddDocuments(documents, ++seed_);
    if (beforeRun) beforeRun();
    return Time([&] { run->Button_Go_Click(); });
  }

  // Saves `documents` new documents (the triggers queue them) and files them; the time of both.
  Timing SaveAndFile(int documents) {
    return Time([&] {
      AddDocuments(documents, ++seed_);
      run->Button_Go_Click();
    });
  }

  // One batch, its library copied to `copy` first and the statements its engine was given kept in
  // `records`; with `meter`, the CPU time spent in the simulator's statements is added up there.
  // Empty, or what went wrong.
  QString RecordBatch(int documents, const QString& copy, RunRecords* records, Timing* timing = nullptr,
                      double* meter = nullptr) {
    QString problem;
    const Timing batch = File(documents, [&] {
      problem = Snapshot(db->Config(), copy);
      db->SetRecording(records);
      db->SetCpuMeter(meter);
    });
    db->SetRecording(nullptr);
    db->SetCpuMeter(nullptr);
    if (timing) *timing = batch;
    return problem;
  }

  // The library's copy at `file`, as the session names it.
  dmsim::LibraryConfig CopyConfig(const QString& file) const {
    dmsim::LibraryConfig config = db->Config();
    config.File = file;
    return config;
  }

  QString Scalar(const QString& sql) {
    const auto result = db->Run(sql);
    return result.Ok && !result.Rows.empty() ? result.Rows[0][0].toString() : QString();
  }
  int Waiting() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM DOCSADM.NEEDS_FOLDERING")).toInt(); }

  MarkingUi window;
  StageMarks marks;
  MarkingStages stages;
  MarkingPipeline pipeline;
  std::unique_ptr<RunLoop> run;

 private:
  quint32 seed_ = 0;
};

}  // namespace amb::bench
