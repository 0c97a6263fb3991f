#pragma once
// A simulated library with documents whose profiles point to people, matters, clients and document
// types, the rules of a test written straight into the shared state, and the pipeline's entries.
#include <QDateTime>

#include "../runloop/QueueFixture.h"
#include "common/SharedState.h"
#include "common/rules/RuleRecord.h"

namespace amb::test {

struct RuleSpec {
  QString Name{};
  QString Criteria{};
  QString Template = QStringLiteral("Fixed");
  QString Purpose = QStringLiteral("***All Modules***");
  QString Move = QStringLiteral("0");
  QString Library{};  // empty: the main library
  bool Ticked = true;
  QString EmptyFolders = QStringLiteral("0");
};

class PipelineFixture : public QueueFixture {
 protected:
  PipelineFixture() {
    state.Clock = [] { return QDateTime(QDate(2024, 5, 15), QTime(10, 0)); };
  }

  // MAINLIB (and OTHERLIB) in the given engine, MAINLIB connected.
  void StartPipeline(Engine engine) {
    StartLibraries({{kMain, engine}, {kOther, engine}});
    Connect(kMain);
    state.Rules.KeepLoadedRules = true;
  }

  // A document of the main library: author JSMITH (21), document type LETTER (41), matter 0001 of
  // client Acme Holdings (60), application WORDPROC.
  void Document(int docnumber, const QString& docname, const QString& custom1 = QString(), int author = 21,
                const QString& library = kMain) {
    const bool oracle = engines[library] == Engine::Oracle;
    const auto text = [oracle](const QString& v) {
      return v.isNull() || (oracle && v.isEmpty())
                 ? QStringLiteral("NULL")
                 : u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
    };
    Exec(library,
         QStringLiteral("INSERT INTO DOCSADM.PROFILE (SYSTEM_ID, DOCNUMBER, DOCNAME, AUTHOR, TYPIST, "
                        "DOCUMENTTYPE, MATTER, APPLICATION, STATUS, ITEM_TYPE, CUSTOM1, LAST_EDIT_DATE) "
                        "VALUES (%1, %2, %3, %4, 22, 41, 60, 1, 0, 'D', %5, '2024-05-01 09:30:00')")
             .arg(QString::number(100000 + docnumber), QString::number(docnumber), text(docname),
                  QString::number(author), text(custom1)));
  }

  // The rules of the main library, rule 1 first.
  void Rules(const std::vector<RuleSpec>& rules) {
    state.Rules.RulesArray.assign(1, RuleRecord{});
    for (const RuleSpec& spec : rules) {
      RuleRecord rule = NewRuleRecord(spec.Library.isEmpty() ? kMain : spec.Library, spec.Name);
      rule[RuleCriteria] = spec.Criteria;
      rule[RuleTemplate] = spec.Template;
      rule[RulePurpose] = spec.Purpose;
      rule[RuleMoveInto] = spec.Move;
      rule[RuleEmptyFolders] = spec.EmptyFolders;
      state.Rules.RulesArray.push_back(rule);
      settings.SaveSetting(kProductName, kMain, spec.Name,
                           spec.Ticked ? QStringLiteral("-1") : QStringLiteral("0"));
    }
    state.Rules.RuleCount = static_cast<int>(rules.size());
    state.Caches.RuleCheckMarks.clear();
  }

  // PROFILE.CUSTOM2 as a multi-value keyword column over the document types, holding `codes` for
  // the document.
  void Keywords(int docnumber, const std::vector<int>& typeIds) {
    Exec(kMain, QStringLiteral("UPDATE DOCSADM.DOCSCOLUMN SET FTBNAME = 'DOCUMENTTYPES', MULTI_VALUE = 'Y' "
                               "WHERE TBNAME = 'PROFILE' AND COLNAME = 'CUSTOM2'"));
    Exec(kMain,
         QStringLiteral("UPDATE DOCSADM.PROFILE SET CUSTOM2 = 'K' WHERE DOCNUMBER = %1").arg(docnumber));
    for (int id : typeIds)
      Exec(kMain,
           QStringLiteral("INSERT INTO DOCSADM.KEYWORDIX (KEYWORD_FK, KEYWORD_ROLE, PROFILE_FK) VALUES (%1, "
                          "'CUSTOM2', %2)")
               .arg(QString::number(id), QString::number(100000 + docnumber)));
  }

  int Count(const QStringList& statements, const QString& part) const {
    return static_cast<int>(statements.filter(part).size());
  }
};

}  // namespace amb::test
