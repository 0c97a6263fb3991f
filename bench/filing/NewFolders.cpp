// The new folders' figure: documents that make a folder, filed into a grown library against a fresh one.
#include <QLocale>

#include "CrowdedLibrary.h"
#include "Figures.h"
#include "GrownLibrary.h"
#include "common/rules/RuleIndexes.h"

namespace amb::bench {
namespace {

// What each document of a new-folder batch brings that the library has not seen: a document type,
// so that its type folder is new under its matter; a matter of a client the library knows, so that
// its matter folder is new; a matter of a new client, so that its client folder is new too; or a
// value of the custom column CUSTOM1, so that the folder of a rule that names it is new.
enum class NewValue { Type, Matter, Client, Custom };

// A batch whose every document brings a value of `kind` of its own.
Timing FileNew(Road& road, NewValue kind) {
  const QString last = LastAdded(road);
  return road.File(kFlatDocuments, [&] {
    const QString added = AddedAfter(last);
    const QString documents = QStringLiteral(" WHERE DOCNUMBER IN (SELECT DOCNUMBER ") + added + u')';
    if (kind == NewValue::Custom) {
      road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM1 = printf('New value %08d', DOCNUMBER)") +
                documents);
      return;
    }
    if (kind == NewValue::Type) {
      road.Exec(QStringLiteral("INSERT INTO DOCSADM.DOCUMENTTYPES (SYSTEM_ID, TYPE_ID, DESCRIPTION) "
                               "SELECT 30000000 + DOCNUMBER, printf('T%08d', DOCNUMBER), 'New type' ") +
                added);
      // Its type folder alone is new, as in the fresh library.
      road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET DOCUMENTTYPE = 30000000 + DOCNUMBER, MATTER = ") +
                OwnMatter() + documents);
      return;
    }
    const QString client = kind == NewValue::Client
                               ? QStringLiteral("70000000 + DOCNUMBER")
                               : QStringLiteral("(SELECT MIN(SYSTEM_ID) FROM DOCSADM.CLIENT)");
    if (kind == NewValue::Client)
      road.Exec(QStringLiteral("INSERT INTO DOCSADM.CLIENT (SYSTEM_ID, CLIENT_ID, CLIENT_NAME) "
                               "SELECT 70000000 + DOCNUMBER, printf('C%08d', DOCNUMBER), "
                               "printf('New client %08d', DOCNUMBER) ") +
                added);
    road.Exec(QStringLiteral("INSERT INTO DOCSADM.MATTER (SYSTEM_ID, MATTER_ID, MATTER_NAME, CLIENT_ID) "
                             "SELECT 50000000 + DOCNUMBER, printf('M%08d', DOCNUMBER), "
                             "printf('New matter %08d', DOCNUMBER), ") +
              client + u' ' + added);
    road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET MATTER = 50000000 + DOCNUMBER") + documents);
  });
}

const char* NewValueName(NewValue kind) {
  switch (kind) {
    case NewValue::Type:
      return "a new document type";
    case NewValue::Matter:
      return "a new matter";
    case NewValue::Client:
      return "a new client";
    case NewValue::Custom:
      return "a new CUSTOM1 value";
  }
  return "";
}

// One rule's new folders: how its rule is made, and the values whose folders its batches make; with
// `prepare`, what each library is given in place of the plain warm-up, and with `grown`, what the
// grown library's documents are given once it is grown.
struct NewFolderCase {
  const char* rule;
  std::function<void(RuleRecord&)> adjustRule;
  std::vector<NewValue> kinds;
  std::function<bool(Road&)> prepare = {};
  std::function<bool(Road&)> grown = {};
};

const QString kCustomColumnTemplate = QStringLiteral("CUSTOM %\\% %CUSTOM1%");

// The rule of the road stored in its library, and the indexes it needs made, as the editor's save
// leaves them; then the warm-up, its documents sharing one CUSTOM1 value.
bool StoreRuleAndWarmUp(Road& road) {
  const RuleRecord& rule = road.state.Rules.RulesArray[1];
  for (const auto& [key, text] : {std::pair{QStringLiteral("RULE_VALUES"), rule[RuleCriteria]},
                                  std::pair{QStringLiteral("RULE_TEMPLATE"), rule[RuleTemplate]}}) {
    if (!road.db
             ->Run(QStringLiteral("INSERT INTO DOCSADM.TREL_SETTINGS (MASTER_KEY, SECTION_KEY, SUB_KEY, "
                                  "KEY_TYPE, CHAR_VAL, INT_VAL) VALUES ('AMBRELLIS', ?1, ?2, 1, ?3, 1)"),
                   {key, rule[RuleName], text})
             .Ok)
      return false;
  }
  if (!MatchRuleIndexes(road.state)) return false;
  road.File(kWarmUpDocuments, [&] {
    road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM1 = 'Shared value' WHERE CUSTOM1 IS NULL"));
  });
  return road.Waiting() == 0;
}

// The grown documents' CUSTOM1 values, fifty documents a value as they are fifty a matter, so that
// the library's every profile holds one (the queue triggers are off while they are written).
bool GiveGrownDocumentsValues(Road& road) {
  const bool written =
      road.SetQueueTriggers(false) &&
      road.Exec(QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM1 = printf('Grown value %07d', "
                               "DOCNUMBER / 50) WHERE CUSTOM1 IS NULL"));
  return road.SetQueueTriggers(true) && written;
}

// New folders made in a library grown to `documents` documents with `folders` other folders, against
// a fresh library: for each case one pair of libraries, its kinds of batches taken in turns by pairs.
void MeasureNewFolders(int documents, int folders, const NewFolderCase& c,
                       const std::function<void(NewValue, const CrowdedFigures&)>& report) {
  Road fresh(c.adjustRule), crowded(c.adjustRule);
  if (!fresh.Ready() || !crowded.Ready()) {
    report(c.kinds.front(), {{}, QStringLiteral("the library was not set up")});
    return;
  }
  if (c.prepare) {
    if (!c.prepare(fresh) || !c.prepare(crowded)) {
      report(c.kinds.front(), {{}, QStringLiteral("the rule was not stored or its documents not filed")});
      return;
    }
  } else {
    fresh.File(kWarmUpDocuments);
    crowded.File(kWarmUpDocuments);
  }
  GrownLibrary library(crowded);
  if (!library.GrowTo(documents) || !AddFolders(crowded, folders, 20000000, false) ||
      (c.grown && !c.grown(crowded))) {
    report(c.kinds.front(), {{}, QStringLiteral("the library could not be filled")});
    return;
  }
  for (const NewValue kind : c.kinds) {
    CrowdedFigures figures;
    figures.cost =
        InTurns([&] { return FileNew(fresh, kind); }, [&] { return FileNew(crowded, kind); }, kFlatDocuments);
    if (fresh.Waiting() != 0 || crowded.Waiting() != 0)
      figures.problem = QStringLiteral("documents left in the queue");
    report(kind, figures);
  }
}

}  // namespace

void ReportNewFolders(int documents, int folders) {
  std::printf(
      "\nNew folders (top-level folder public, each document making the folder of the value it brings, "
      "%d pairs of batches of %d documents, thread CPU time; the grown library's documents fifty a "
      "matter, ten matters a client, of the library's types and authors in turn)\n",
      kPairs, kFlatDocuments);
  const QString crowd = QStringLiteral("%1 documents, %2 other folders")
                            .arg(QLocale().toString(documents), QLocale().toString(folders));
  const NewFolderCase cases[] = {
      {"the default rule", PublicTopLevel, {NewValue::Type, NewValue::Matter, NewValue::Client}},
      {"the default rule retroactive",
       [](RuleRecord& rule) {
         PublicTopLevel(rule);
         rule[RuleRetroactive] = QStringLiteral("1");
       },
       {NewValue::Matter}},
      {"three chained column tokens (levels read through lookup tables)",
       [](RuleRecord& rule) {
         PublicTopLevel(rule);
         rule[RuleTemplate] = kChainedTemplate;
       },
       {NewValue::Client}},
      {"a stored rule naming a custom column (CUSTOM \\ %CUSTOM1%)",
       [](RuleRecord& rule) {
         PublicTopLevel(rule);
         rule[RuleTemplate] = kCustomColumnTemplate;
       },
       {NewValue::Custom},
       StoreRuleAndWarmUp,
       GiveGrownDocumentsValues},
  };
  for (const NewFolderCase& c : cases)
    MeasureNewFolders(documents, folders, c, [&](NewValue kind, const CrowdedFigures& figures) {
      std::printf("  %s, %s\n", c.rule, NewValueName(kind));
      PrintCrowded(crowd.toUtf8().constData(), figures);
    });
}

}  // namespace amb::bench
