/*
 * Applies a rule's security template to one library item. AddSecurity first checks that a library
 * command may start, that there is a template and an item, and, for anything but a folder, that
 * the rule appends trustees. It then saves the connected library and the status text, runs
 * ApplyTemplate, and restores both whatever the result. ApplyTemplate connects to the item's
 * library and reads its profile and the template. It takes the item's current trustee rows (or the
 * rows the previous step left), builds grants and removals, rewrites the rows, and switches
 * document security on when rows changed. Exceptions from either stage are logged and become
 * false.
 */
#include "security/AddSecurity.h"

#include <QStringBuilder>
#include <exception>
#include <optional>
#include <stdexcept>

#include "common/Log.h"
#include "common/SharedState.h"
#include "common/TextSemantics.h"
#include "common/UiPort.h"
#include "common/library/LibraryConnection.h"
#include "common/library/LibraryFacts.h"
#include "common/library/SessionGuard.h"
#include "common/sql/SqlRunner.h"
#include "platform/dm/DmClient.h"
#include "security/ClientViews.h"
#include "security/ItemTrustees.h"
#include "security/SecurityTemplate.h"

namespace amb {

namespace {

const QString kEveryoneGroup = QStringLiteral("DOCS_USERS");
// The same rights go to the author, the typist and an added everyone row.
constexpr qint64 kOwnerRights = 191;

struct ItemFacts {
  int ItemKey = 0;
  TemplateProfile Profile;
  int SecurityState = 0;
};

// A profile read: its facts, or no row, or a statement that failed.
struct ProfileRead {
  std::optional<ItemFacts> Facts;
  bool Failed = false;
};

// Expects six columns in this order: profile SYSTEM_ID, author user id, typist user id, author
// group, typist group, DEFAULT_RIGHTS.
ProfileRead ReadFacts(SharedState& state, const QString& statement) {
  ProfileRead read;
  // A statement that ran but left an error also counts as failed, so a failed read is never
  // mistaken for an empty one.
  read.Failed = !RunSQL(state, statement) || SqlFailed(state);
  if (!read.Failed && state.Session.SQLObject && state.Session.SQLObject->RowCount() > 0) {
    ItemFacts facts;
    facts.ItemKey = ClampToInt(SqlNumber(state, 1));
    facts.Profile = {SqlValue(state, 2), SqlValue(state, 3), SqlValue(state, 4), SqlValue(state, 5)};
    facts.SecurityState = ClampToInt(SqlNumber(state, 6));
    read.Facts = facts;
  }
  // Released whether or not a row was read.
  ReleaseSqlResults(state);
  return read;
}

// The item with its author and typist and their primary groups; a profile whose author cannot be
// joined is read through its typist alone. A failed statement is not taken for a missing author.
ProfileRead ReadItem(SharedState& state, int docnumber) {
  ProfileRead read = ReadFacts(
      state,
      QStringLiteral(
          "SELECT P.SYSTEM_ID, A.USER_ID, T.USER_ID, AG.GROUP_ID, TG.GROUP_ID, P.DEFAULT_RIGHTS "
          "FROM [OWNER].PROFILE P, [OWNER].PEOPLE A, [OWNER].PEOPLE T, [OWNER].GROUPS AG, [OWNER].GROUPS TG "
          "WHERE P.AUTHOR = A.SYSTEM_ID AND P.TYPIST = T.SYSTEM_ID "
          "AND A.PRIMARY_GROUP = AG.SYSTEM_ID AND T.PRIMARY_GROUP = TG.SYSTEM_ID AND P.DOCNUMBER = ") %
          QString::number(docnumber));
  // The typist query runs only when the first query ran cleanly and found no row.
  if (read.Facts || read.Failed) return read;
  LogWithDash(
      state, QStringLiteral("Fetching Typist ID and Primary Group because no Author information is found for "
                            "document #%1")
                 .arg(docnumber));
  // The typist fills both the author and typist columns, so the author id and group read back as
  // the typist's.
  return ReadFacts(
      state,
      QStringLiteral("SELECT P.SYSTEM_ID, T.USER_ID, T.USER_ID, TG.GROUP_ID, TG.GROUP_ID, P.DEFAULT_RIGHTS "
                     "FROM [OWNER].PROFILE P, [OWNER].PEOPLE T, [OWNER].GROUPS TG "
                     "WHERE P.TYPIST = T.SYSTEM_ID AND T.PRIMARY_GROUP = TG.SYSTEM_ID AND P.DOCNUMBER = %1")
          .arg(docnumber));
}

// What the item already holds covers the author, the typist and DOCS_USERS, and marks the
// template's trustees that it holds.
void MarkHeldTrustees(SecurityTemplate& tpl, const std::vector<HeldTrustee>& held,
                      const TemplateProfile& profile) {
  for (const auto& row : held) {
    // These flags stop Grants from adding an owner row for someone the item already holds, and
    // from adding the everyone row when DOCS_USERS is already there.
    if (row.UserId == profile.TypistId) tpl.TypistCovered = true;
    if (row.UserId == profile.AuthorId) tpl.AuthorCovered = true;
    if (row.GroupId == kEveryoneGroup) tpl.DocsUsersNamed = true;
    // Each held row marks at most the first template trustee it matches by user or group name. An
    // empty id on either side never matches.
    for (auto& trustee : tpl.Trustees)
      if ((!row.UserId.isEmpty() && trustee.PersonName == row.UserId) ||
          (!row.GroupId.isEmpty() && trustee.GroupName == row.GroupId)) {
        trustee.Present = QStringLiteral("x");
        break;
      }
  }
}

// The author and the typist keep access, everyone gets 191 where the template grants nobody, and
// the template's trustees come last so that theirs are the rights that stay.
std::vector<TrusteeGrant> Grants(SharedState& state, const SecurityTemplate& tpl,
                                 const TemplateProfile& profile) {
  std::vector<TrusteeGrant> grants;
  const QString& author = profile.AuthorId;
  const QString& typist = profile.TypistId;
  if (!author.isEmpty() && !tpl.AuthorCovered) {
    LogNoteWithDash(state, [&]() -> QString { return u"Adding security for author " % author; });
    grants.push_back({TrusteeKind::Person, author, kOwnerRights});
  }
  // A typist who is also the author gets no second row.
  if (!typist.isEmpty() && typist != author && !tpl.TypistCovered) {
    LogNoteWithDash(state, [&]() -> QString { return u"Adding security for typist " % typist; });
    grants.push_back({TrusteeKind::Person, typist, kOwnerRights});
  }
  if (!tpl.DocsUsersNamed && !tpl.PositiveRights) {
    LogWithDash(state, QStringLiteral("Adding DOCS_USERS security"));
    // Records this run's everyone rights. A template DOCS_USERS group trustee that the item does
    // not yet hold overwrites this value below.
    state.Run.DocsUsersRights = static_cast<int>(kOwnerRights);
    grants.push_back({TrusteeKind::Everyone, QString(), kOwnerRights});
  }
  LogNoteWithDash(state, [&]() -> QString {
    return u"Posting " % QString::number(tpl.Trustees.size()) % u" folder trustee(s) to profiled document";
  });
  for (const auto& trustee : tpl.Trustees) {
    const qint64 rights = static_cast<qint64>(Val(trustee.Rights));
    if (trustee.PersonName.isEmpty()) {
      // A trustee without a person name is granted as a group.
      grants.push_back({TrusteeKind::Group, trustee.GroupName, rights});
      if (trustee.GroupName == kEveryoneGroup && trustee.Present.isEmpty())
        state.Run.DocsUsersRights = static_cast<int>(rights);
    } else {
      grants.push_back({TrusteeKind::Person, trustee.PersonName, rights});
    }
  }
  return OneGrantPerTrustee(grants);
}

// The item's profile facts, read in its library; none, once said, where it cannot be read or has no profile.
std::optional<ItemFacts> ReadItemToSecure(SharedState& state, int docnumber) {
  ProfileRead read = ReadItem(state, docnumber);
  if (read.Failed) {
    // A failed statement goes to SecurityUnfinished. A missing row is only logged.
    SecurityUnfinished(state, docnumber);
    return std::nullopt;
  }
  if (!read.Facts) {
    // Leaving the item as it is: a failed lookup must not open it to everyone.
    LogWithDash(
        state, QStringLiteral("Error: Unable to access profile author and typist information for document "
                              "#%1 (most likely this is because one or more of these values are not yet set)")
                   .arg(docnumber));
    return std::nullopt;
  }
  // A row whose SYSTEM_ID is 0 counts as no profile.
  if (read.Facts->ItemKey == 0) {
    WriteLog(state, QStringLiteral("Error: Unable to locate profile for document #%1 - cannot set security")
                        .arg(docnumber));
    return std::nullopt;
  }
  return std::move(read.Facts);
}

void LogTrusteesToSet(SharedState& state, const SecurityTemplate& tpl, int docnumber, bool securityOn) {
  LogNoteWithDash(state, [&]() -> QString {
    return QString::number(tpl.Trustees.size()) % u" trustee(s) identified for this document";
  });
  if (!securityOn)
    LogNoteWithDash(state, [&]() -> QString {
      return u"Removing existing trustees from document #" % QString::number(docnumber) %
             u" using AddSecurity function";
    });
  LogNoteWithDash(state, [&]() -> QString {
    return u"Retrieving existing trustees from document #" % QString::number(docnumber);
  });
}

// Steps from the item's library on; the caller restores what they change.
bool ApplyTemplate(SharedState& state, int docnumber, const QString& templateText,
                   const QString& documentLibrary, const KnownTrustees* known) {
  if (!ConnectLibrary(state, documentLibrary)) {
    LogWithDash(state, QStringLiteral("Error: Unable to connect to library ") + documentLibrary);
    return false;
  }
  const std::optional<ItemFacts> item = ReadItemToSecure(state, docnumber);
  if (!item) return false;
  // Reset before the template is read, so that only grants made for this item set the run's
  // everyone rights.
  state.Run.DocsUsersRights = -1;
  SecurityTemplate tpl = ReadSecurityTemplate(state, templateText, item->Profile);
  // An empty template counts as success, with nothing written and the item left untouched.
  if (tpl.Trustees.empty()) {
    WriteLog(state, QStringLiteral("No trustees identified for this template"));
    return true;
  }
  // A non-zero DEFAULT_RIGHTS (the sixth column) means document security is on.
  const bool securityOn = item->SecurityState != 0;
  LogTrusteesToSet(state, tpl, docnumber, securityOn);
  // Rows just written by the step before stand for a read, while the profile still shows the
  // security that step switched on.
  const bool rowsKnown = known && known->Valid && securityOn && known->ItemKey == item->ItemKey &&
                         known->Library == documentLibrary;
  // With rowsKnown, the caller's rows are copied and no statement runs. Otherwise the read can
  // fail and leave no value.
  const auto held = rowsKnown ? std::optional(known->Rows) : ReadHeldTrustees(state, item->ItemKey);
  if (!held) return SecurityUnfinished(state, docnumber);
  // With security off the rows it holds are leftovers: the template replaces them.
  if (securityOn) MarkHeldTrustees(tpl, *held, item->Profile);
  const std::vector<TrusteeGrant> grants = Grants(state, tpl, item->Profile);
  // With security on, nothing is removed and the grants are merged into what is held. With it off,
  // RowsToRemove picks the held rows to delete, checked against the grants.
  const std::vector<HeldTrustee> removals =
      securityOn ? std::vector<HeldTrustee>{} : RowsToRemove(*held, grants);
  const TrusteeRewrite rewrite = RewriteTrustees(state, item->ItemKey, docnumber, grants, *held, removals);
  if (!rewrite.Complete) return SecurityUnfinished(state, docnumber);
  // Security is switched on only when the rewrite changed rows. With rowsKnown, the step before
  // already switched it on, so it is not done again.
  if (rewrite.RowsChanged != 0 && !rowsKnown) {
    LogNoteWithDash(state, [&]() -> QString {
      return u"Enabling document security for document #" % QString::number(docnumber) % u" in library " %
             ConnectedLibraryName(state) % u" using AddSecurity function";
    });
    if (!EnableDocumentSecurity(state, item->ItemKey)) return SecurityUnfinished(state, docnumber);
  }
  LogNoteWithDash(state, [&]() -> QString {
    return u"Finished adding " % QString::number(tpl.Trustees.size()) %
           u" template trustees to profiled document #" % QString::number(docnumber);
  });
  // Reached only after a complete rewrite.
  RefreshClientViews(state);
  return true;
}

bool AppendsTrustees(const SharedState& state, int thisRule) {
  // A rule index outside RulesArray throws. AddSecurity catches it, logs it and returns false.
  if (thisRule < 0 || thisRule >= static_cast<int>(state.Rules.RulesArray.size()))
    throw std::out_of_range("Subscript out of range");
  // Only the value 1 in the rule's append column counts as appending.
  return Val(state.Rules.RulesArray[static_cast<size_t>(thisRule)][RuleAppendTrustees]) == 1;
}

void LogFailure(SharedState& state, const std::exception& e) {
  LogError(state, 0, QStringLiteral("AddSecurity"), QString::fromUtf8(e.what()));
  WriteLog(state, QStringLiteral("Error: Adding security to item"));
  WriteLog(state, DashLine());
}

}  // namespace

bool AddSecurity(SharedState& state, int docnumber, const QString& templateText, int thisRule,
                 const QString& docType, const QString& documentLibrary, const KnownTrustees* known) {
  if (!LibraryCommandMayStart(state, QStringLiteral("AddSecuriry"))) return false;
  // A docnumber of 0 or an empty template is refused before the library or the UI is touched.
  if (templateText.isEmpty() || docnumber == 0) {
    LogWithDash(state, QStringLiteral("Error: Cannot add security for document #%1").arg(docnumber));
    return false;
  }
  try {
    // A folder skips the rule check entirely, so thisRule is never looked at for folders.
    if (docType != QLatin1String("F") && !AppendsTrustees(state, thisRule)) {
      LogWithDash(state, QStringLiteral("NOT adding security for document #%1").arg(docnumber));
      return true;
    }
  } catch (const std::exception& e) {
    LogFailure(state, e);
    return false;
  }

  // The library and status text held on entry. Both are put back after ApplyTemplate, whether it
  // succeeded, failed or threw.
  const QString entryLibrary = state.Session.LibraryObject->Name();
  const QString status = state.Ui ? state.Ui->StatusText() : QString();
  if (state.Ui) state.Ui->SetBusyPointer(true);
  ShowStatus(state, u"Assigning security for document #" % QString::number(docnumber) %
                        u" using template \"" % templateText % u'"');
  WriteLog(state, DashLine());
  bool result = false;
  try {
    result = ApplyTemplate(state, docnumber, templateText, documentLibrary, known);
  } catch (const std::exception& e) {
    LogFailure(state, e);
    result = false;
  }
  WriteLog(state, DashLine());
  // Reconnects even after a failure, so the caller continues in the library it started in.
  ConnectLibrary(state, entryLibrary);
  if (state.Ui) {
    state.Ui->SetBusyPointer(false);
    state.Ui->SetStatusText(status);
  }
  MonitorHeartbeat(state);
  return result;
}

}  // namespace amb
